// Praxa2018: the main window over the shell library.
#include "QtUiServices.h"
#include "ShellWiring.h"
#include "UFprincipal.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PRAXA 2018"));
    praxa::QtUiServices services;
    praxa::setUi(&services);
    praxa::wireShellServices();
    TFPrincipal principal;
    principal.showMaximized();
    principal.ComprobarJava();
    return app.exec();
}
