// PNG pictures read by name without loading every image plugin, and read as Qt
// reads them. Its own executable: no other test has loaded a plugin before.
#include "shell/window/PngSinSondeo.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <link.h>
#include <string>

namespace {

int pluginsDeImagenCargados() {
    int n = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name &&
                std::string(info->dlpi_name).find("/imageformats/") != std::string::npos) {
                ++*static_cast<int*>(data);
            }
            return 0;
        },
        &n);
    return n;
}

// What Qt's own PNG handler reads, with no plugin asked.
QImage comoQt(const QString& fichero) {
    QImageReader r(fichero, "png");
    r.setAutoDetectImageFormat(false);
    return r.read();
}

} // namespace

TEST(PngSinSondeo, ReadsByNameWithQtsHandlerAndLoadsNoPlugin) {
    praxa::instalarLectorPng();
    // The style's own pictures, read by name as the menu bar and the tool bars
    // read them: nothing but Qt's PNG handler is loaded (writing a picture, below,
    // still asks the plugins).
    for (const char* nombre :
         {"toolbar-ext-h-16.png", "standardbutton-open-16.png", "standardbutton-save-32.png"}) {
        const QString fichero =
            QStringLiteral(":/qt-project.org/styles/commonstyle/images/") + QLatin1String(nombre);
        QImageReader porNombre(fichero);
        EXPECT_EQ(porNombre.format(), QByteArray("png")) << nombre;
        const QImage leida = porNombre.read();
        EXPECT_FALSE(leida.isNull()) << nombre;
        EXPECT_EQ(leida, comoQt(fichero)) << nombre;
    }
    EXPECT_EQ(pluginsDeImagenCargados(), 0);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One picture of each kind the writer makes: with alpha, opaque, palette,
    // grey, 16 bits a channel, with a text chunk.
    QImage conAlfa(5, 3, QImage::Format_ARGB32);
    conAlfa.fill(QColor(10, 200, 30, 90));
    conAlfa.setPixelColor(1, 2, QColor(250, 0, 7, 255));
    conAlfa.setText(QStringLiteral("Autor"), QStringLiteral("Praxa"));
    QImage paleta = conAlfa.convertToFormat(QImage::Format_Indexed8);
    const QImage cuadros[] = {conAlfa, conAlfa.convertToFormat(QImage::Format_RGB32), paleta,
                              conAlfa.convertToFormat(QImage::Format_Grayscale8),
                              conAlfa.convertToFormat(QImage::Format_RGBA64)};
    int i = 0;
    for (const QImage& cuadro : cuadros) {
        const QString fichero = dir.filePath(QStringLiteral("c%1.png").arg(i++));
        ASSERT_TRUE(cuadro.save(fichero, "png"));
        QImageReader porNombre(fichero);
        EXPECT_EQ(porNombre.format(), QByteArray("png"));
        EXPECT_EQ(porNombre.size(), QSize(5, 3));
        EXPECT_EQ(porNombre.text(QStringLiteral("Autor")), QStringLiteral("Praxa"));
        const QImage leida = porNombre.read();
        EXPECT_EQ(leida, comoQt(fichero)) << fichero.toStdString();
        EXPECT_EQ(leida.format(), comoQt(fichero).format()) << fichero.toStdString();
        QImageReader reducida(fichero);
        reducida.setScaledSize(QSize(2, 2));
        EXPECT_EQ(reducida.read().size(), QSize(2, 2));
    }
    // A file named .png that is not one is still found out from its contents.
    QImage bmp(4, 4, QImage::Format_RGB32);
    bmp.fill(Qt::red);
    const QString falso = dir.filePath(QStringLiteral("falso.png"));
    ASSERT_TRUE(bmp.save(falso, "bmp"));
    EXPECT_EQ(QImage(falso), bmp);
}
