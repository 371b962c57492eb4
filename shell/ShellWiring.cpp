#include "ShellWiring.h"

#include "FormularioHandle.h"
#include "ShellServices.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include "ULibPDF.h"
#include "UVDRKCoopAdjunto.h"

namespace praxa {

void wireShellServices() {
    ShellServices& s = shellServices();
    s.createApplicationForm = crearFormularioConHandle;
    s.printHtml = [](const QString& path, QWidget* parent) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return;
        }
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(file.readAll()));
        QPrinter printer;
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() == QDialog::Accepted) {
            doc.print(&printer);
        }
    };
    // An attached report that the attach tool refused must still open with the
    // PDF library.
    EstablecerPruebaPDF([](const QString& fichero) { return PDFLegible(fichero.toStdString()); });
}

} // namespace praxa
