// The page converter: every page file listed in the exchange file becomes a PDF
// of the same name. A page is a Windows-1252 XML text holding an HTML document
// (the <html> element, or else its <body>); pictures are the page's resources,
// a <name> followed by a Base64 <content>, shown by <img src="name">; a <name> in
// the HTML shows the value of the page's field of that name.
#include "foundation/encoding/Cp1252.h"
#include "tools/runtime/Herramientas.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageIOPlugin>
#include <QLibraryInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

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

// A page file laid out: its document, the layout of its sheets and the scale.
// `dpi`: the layout's units, screen pixels per inch.
struct Maqueta {
    std::unique_ptr<QTextDocument> doc;
    QPageLayout hoja;
    qreal escala = 1;
    qreal dpi = 96;
};

Maqueta maquetar(const std::string& origen, qreal dpi) {
    const QString pagina = sinOcultos(praxa::Cp1252::decodeToQString(LeerBytes(origen)));
    Maqueta m;
    m.dpi = dpi;
    m.doc = std::make_unique<QTextDocument>();
    static thread_local const QRegularExpression recurso(
        QStringLiteral(R"(<name>\s*([^<]+?)\s*</name>\s*<content>\s*([^<]*)</content>)"));
    for (auto it = recurso.globalMatch(pagina); it.hasNext();) {
        const auto r = it.next();
        const QImage imagen = imagenRecurso(QByteArray::fromBase64(r.captured(2).toLatin1()));
        if (!imagen.isNull()) {
            m.doc->addResource(QTextDocument::ImageResource, QUrl(r.captured(1)), imagen);
        }
    }
    m.doc->setHtml(conCampos(html(pagina), pagina));
    m.hoja = QPageLayout(QPageSize(QPageSize::A4), orientacion(pagina),
                         QMarginsF(18, kMargenVerticalMm, 18, kMargenVerticalMm),
                         QPageLayout::Millimeter);
    // A document with its own page size prints without added page numbers; the
    // size is in the layout's (screen) units.
    m.escala =
        escalaSinHojaCasiVacia(*m.doc, m.hoja.paintRect(QPageLayout::Point).size() * (dpi / 72.0));
    partirEnSaltosDePagina(*m.doc);
    return m;
}

// The document's pages drawn on the writer, from a new sheet on (the painter is
// begun on the first). As QTextDocument::print draws them: layout units to the
// writer's pixels, fitted to the whole pixels of the sheet, every page clipped to
// itself, black text; a page laid out smaller is drawn at its scale.
void dibujar(const Maqueta& m, QPdfWriter& writer, QPainter& pintor) {
    writer.setPageLayout(m.hoja);
    if (pintor.isActive()) {
        writer.newPage();
    } else {
        pintor.begin(&writer);
    }
    QTextDocument& doc = *m.doc;
    const QSizeF hoja = doc.pageSize();
    const qreal factor = writer.resolution() / m.dpi;
    pintor.save();
    if (m.escala == 1) {
        pintor.scale(factor, factor);
        pintor.scale(writer.width() / (hoja.width() * factor),
                     writer.height() / (hoja.height() * factor));
    } else {
        pintor.scale(factor * m.escala, factor * m.escala);
    }
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) {
            writer.newPage();
        }
        pintor.save();
        pintor.translate(0, -i * hoja.height());
        QAbstractTextDocumentLayout::PaintContext contexto;
        contexto.clip = QRectF(QPointF(0, i * hoja.height()), hoja);
        contexto.palette.setColor(QPalette::Text, Qt::black);
        pintor.setClipRect(contexto.clip);
        doc.documentLayout()->draw(&pintor, contexto);
        pintor.restore();
    }
    pintor.restore();
}

// How far the text runs on the last sheet, in points, for the merge.
std::string alturaUltimaHoja(const Maqueta& m) {
    const QTextDocument& doc = *m.doc;
    const qreal alto = doc.pageSize().height();
    const qreal usado = doc.size().height() - (doc.pageCount() - 1) * alto;
    char numero[32];
    const auto fin = std::to_chars(numero, numero + sizeof numero, usado * m.escala * 72.0 / m.dpi,
                                   std::chars_format::fixed, 2)
                         .ptr;
    return std::string(numero, fin);
}

// Where a page file's sheets went in the PDF of its part of the run.
struct Hojas {
    std::string destino;
    int primera;
    int numero;
    std::string altura;
};

// A run of consecutive page files drawn into one PDF, so that they share the
// embedded fonts.
struct Tramo {
    std::vector<std::string> origenes;
    QByteArray pdf;
    std::vector<Hojas> hechos; // the files converted, up to the first that failed
    std::string error;
};

void convertirTramo(Tramo& t, qreal dpi) {
    QBuffer salida(&t.pdf);
    salida.open(QIODevice::WriteOnly);
    QPdfWriter writer(&salida);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Vessor"));
    QPainter pintor;
    int hojas = 0;
    for (const std::string& origen : t.origenes) {
        try {
            const Maqueta m = maquetar(origen, dpi);
            dibujar(m, writer, pintor);
            t.hechos.push_back({origen.substr(0, origen.rfind('.')) + ".pdf", hojas,
                                m.doc->pageCount(), alturaUltimaHoja(m)});
            hojas += m.doc->pageCount();
        } catch (const std::exception& e) {
            t.error = e.what();
            break;
        }
    }
    if (pintor.isActive()) {
        pintor.end();
    }
}

// The page files in at most `partes` runs of about the same size (their bytes).
std::vector<Tramo> repartirEnTramos(const std::vector<std::string>& origenes, int partes) {
    std::vector<qint64> tam;
    qint64 total = 0;
    for (const std::string& o : origenes) {
        tam.push_back(std::max<qint64>(1, QFileInfo(QString::fromStdString(o)).size()));
        total += tam.back();
    }
    std::vector<Tramo> tramos(static_cast<std::size_t>(
        std::clamp(partes, 1, std::max(1, static_cast<int>(origenes.size())))));
    qint64 antes = 0;
    for (std::size_t i = 0; i < origenes.size(); ++i) {
        // The part in which the file's middle falls.
        const auto k = static_cast<std::size_t>((2 * antes + tam[i]) *
                                                static_cast<qint64>(tramos.size()) / (2 * total));
        tramos[std::min(k, tramos.size() - 1)].origenes.push_back(origenes[i]);
        antes += tam[i];
    }
    std::erase_if(tramos, [](const Tramo& t) { return t.origenes.empty(); });
    return tramos;
}

// The sheets of each page file out of the PDF of its run, into the page file's
// own PDF, with the height of its last sheet beside it.
void separar(const Tramo& t) {
    if (t.hechos.empty()) {
        return;
    }
    QPDF origen;
    origen.processMemoryFile("Vessor", t.pdf.constData(), static_cast<std::size_t>(t.pdf.size()));
    std::vector<QPDFPageObjectHelper> hojas = QPDFPageDocumentHelper(origen).getAllPages();
    for (const Hojas& f : t.hechos) {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFPageDocumentHelper paginas(pdf);
        for (int i = f.primera; i < f.primera + f.numero; ++i) {
            paginas.addPage(hojas.at(static_cast<std::size_t>(i)), false);
        }
        pdf.getTrailer().replaceKey("/Info",
                                    pdf.copyForeignObject(origen.getTrailer().getKey("/Info")));
        QPDFWriter w(pdf);
        w.setOutputMemory();
        w.setMinimumPDFVersion(origen.getPDFVersion());
        // The sheets' streams are copied as they come: the merge compresses the few
        // that Qt leaves uncompressed, once for the pages that share them.
        w.setCompressStreams(false);
        w.setDecodeLevel(qpdf_dl_none);
        w.write();
        const std::shared_ptr<Buffer> bytes = w.getBufferSharedPointer();
        if (!EscribirIntermedio(
                f.destino,
                std::string(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize())) ||
            !EscribirIntermedio(RutaAltura(f.destino), f.altura)) {
            throw std::runtime_error("No es pot escriure " + f.destino);
        }
    }
}

// Converts the page files: the first half and the second half at the same time,
// each half drawn into one PDF (its fonts embedded once), then every page file
// gets its own PDF. As one after another would: the files before the first that
// fails get their PDFs, the others none; gives that failure's text.
std::string convertirTodo(const std::vector<std::string>& origenes) {
    // Read once, here: the screen belongs to this thread.
    const qreal dpi = QGuiApplication::primaryScreen() != nullptr
                          ? QGuiApplication::primaryScreen()->logicalDotsPerInchX()
                          : 96.0;
    std::vector<Tramo> tramos =
        repartirEnTramos(origenes, std::min(2, QThread::idealThreadCount()));
    // Every object of a run lives in the thread that converts it.
    std::vector<std::unique_ptr<QThread>> hilos;
    for (std::size_t i = 1; i < tramos.size(); ++i) {
        hilos.emplace_back(QThread::create(convertirTramo, std::ref(tramos[i]), dpi));
        hilos.back()->start();
    }
    convertirTramo(tramos[0], dpi);
    for (const auto& h : hilos) {
        h->wait();
    }
    for (const Tramo& t : tramos) {
        try {
            separar(t);
        } catch (const std::exception& e) {
            return e.what();
        }
        if (!t.error.empty()) {
            return t.error;
        }
    }
    return {};
}

} // namespace

int Conversor(const Argumentos& args) {
    if (args.empty()) {
        throw std::runtime_error("Falta el fitxer de comunicació.");
    }
    const std::string fichero = args[0];
    // Only the platform plugin, already loaded, comes from the plugin folder: the
    // pictures' plugins are loaded by name (imagenRecurso).
    QCoreApplication::setLibraryPaths({});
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
    std::vector<std::string> origenes;
    for (pugi::xml_node f : raiz.child("workPaths").child("inFiles").children("inFile")) {
        origenes.push_back(f.child_value());
    }
    const std::string error = origenes.empty() ? std::string() : convertirTodo(origenes);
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
