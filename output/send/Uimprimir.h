// TFimprimir: the printing instructions shown before the final application is
// printed.
#pragma once

#include <QDialog>

class QAction;
namespace praxa {
class VistaTexto;
}

class TFimprimir : public QDialog {
    Q_OBJECT
public:
    explicit TFimprimir(QWidget* parent = nullptr);

    praxa::VistaTexto* Memo;
    QAction* Action1;

    void FormShow();
    void Action1Execute();

protected:
    void showEvent(QShowEvent* event) override;
};
