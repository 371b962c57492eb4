#include "shell/window/ProgramSetup.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTranslator>

namespace praxa {

bool installQtCatalanTranslations(QCoreApplication& app) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_ca"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QIcon programIcon() {
    // The drawing (praxa.svg) rendered at the sizes the desktop asks for, read as
    // what they are: neither the SVG renderer nor a probe of every image plugin
    // is loaded for the icon at start.
    QIcon icon;
    for (const int size : kProgramIconSizes) {
        QImageReader reader(QStringLiteral(":/praxa/praxa-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

} // namespace praxa
