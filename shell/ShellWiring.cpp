/*
 * Installs the program's form factory and HTML printer into the shell services.
 */
#include "ShellWiring.h"

#include "FormularioHandle.h"
#include "ShellServices.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace praxa {

void wireShellServices() {
    ShellServices& s = shellServices();
    s.createApplicationForm = crearFormularioConHandle;
    s.printHtml = [](const QString& path, QWidget* parent) {
        QFile file(path);
        // An unreadable file prints nothing. Otherwise the page, read as UTF-8, is printed only
        // when the user accepts the print dialog.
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
}

} // namespace praxa
