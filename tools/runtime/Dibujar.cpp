// A page file laid out and drawn: its document on the sheets, drawn into the PDF
// of its run, and each page file's sheets out of that PDF into its own.
#include "foundation/encoding/Cp1252.h"
#include "tools/runtime/Conversion.h"
#include "tools/runtime/Herramientas.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QUrl>
#include <charconv>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <tuple>

namespace conversor {

namespace {

// A page file laid out: its documents, the layout of its sheets and the scale.
// `dpi`: the layout's units, screen pixels per inch.
struct Maqueta {
    std::vector<Pliego> pliegos;
    QPageLayout hoja;
    QSizeF tamano; // the sheet's, in the layout's units
    qreal escala = 1;
    qreal dpi = 96;
};

Maqueta maquetar(const std::string& origen, qreal dpi) {
    const QString pagina = sinOcultos(praxa::Cp1252::decodeToQString(LeerBytes(origen)));
    Maqueta m;
    m.dpi = dpi;
    static thread_local const QRegularExpression recurso(
        QStringLiteral(R"(<name>\s*([^<]+?)\s*</name>\s*<content>\s*([^<]*)</content>)"));
    std::vector<std::pair<QUrl, QImage>> imagenes;
    for (auto it = recurso.globalMatch(pagina); it.hasNext();) {
        const auto r = it.next();
        const QImage imagen = imagenRecurso(QByteArray::fromBase64(r.captured(2).toLatin1()));
        if (!imagen.isNull()) {
            imagenes.emplace_back(QUrl(r.captured(1)), imagen);
        }
    }
    const QString cuerpo = conCampos(html(pagina), pagina);
    auto nuevo = [&] {
        auto doc = std::make_unique<QTextDocument>();
        for (const auto& [nombre, imagen] : imagenes) {
            doc->addResource(QTextDocument::ImageResource, nombre, imagen);
        }
        doc->setHtml(cuerpo);
        return doc;
    };
    m.hoja = QPageLayout(QPageSize(QPageSize::A4), orientacion(pagina),
                         QMarginsF(18, kMargenVerticalMm, 18, kMargenVerticalMm),
                         QPageLayout::Millimeter);
    // A document with its own page size prints without added page numbers; the
    // size is in the layout's (screen) units.
    m.tamano = m.hoja.paintRect(QPageLayout::Point).size() * (dpi / 72.0);
    std::tie(m.pliegos, m.escala) = enHojas(nuevo, m.tamano);
    for (const Pliego& p : m.pliegos) {
        partirEnSaltosDePagina(*p.doc);
    }
    Pliego& ultimo = m.pliegos.back();
    ultimo.hojas = ultimo.doc->pageCount() - ultimo.primera;
    return m;
}

// The document's pages drawn on the writer, from a new sheet on (the painter is
// begun on the first). As QTextDocument::print draws them: layout units to the
// writer's pixels, fitted to the whole pixels of the sheet, every page clipped to
// itself, black text; a page laid out smaller is drawn at its scale. A long
// page's documents are drawn one after another, each sheet where it lies on
// the page.
void dibujar(const Maqueta& m, QPdfWriter& writer, QPainter& pintor) {
    writer.setPageLayout(m.hoja);
    if (pintor.isActive()) {
        writer.newPage();
    } else {
        pintor.begin(&writer);
    }
    const QSizeF hoja = m.pliegos.front().doc->pageSize();
    const qreal factor = writer.resolution() / m.dpi;
    pintor.save();
    if (m.escala == 1) {
        pintor.scale(factor, factor);
        pintor.scale(writer.width() / (m.tamano.width() * factor),
                     writer.height() / (m.tamano.height() * factor));
    } else {
        pintor.scale(factor * m.escala, factor * m.escala);
    }
    int i = 0;
    for (const Pliego& p : m.pliegos) {
        for (int enPliego = 0; enPliego < p.hojas; ++enPliego, ++i) {
            if (i > 0) {
                writer.newPage();
            }
            // The sheet's top in the document's units.
            const qreal arriba = i * hoja.height() - p.desplazamiento;
            pintor.save();
            pintor.translate(0, -arriba);
            QAbstractTextDocumentLayout::PaintContext contexto;
            contexto.clip = QRectF(QPointF(0, arriba), hoja);
            contexto.palette.setColor(QPalette::Text, Qt::black);
            pintor.setClipRect(contexto.clip);
            p.doc->documentLayout()->draw(&pintor, contexto);
            pintor.restore();
        }
    }
    pintor.restore();
}

// How far the text runs on the last sheet, in points, for the merge.
std::string alturaUltimaHoja(const Maqueta& m) {
    const Pliego& p = m.pliegos.back();
    const qreal alto = p.doc->pageSize().height();
    const qreal usado =
        p.doc->size().height() + p.desplazamiento - (hojasDe(m.pliegos) - 1) * alto;
    char numero[32];
    const auto fin = std::to_chars(numero, numero + sizeof numero, usado * m.escala * 72.0 / m.dpi,
                                   std::chars_format::fixed, 2)
                         .ptr;
    return std::string(numero, fin);
}

} // namespace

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
                                hojasDe(m.pliegos), alturaUltimaHoja(m)});
            hojas += hojasDe(m.pliegos);
        } catch (const std::exception& e) {
            t.error = e.what();
            break;
        }
    }
    if (pintor.isActive()) {
        pintor.end();
    }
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
        EscribirIntermedio(f.destino, std::string(reinterpret_cast<const char*>(bytes->getBuffer()),
                                                  bytes->getSize()));
        EscribirIntermedio(RutaAltura(f.destino), f.altura);
    }
}

} // namespace conversor
