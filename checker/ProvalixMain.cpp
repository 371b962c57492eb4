// Provalix: checks the PDF reader, the Java runtime, the internet connection and
// the service addresses named in the check document given on the command line.
#include "checker/UFProvalix.h"
#include "foundation/app/UiServices.h"
#include "foundation/ui/AjustePantalla.h"
#include "foundation/ui/QtUiServices.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    praxa::QtUiServices services;
    praxa::setUi(&services);
    praxa::instalarAjustePantalla();
    const QStringList argumentos = QCoreApplication::arguments();
    if (argumentos.size() < 2) {
        praxa::ui().information(QStringLiteral("Provalix"),
                                QStringLiteral("No se encuentra el fichero de checkeo."));
        return 0;
    }
    TFConfig FConfig(argumentos.at(1));
    if (!FConfig.documentoCargado()) {
        praxa::ui().information(QStringLiteral("Provalix"),
                                QStringLiteral("No se puede leer el fichero de checkeo ") +
                                    argumentos.at(1) + QStringLiteral(": ") + FConfig.errorCarga());
        return 1;
    }
    FConfig.show();
    FConfig.activateWindow();
    return app.exec();
}
