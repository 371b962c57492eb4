// A page's HTML as the converter lays it out: the document out of the page file,
// hidden elements left out, the page's fields filled in, the sheet's orientation
// and the pictures of its resources.
#include "tools/runtime/Conversion.h"

#include <QBuffer>
#include <QHash>
#include <QImageIOPlugin>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QRegularExpression>
#include <memory>

namespace conversor {

QString html(const QString& pagina) {
    for (const char* etiqueta : {"html", "body"}) {
        const QString abre = QStringLiteral("<") + etiqueta;
        const QString cierra = QStringLiteral("</") + etiqueta + QStringLiteral(">");
        const qsizetype a = pagina.indexOf(abre, 0, Qt::CaseInsensitive);
        const qsizetype c = pagina.lastIndexOf(cierra, -1, Qt::CaseInsensitive);
        if (a >= 0 && c > a) {
            return pagina.mid(a, c + cierra.size() - a);
        }
    }
    return pagina;
}

// The rich-text engine ignores display:none: elements of a class the page's style
// hides are left out here (a draft hides the print button's paragraph).
QString sinOcultos(QString pagina) {
    // Each thread its own: a regular expression is not shared between threads.
    static thread_local const QRegularExpression oculta(
        QStringLiteral(R"(\.([\w-]+)\s*\{[^}]*display\s*:\s*none)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = oculta.globalMatch(pagina); it.hasNext();) {
        const QString clase = QRegularExpression::escape(it.next().captured(1));
        const QRegularExpression elemento(
            QStringLiteral(R"(<(\w+)[^>]*\bclass\s*=\s*"%1"[^>]*>.*?</\1\s*>)").arg(clase),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        pagina.remove(elemento);
    }
    return pagina;
}

// The page's fields (<fields><field><name>N</name>...<defaultvalue>V</defaultvalue>)
// stand in its HTML as <name>N</name>: each shows its value, already escaped. A
// table whose fields are all empty is left out: a block repeated per row of a
// grid that has no data.
QString conCampos(QString cuerpo, const QString& pagina) {
    static thread_local const QRegularExpression campo(
        QStringLiteral(
            R"(<field>\s*<name>\s*([^<]*?)\s*</name>.*?<defaultvalue>(.*?)</defaultvalue>)"),
        QRegularExpression::DotMatchesEverythingOption);
    static thread_local const QRegularExpression nombre(
        QStringLiteral(R"(<name>\s*([^<]*?)\s*</name>)"));
    static thread_local const QRegularExpression tabla(
        QStringLiteral(R"(<table\b.*?</table>)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> valores;
    for (auto it = campo.globalMatch(pagina); it.hasNext();) {
        const auto m = it.next();
        valores.insert(m.captured(1), m.captured(2));
    }
    auto rellenar = [&](QString texto) {
        QString out;
        qsizetype desde = 0;
        for (auto it = nombre.globalMatch(texto); it.hasNext();) {
            const auto m = it.next();
            out += texto.mid(desde, m.capturedStart() - desde) + valores.value(m.captured(1));
            desde = m.capturedEnd();
        }
        return out + texto.mid(desde);
    };
    QString out;
    qsizetype desde = 0;
    for (auto it = tabla.globalMatch(cuerpo); it.hasNext();) {
        const auto m = it.next();
        bool vacia = true;
        bool tieneCampos = false;
        for (auto n = nombre.globalMatch(m.captured()); n.hasNext();) {
            tieneCampos = true;
            const QString valor = valores.value(n.next().captured(1));
            vacia = vacia && valor.trimmed().isEmpty();
        }
        out += rellenar(cuerpo.mid(desde, m.capturedStart() - desde)) +
               (tieneCampos && vacia ? QString() : rellenar(m.captured()));
        desde = m.capturedEnd();
    }
    return out + rellenar(cuerpo.mid(desde));
}

// A page whose style asks for it ("@page { size: A4 landscape; }") is laid out
// across the sheet: the annex with the wide table of other aid.
QPageLayout::Orientation orientacion(const QString& pagina) {
    static thread_local const QRegularExpression apaisada(
        QStringLiteral(R"(@page\s*\{[^}]*size\s*:[^;}]*landscape)"),
        QRegularExpression::CaseInsensitiveOption);
    return apaisada.match(pagina).hasMatch() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A picture of the page's resources. Qt's reader, whatever it is told, loads every
// image plugin there is to ask each whether it reads the bytes; the converter runs
// without the plugin folder (see Conversor), so PNG and the other formats Qt reads
// itself go straight to it, and JPEG and GIF to their own plugin alone.
QImage imagenRecurso(QByteArray datos) {
    const char* plugin = datos.startsWith("\xff\xd8\xff") ? "qjpeg"
                         : datos.startsWith("GIF8")       ? "qgif"
                                                          : nullptr;
    if (plugin == nullptr) {
        return QImage::fromData(datos);
    }
    QPluginLoader cargador(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats/lib" +
                           plugin);
    auto* lector = qobject_cast<QImageIOPlugin*>(cargador.instance());
    QBuffer buffer(&datos);
    buffer.open(QIODevice::ReadOnly);
    const std::unique_ptr<QImageIOHandler> h(lector != nullptr ? lector->create(&buffer) : nullptr);
    QImage imagen;
    if (h == nullptr || !h->read(&imagen)) {
        return {};
    }
    return imagen;
}

} // namespace conversor
