// The program's help: the page "Ajuda/Ayuda.htm" in its own top-level window.
#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QTextBrowser;

class TFAjudaWeb : public QDialog {
    Q_OBJECT
public:
    explicit TFAjudaWeb(QWidget* parent = nullptr);

    QLabel* Label5;
    QTextBrowser* web;
    QAction* Action1;

    void MostrarAjudaWeb(int modo);
};
