// The page converter: every page file listed in the exchange file becomes a PDF
// of the same name. A page is a Windows-1252 XML text holding an HTML document
// (the <html> element, or else its <body>); pictures are the page's resources,
// a <name> followed by a Base64 <content>, shown by <img src="name">.
#include "foundation/encoding/Cp1252.h"
#include "tools/runtime/Herramientas.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>
#include <QUrl>
#include <pugixml.hpp>

namespace {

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
    static const QRegularExpression oculta(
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

void convertir(const std::string& origen, const std::string& destino) {
    const QString pagina = sinOcultos(praxa::Cp1252::decodeToQString(LeerBytes(origen)));
    QTextDocument doc;
    static const QRegularExpression recurso(
        QStringLiteral(R"(<name>\s*([^<]+?)\s*</name>\s*<content>\s*([^<]*)</content>)"));
    for (auto it = recurso.globalMatch(pagina); it.hasNext();) {
        const auto m = it.next();
        const QImage imagen = QImage::fromData(QByteArray::fromBase64(m.captured(2).toLatin1()));
        if (!imagen.isNull()) {
            doc.addResource(QTextDocument::ImageResource, QUrl(m.captured(1)), imagen);
        }
    }
    doc.setHtml(html(pagina));
    QPdfWriter writer(QString::fromStdString(destino));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(18, 28, 18, 28), QPageLayout::Millimeter));
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Vessor"));
    // A document with its own page size prints without added page numbers; the
    // size is in the layout's (screen) units.
    const qreal dpi = QGuiApplication::primaryScreen() != nullptr
                          ? QGuiApplication::primaryScreen()->logicalDotsPerInchX()
                          : 96.0;
    doc.setPageSize(writer.pageLayout().paintRect(QPageLayout::Point).size() * (dpi / 72.0));
    doc.print(&writer);
}

} // namespace

int Conversor(const Argumentos& args) {
    if (args.empty()) {
        throw std::runtime_error("Falta el fitxer de comunicació.");
    }
    const std::string fichero = args[0];
    if (args.size() > 1) {
        const QDir fuentes(QString::fromStdString(args[1]));
        for (const QString& f : fuentes.entryList({"*.ttf", "*.otf", "*.TTF"}, QDir::Files)) {
            QFontDatabase::addApplicationFont(fuentes.filePath(f));
        }
    }
    pugi::xml_document doc;
    if (!doc.load_file(fichero.c_str())) {
        throw std::runtime_error("El fitxer de comunicació no és XML: " + fichero);
    }
    pugi::xml_node raiz = doc.child("comApp");
    std::string error;
    for (pugi::xml_node f : raiz.child("workPaths").child("inFiles").children("inFile")) {
        const std::string origen = f.child_value();
        const std::size_t punto = origen.rfind('.');
        try {
            convertir(origen, origen.substr(0, punto) + ".pdf");
        } catch (const std::exception& e) {
            error = e.what();
            break;
        }
    }
    raiz.remove_child("response");
    pugi::xml_node respuesta = raiz.append_child("response");
    respuesta.append_child("state").text().set(error.empty() ? "0" : "1");
    if (!error.empty()) {
        pugi::xml_node e = respuesta.append_child("error");
        e.append_child("code").text().set("1");
        e.append_child("description")
            .text()
            .set(("Error convertint la pàgina a PDF: " + error).c_str());
    }
    if (!doc.save_file(fichero.c_str(), "", pugi::format_raw)) {
        throw std::runtime_error("No es pot escriure el fitxer de comunicació.");
    }
    return error.empty() ? 0 : 1;
}
