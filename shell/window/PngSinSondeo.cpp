// The reader is a static image plugin keyed "png": Qt tries a plugin that names
// the format before probing the others. It reads through QImageReader with the
// format fixed and detection off, which (while it reads) declines here and so
// ends at Qt's own PNG handler: the pictures are the ones Qt always read.
#define QT_STATICPLUGIN
#include "shell/window/PngSinSondeo.h"

#include <QImage>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QVariant>
#include <QtPlugin>
#include <memory>

namespace {

// Set while a picture is read through Qt's handler, so that this plugin declines.
thread_local bool leyendo = false;

class Lector : public QImageIOHandler {
public:
    bool canRead() const override {
        if (device() == nullptr || !device()->peek(8).startsWith("\x89PNG\r\n\x1a\n")) {
            return false;
        }
        setFormat("png");
        return true;
    }

    bool read(QImage* image) override {
        const Reentrada r;
        *image = lector().read();
        return !image->isNull();
    }

    bool supportsOption(ImageOption option) const override {
        return option == Size || option == ImageFormat || option == ScaledSize ||
               option == Description;
    }

    QVariant option(ImageOption option) const override {
        const Reentrada r;
        QImageReader& l = lector();
        switch (option) {
        case Size:
            return l.size();
        case ImageFormat:
            return l.imageFormat();
        case ScaledSize:
            return l.scaledSize();
        case Description: {
            QString texto;
            for (const QString& clave : l.textKeys()) {
                texto += (texto.isEmpty() ? QString() : QStringLiteral("\n\n")) + clave +
                         QStringLiteral(": ") + l.text(clave).simplified();
            }
            return texto;
        }
        default:
            return {};
        }
    }

    void setOption(ImageOption option, const QVariant& value) override {
        if (option == ScaledSize) {
            lector().setScaledSize(value.toSize());
        }
    }

private:
    struct Reentrada {
        Reentrada() : antes(leyendo) { leyendo = true; }
        ~Reentrada() { leyendo = antes; }
        bool antes;
    };

    QImageReader& lector() const {
        if (!lector_) {
            lector_ = std::make_unique<QImageReader>(device(), QByteArrayLiteral("png"));
            lector_->setAutoDetectImageFormat(false);
        }
        return *lector_;
    }

    mutable std::unique_ptr<QImageReader> lector_;
};

} // namespace

class PngSinSondeo : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "PngSinSondeo.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override {
        Q_UNUSED(device);
        return !leyendo && format == "png" ? Capabilities(CanRead) : Capabilities();
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override {
        auto* lector = new Lector;
        lector->setDevice(device);
        lector->setFormat(format);
        return lector;
    }
};

// Defined by moc for the plugin above (what Q_IMPORT_PLUGIN declares).
extern const QStaticPlugin qt_static_plugin_PngSinSondeo();

namespace praxa {

void instalarLectorPng() {
    static const bool instalado = [] {
        qRegisterStaticPluginFunction(qt_static_plugin_PngSinSondeo());
        return true;
    }();
    Q_UNUSED(instalado);
}

} // namespace praxa

// moc's output for the plugin class, generated in the build tree (it must be
// compiled here, where QT_STATICPLUGIN is defined).
#include <PngSinSondeo.moc>
