// The about box.
#pragma once

#include <QDialog>

class QAction;
class QTextBrowser;

class TFQuant : public QDialog {
    Q_OBJECT
public:
    explicit TFQuant(QWidget* parent = nullptr);
    // Public members: callers reach the text browser and the action directly, with no accessor.
    QTextBrowser* Memo;
    QAction* Action1;
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
};
