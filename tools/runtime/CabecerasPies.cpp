// Headers, footers, page numbers and the draft watermark stamped onto the merged
// PDF.
//
// Header/footer templates (".xtf", Windows-1252 XML): a <plantilla> element with
// optional <cabecera> and <pie> texts and an optional <marca> (a watermark across
// the page); "#pagina#" and "#paginas#" in a text become the page number and the
// page count. The seven template arguments are: watermark template, three unused
// slots, first-page, even-page and odd-page templates. The three numbers are the
// height in centimetres of the header and footer bands, the number of the first
// page, and how many leading pages stay unstamped.
#include "foundation/encoding/Cp1252.h"
#include "tools/runtime/Herramientas.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <charconv>
#include <pugixml.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

struct Plantilla {
    QString cabecera;
    QString pie;
    QString marca;
};

Plantilla leerPlantilla(const std::string& ruta) {
    Plantilla p;
    if (ruta.empty()) {
        return p;
    }
    const std::string utf8 = praxa::Cp1252::decode(LeerBytes(ruta));
    pugi::xml_document doc;
    if (!doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8)) {
        throw std::runtime_error("La plantilla " + ruta + " no és XML.");
    }
    pugi::xml_node raiz = doc.child("plantilla");
    p.cabecera = QString::fromUtf8(raiz.child_value("cabecera")).trimmed();
    p.pie = QString::fromUtf8(raiz.child_value("pie")).trimmed();
    p.marca = QString::fromUtf8(raiz.child_value("marca")).trimmed();
    return p;
}

// The arguments are written with a '.' decimal point whatever the desktop's
// language, so they are read without the C locale.
// The arguments are written with a '.' decimal point whatever the desktop's
// language, so they are read without the C locale.
double numero(const std::string& texto) {
    double v = 0;
    const char* fin = texto.data() + texto.size();
    const auto [ptr, ec] = std::from_chars(texto.data(), fin, v);
    if (texto.empty() || ec != std::errc() || ptr != fin) {
        throw std::runtime_error("Paràmetre no numèric: " + texto);
    }
    return v;
}

void escribirQpdf(QPDF& pdf, const std::string& destino) {
    QPDFWriter w(pdf);
    w.setOutputMemory();
    w.write();
    std::shared_ptr<Buffer> buffer = w.getBufferSharedPointer();
    const std::string bytes(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    if (!EscribirBytes(destino, bytes)) {
        throw std::runtime_error("El proceso no tiene acceso al archivo porque está siendo "
                                 "utilizado por otro proceso: " +
                                 destino);
    }
}

// The watermark across the page, light grey.
void dibujarMarca(QPainter& pintor, const QSizeF& tam, const QString& marca) {
    pintor.save();
    QFont gran(QStringLiteral("Helvetica"));
    gran.setPointSizeF(72);
    gran.setBold(true);
    pintor.setFont(gran);
    pintor.setPen(QColor(225, 225, 225));
    pintor.translate(tam.width() / 2, tam.height() / 2);
    pintor.rotate(-45);
    pintor.drawText(QRectF(-tam.height(), -60, 2 * tam.height(), 120), Qt::AlignCenter, marca);
    pintor.restore();
}

// One layer page onto a page of the document: under its content or over it.
void colocarCapa(QPDF& pdf, QPDFPageObjectHelper& pagina, QPDFPageObjectHelper& capa, bool debajo) {
    QPDFObjectHandle forma = pdf.copyForeignObject(capa.getFormXObjectForPage());
    QPDFObjectHandle recursos = pagina.getAttribute("/Resources", true);
    int sufijo = 1;
    const std::string nombre = recursos.getUniqueResourceName("/Fx", sufijo);
    const std::string contenido =
        pagina.placeFormXObject(forma, nombre, pagina.getTrimBox().getArrayAsRectangle());
    if (contenido.empty()) {
        return;
    }
    recursos.mergeResources(QPDFObjectHandle::parse("<< /XObject << >> >>"));
    recursos.getKey("/XObject").replaceKey(nombre, forma);
    if (debajo) {
        pagina.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n" + contenido + "\nQ\n"),
                               true);
    } else {
        pagina.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
        pagina.addPageContents(QPDFObjectHandle::newStream(&pdf, "\nQ\n" + contenido), false);
    }
}

} // namespace

int CabecerasPies(const Argumentos& args) {
    if (args.size() < 12) {
        throw std::runtime_error("Falten paràmetres.");
    }
    const std::string destino = args[11];
    try {
        const Plantilla borrador = leerPlantilla(args[0]);
        const Plantilla plantillas[3] = {leerPlantilla(args[4]), leerPlantilla(args[5]),
                                         leerPlantilla(args[6])};
        const double banda = numero(args[7]) * 72.0 / 2.54;
        const int primera = static_cast<int>(numero(args[8]));
        const int saltar = static_cast<int>(numero(args[9]));

        QPDF pdf;
        pdf.processFile(args[10].c_str());
        std::vector<QPDFPageObjectHelper> paginas = QPDFPageDocumentHelper(pdf).getAllPages();
        const int total = static_cast<int>(paginas.size());

        // Two layer pages per page, drawn in points: the watermark, which goes
        // under the page's own content so every value stays legible, and the
        // header and footer, which go over it.
        QByteArray capaBytes;
        {
            QBuffer buffer(&capaBytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter capa(&buffer);
            capa.setResolution(72);
            QPainter pintor;
            for (int i = 0; i < total; ++i) {
                QPDFObjectHandle::Rectangle r =
                    paginas[static_cast<std::size_t>(i)].getTrimBox().getArrayAsRectangle();
                const QSizeF tam(r.urx - r.llx, r.ury - r.lly);
                capa.setPageLayout(QPageLayout(QPageSize(tam, QPageSize::Point),
                                               QPageLayout::Portrait, QMarginsF()));
                if (i == 0) {
                    pintor.begin(&capa);
                } else {
                    capa.newPage();
                }
                const bool estampar = i >= saltar;
                if (estampar && !borrador.marca.isEmpty()) {
                    dibujarMarca(pintor, tam, borrador.marca);
                }
                capa.newPage();
                if (!estampar) {
                    continue;
                }
                const int numeroPagina = primera + i;
                const Plantilla& p =
                    i == 0 ? plantillas[0] : plantillas[numeroPagina % 2 == 0 ? 1 : 2];
                auto rellenar = [&](QString t) {
                    return t.replace(QStringLiteral("#pagina#"), QString::number(numeroPagina))
                        .replace(QStringLiteral("#paginas#"), QString::number(primera + total - 1));
                };
                QFont letra(QStringLiteral("Helvetica"));
                letra.setPointSizeF(8);
                pintor.setFont(letra);
                pintor.setPen(Qt::black);
                pintor.drawText(QRectF(0, 0, tam.width(), banda), Qt::AlignCenter,
                                rellenar(p.cabecera));
                pintor.drawText(QRectF(0, tam.height() - banda, tam.width(), banda),
                                Qt::AlignCenter, rellenar(p.pie));
            }
            pintor.end();
        }

        QPDF capaPdf;
        capaPdf.processMemoryFile("capa", capaBytes.constData(),
                                  static_cast<std::size_t>(capaBytes.size()));
        std::vector<QPDFPageObjectHelper> capas = QPDFPageDocumentHelper(capaPdf).getAllPages();
        for (std::size_t i = 0; i < paginas.size() && 2 * i + 1 < capas.size(); ++i) {
            colocarCapa(pdf, paginas[i], capas[2 * i], true);
            colocarCapa(pdf, paginas[i], capas[2 * i + 1], false);
        }
        escribirQpdf(pdf, destino);
        return 0;
    } catch (const std::exception& e) {
        EscribirBytes(destino + ".txt", praxa::Cp1252::encode(std::string(e.what())));
        return 1;
    }
}
