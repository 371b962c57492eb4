// The page converter: every page file listed in the exchange file becomes a PDF
// of the same name. A page is a Windows-1252 XML text holding an HTML document
// (the <html> element, or else its <body>); pictures are the page's resources,
// a <name> followed by a Base64 <content>, shown by <img src="name">; a <name> in
// the HTML shows the value of the page's field of that name.
#include "foundation/encoding/Cp1252.h"
#include "tools/runtime/Herramientas.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <charconv>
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

// The page's fields (<fields><field><name>N</name>...<defaultvalue>V</defaultvalue>)
// stand in its HTML as <name>N</name>: each shows its value, already escaped. A
// table whose fields are all empty is left out: a block repeated per row of a
// grid that has no data.
QString conCampos(QString cuerpo, const QString& pagina) {
    static const QRegularExpression campo(
        QStringLiteral(
            R"(<field>\s*<name>\s*([^<]*?)\s*</name>.*?<defaultvalue>(.*?)</defaultvalue>)"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression nombre(QStringLiteral(R"(<name>\s*([^<]*?)\s*</name>)"));
    static const QRegularExpression tabla(QStringLiteral(R"(<table\b.*?</table>)"),
                                          QRegularExpression::DotMatchesEverythingOption |
                                              QRegularExpression::CaseInsensitiveOption);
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
    static const QRegularExpression apaisada(
        QStringLiteral(R"(@page\s*\{[^}]*size\s*:[^;}]*landscape)"),
        QRegularExpression::CaseInsensitiveOption);
    return apaisada.match(pagina).hasMatch() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// Printing a page draws, besides its own lines, the last line of a paragraph that
// ends above it (clipped away, but its text stays in the PDF): a paragraph running
// over a page break would read twice there. Such a paragraph is cut in two where
// the page breaks, with no space put between the halves, so nothing moves.
void partirEnSaltosDePagina(QTextDocument& doc) {
    const qreal alto = doc.pageSize().height();
    auto pagina = [alto](qreal y) { return static_cast<int>(y / alto); };
    doc.documentLayout()->documentSize(); // lays the whole document out
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        if (l == nullptr || l->lineCount() < 2) {
            continue;
        }
        const qreal arriba = doc.documentLayout()->blockBoundingRect(b).top();
        for (int i = 1; i < l->lineCount(); ++i) {
            if (pagina(arriba + l->lineAt(i).y()) == pagina(arriba + l->lineAt(0).y())) {
                continue;
            }
            QTextCursor cursor(&doc);
            cursor.setPosition(b.position() + l->lineAt(i).textStart());
            QTextBlockFormat primera = b.blockFormat();
            primera.setBottomMargin(0);
            QTextBlockFormat segunda = b.blockFormat();
            segunda.setTopMargin(0);
            segunda.setTextIndent(0);
            cursor.setBlockFormat(primera);
            cursor.insertBlock(segunda);
            break; // the second half is the next block, checked in its turn
        }
    }
}

// A page whose last sheet would carry only a few rows is laid out a little
// smaller, at most a tenth, when that keeps the rows on the sheet before; the
// document gets the page size it is laid out on. Gives the scale (1: as is).
qreal escalaSinHojaCasiVacia(QTextDocument& doc, const QSizeF& hoja) {
    doc.setPageSize(hoja);
    const int hojas = doc.pageCount();
    const qreal usado = doc.size().height() - (hojas - 1) * hoja.height();
    if (hojas > 1 && usado < 0.15 * hoja.height()) {
        for (const qreal escala : {0.97, 0.94, 0.91}) {
            doc.setPageSize(hoja / escala);
            if (doc.pageCount() < hojas) {
                return escala;
            }
        }
        doc.setPageSize(hoja);
    }
    return 1;
}

// The document's pages drawn on the writer's sheets, `factor` device pixels to a
// unit of the layout.
void imprimirEscalado(QTextDocument& doc, QPdfWriter& writer, qreal factor) {
    QPainter pintor(&writer);
    const QSizeF hoja = doc.pageSize();
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) {
            writer.newPage();
        }
        pintor.save();
        pintor.scale(factor, factor);
        pintor.translate(0, -i * hoja.height());
        QAbstractTextDocumentLayout::PaintContext contexto;
        contexto.clip = QRectF(QPointF(0, i * hoja.height()), hoja);
        pintor.setClipRect(contexto.clip);
        doc.documentLayout()->draw(&pintor, contexto);
        pintor.restore();
    }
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
    doc.setHtml(conCampos(html(pagina), pagina));
    QPdfWriter writer(QString::fromStdString(destino));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientacion(pagina),
                                     QMarginsF(18, kMargenVerticalMm, 18, kMargenVerticalMm),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Vessor"));
    // A document with its own page size prints without added page numbers; the
    // size is in the layout's (screen) units.
    const qreal dpi = QGuiApplication::primaryScreen() != nullptr
                          ? QGuiApplication::primaryScreen()->logicalDotsPerInchX()
                          : 96.0;
    const qreal escala = escalaSinHojaCasiVacia(
        doc, writer.pageLayout().paintRect(QPageLayout::Point).size() * (dpi / 72.0));
    partirEnSaltosDePagina(doc);
    if (escala == 1) {
        doc.print(&writer);
    } else {
        imprimirEscalado(doc, writer, writer.resolution() / dpi * escala);
    }
    // How far the text runs on the last sheet, for the merge.
    const qreal alto = doc.pageSize().height();
    const qreal usado = doc.size().height() - (doc.pageCount() - 1) * alto;
    char numero[32];
    const auto fin = std::to_chars(numero, numero + sizeof numero, usado * escala * 72.0 / dpi,
                                   std::chars_format::fixed, 2)
                         .ptr;
    if (!EscribirBytes(RutaAltura(destino), std::string(numero, fin))) {
        throw std::runtime_error("No es pot escriure " + RutaAltura(destino));
    }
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
