/*
 * Opens a PDF through the desktop's PDF handler or by starting the given reader detached.
 */
#include "ULectorPDF.h"

#include "UiServices.h"

#include <QProcess>

bool AbrirPDF(const QString& lector, const QString& pdf) {
    if (lector.isEmpty()) {
        return false;
    }
    if (lector == QLatin1String("acrobat")) {
        return praxa::ui().openWithDesktop(pdf);
    }
    return QProcess::startDetached(lector, {pdf});
}
