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
//
// The texts are written straight into each page's content in the standard
// Helvetica fonts (Windows-1252 text, so every Catalan and Spanish letter and the
// euro sign), which a PDF reader always has: nothing is drawn or embedded, and the
// tool needs no Qt.
#include "foundation/encoding/Cp1252.h"
#include "tools/runtime/Herramientas.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <pugixml.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <stdexcept>

namespace {

// Advance widths in thousandths of the size of the Windows-1252 characters 32 to
// 255 in the sans-serif faces the texts were always drawn with (Helvetica's
// metrics); 0 for the five unassigned codes.
// clang-format off
constexpr std::array<int, 224> kAnchoNormal = {
     278,  278,  355,  556,  556,  889,  667,  191,  333,  333,  389,  584,  278,  333,  278,  278,  // 0x20
     556,  556,  556,  556,  556,  556,  556,  556,  556,  556,  278,  278,  584,  584,  584,  556,  // 0x30
    1015,  667,  667,  722,  722,  667,  611,  778,  722,  278,  500,  667,  556,  833,  722,  778,  // 0x40
     667,  778,  722,  667,  611,  722,  667,  944,  667,  667,  611,  278,  278,  278,  469,  556,  // 0x50
     333,  556,  556,  500,  556,  556,  278,  556,  556,  222,  222,  500,  222,  833,  556,  556,  // 0x60
     556,  556,  333,  500,  278,  556,  500,  722,  500,  500,  500,  334,  260,  334,  584,    0,  // 0x70
     556,    0,  222,  556,  333, 1000,  556,  556,  333, 1000,  667,  333, 1000,    0,  611,    0,  // 0x80
       0,  222,  222,  333,  333,  350,  556, 1000,  333, 1000,  500,  333,  944,    0,  500,  667,  // 0x90
     278,  333,  556,  556,  556,  556,  260,  556,  333,  737,  370,  556,  584,  333,  737,  552,  // 0xA0
     400,  549,  333,  333,  333,  576,  537,  278,  333,  333,  365,  556,  834,  834,  834,  611,  // 0xB0
     667,  667,  667,  667,  667,  667, 1000,  722,  667,  667,  667,  667,  278,  278,  278,  278,  // 0xC0
     722,  722,  778,  778,  778,  778,  778,  584,  778,  722,  722,  722,  722,  667,  667,  611,  // 0xD0
     556,  556,  556,  556,  556,  556,  889,  500,  556,  556,  556,  556,  278,  278,  278,  278,  // 0xE0
     556,  556,  556,  556,  556,  556,  556,  549,  611,  556,  556,  556,  556,  500,  556,  500,  // 0xF0
};
constexpr std::array<int, 224> kAnchoNegrita = {
     278,  333,  474,  556,  556,  889,  722,  238,  333,  333,  389,  584,  278,  333,  278,  278,  // 0x20
     556,  556,  556,  556,  556,  556,  556,  556,  556,  556,  333,  333,  584,  584,  584,  611,  // 0x30
     975,  722,  722,  722,  722,  667,  611,  778,  722,  278,  556,  722,  611,  833,  722,  778,  // 0x40
     667,  778,  722,  667,  611,  722,  667,  944,  667,  667,  611,  333,  278,  333,  584,  556,  // 0x50
     333,  556,  611,  556,  611,  556,  333,  611,  611,  278,  278,  556,  278,  889,  611,  611,  // 0x60
     611,  611,  389,  556,  333,  611,  556,  778,  556,  556,  500,  389,  280,  389,  584,    0,  // 0x70
     556,    0,  278,  556,  500, 1000,  556,  556,  333, 1000,  667,  333, 1000,    0,  611,    0,  // 0x80
       0,  278,  278,  500,  500,  350,  556, 1000,  333, 1000,  556,  333,  944,    0,  500,  667,  // 0x90
     278,  333,  556,  556,  556,  556,  280,  556,  333,  737,  370,  556,  584,  333,  737,  552,  // 0xA0
     400,  549,  333,  333,  333,  576,  556,  278,  333,  333,  365,  556,  834,  834,  834,  611,  // 0xB0
     722,  722,  722,  722,  722,  722, 1000,  722,  667,  667,  667,  667,  278,  278,  278,  278,  // 0xC0
     722,  722,  778,  778,  778,  778,  778,  584,  778,  722,  722,  722,  722,  667,  667,  611,  // 0xD0
     556,  556,  556,  556,  556,  556,  889,  556,  556,  556,  556,  556,  278,  278,  278,  278,  // 0xE0
     611,  611,  611,  611,  611,  611,  611,  549,  611,  611,  611,  611,  611,  556,  611,  556,  // 0xF0
};
// clang-format on

// The faces' ascent and descent, in thousandths of the size. A line's box is
// its ascent and its descent, each rounded up to whole points, as the texts
// were always laid out.
constexpr double kAscenso = 905.0 / 1000;
constexpr double kDescenso = 212.0 / 1000;

struct Letra {
    const std::array<int, 224>* anchos;
    const char* nombre; // the page's resource name
    double tam;
};

struct Plantilla {
    std::string cabecera; // Windows-1252
    std::string pie;
    std::string marca;
};

// Trims the blanks around a text.
std::string recortar(const std::string& t) {
    const char* blancos = " \t\r\n\f\v";
    const std::size_t ini = t.find_first_not_of(blancos);
    return ini == std::string::npos ? std::string()
                                    : t.substr(ini, t.find_last_not_of(blancos) - ini + 1);
}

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
    auto texto = [&](const char* nombre) {
        return praxa::Cp1252::encode(recortar(raiz.child_value(nombre)));
    };
    p.cabecera = texto("cabecera");
    p.pie = texto("pie");
    p.marca = texto("marca");
    return p;
}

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

// A number of a content stream, whatever the desktop's language.
std::string num(double v) {
    char buf[32];
    const auto [fin, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    return ec == std::errc() ? std::string(buf, fin) : std::string("0");
}

double anchoTexto(const std::string& texto, const Letra& letra) {
    int milesimas = 0;
    for (const char c : texto) {
        const auto b = static_cast<unsigned char>(c);
        milesimas += b >= 32 ? (*letra.anchos)[b - 32u] : 0;
    }
    return milesimas * letra.tam / 1000;
}

std::string cadenaPdf(const std::string& texto) {
    std::string s = "<";
    char hex[3];
    for (const char c : texto) {
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
        s += hex;
    }
    return s + ">";
}

// The lines of `texto` centred in the box of `ancho` x `alto` points whose lower
// left corner is (x, y), the first line on top.
std::string textoCentrado(const std::string& texto, const Letra& letra, double x, double y,
                          double ancho, double alto) {
    std::vector<std::string> lineas;
    for (std::size_t ini = 0;;) {
        const std::size_t fin = texto.find('\n', ini);
        std::string l = texto.substr(ini, fin - ini);
        if (!l.empty() && l.back() == '\r') {
            l.pop_back();
        }
        lineas.push_back(l);
        if (fin == std::string::npos) {
            break;
        }
        ini = fin + 1;
    }
    const double ascenso = std::ceil(kAscenso * letra.tam);
    const double linea = ascenso + std::ceil(kDescenso * letra.tam);
    double base = y + (alto + linea * static_cast<double>(lineas.size())) / 2 - ascenso;
    std::string s;
    for (const std::string& l : lineas) {
        if (l.empty()) {
            base -= linea;
            continue;
        }
        s += "BT /" + std::string(letra.nombre) + " " + num(letra.tam) + " Tf 1 0 0 1 " +
             num(x + (ancho - anchoTexto(l, letra)) / 2) + " " + num(base) + " Tm " + cadenaPdf(l) +
             " Tj ET\n";
        base -= linea;
    }
    return s;
}

QPDFObjectHandle fuente(QPDF& pdf, const char* nombre, const std::array<int, 224>& anchos) {
    QPDFObjectHandle w = QPDFObjectHandle::newArray();
    for (const int a : anchos) {
        w.appendItem(QPDFObjectHandle::newInteger(a));
    }
    QPDFObjectHandle f =
        QPDFObjectHandle::parse(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + nombre +
                                " /Encoding /WinAnsiEncoding /FirstChar 32 /LastChar 255 >>");
    f.replaceKey("/Widths", w);
    return pdf.makeIndirectObject(f);
}

void escribirQpdf(QPDF& pdf, const std::string& destino) {
    QPDFWriter w(pdf);
    w.setOutputMemory();
    // The streams are copied as they come (the pages' are already compressed); the
    // few small ones added here stay uncompressed: a compressor set up for each
    // costs more than the bytes it saves.
    w.setCompressStreams(false);
    w.setDecodeLevel(qpdf_dl_none);
    w.write();
    std::shared_ptr<Buffer> buffer = w.getBufferSharedPointer();
    const std::string bytes(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    EscribirBytes(destino, bytes);
}

// The page's resource name for a font shared by every page.
std::string nombreFuente(QPDFPageObjectHelper& pagina, QPDFObjectHandle fuente) {
    QPDFObjectHandle recursos = pagina.getAttribute("/Resources", true);
    if (!recursos.isDictionary()) {
        pagina.getObjectHandle().replaceKey("/Resources", QPDFObjectHandle::newDictionary());
        recursos = pagina.getObjectHandle().getKey("/Resources");
    }
    recursos.mergeResources(QPDFObjectHandle::parse("<< /Font << >> >>"));
    int sufijo = 1;
    const std::string nombre = recursos.getUniqueResourceName("/Cp", sufijo);
    recursos.getKey("/Font").replaceKey(nombre, fuente);
    return nombre.substr(1);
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
        const QPDFObjectHandle normal = fuente(pdf, "Helvetica", kAnchoNormal);
        const QPDFObjectHandle negrita = fuente(pdf, "Helvetica-Bold", kAnchoNegrita);

        for (int i = saltar; i < total; ++i) {
            QPDFPageObjectHelper& pagina = paginas[static_cast<std::size_t>(i)];
            const QPDFObjectHandle::Rectangle r = pagina.getTrimBox().getArrayAsRectangle();
            const double ancho = r.urx - r.llx;
            const double alto = r.ury - r.lly;
            const std::string origen = "1 0 0 1 " + num(r.llx) + " " + num(r.lly) + " cm\n";
            // The watermark goes under the page's own content, so every value
            // stays legible: light grey, across the page from its lower left.
            if (!borrador.marca.empty()) {
                const std::string f = nombreFuente(pagina, negrita);
                const std::string marca =
                    "q\n" + origen + "1 0 0 1 " + num(ancho / 2) + " " + num(alto / 2) +
                    " cm\n0.70711 0.70711 -0.70711 0.70711 0 0 cm\n0.882 0.882 0.882 rg\n" +
                    textoCentrado(borrador.marca, {&kAnchoNegrita, f.c_str(), 72}, -alto, -60,
                                  2 * alto, 120) +
                    "Q\n";
                pagina.addPageContents(QPDFObjectHandle::newStream(&pdf, marca), true);
            }
            const int numeroPagina = primera + i;
            const Plantilla& p = i == 0 ? plantillas[0] : plantillas[numeroPagina % 2 == 0 ? 1 : 2];
            auto rellenar = [&](std::string t) {
                for (const auto& [marca, valor] :
                     {std::pair<std::string, int>{"#pagina#", numeroPagina},
                      {"#paginas#", primera + total - 1}}) {
                    for (std::size_t k = t.find(marca); k != std::string::npos;
                         k = t.find(marca, k)) {
                        const std::string v = std::to_string(valor);
                        t.replace(k, marca.size(), v);
                        k += v.size();
                    }
                }
                return t;
            };
            const std::string cabecera = rellenar(p.cabecera);
            const std::string pie = rellenar(p.pie);
            if (cabecera.empty() && pie.empty()) {
                continue;
            }
            // The header and the footer go over it.
            const std::string f = nombreFuente(pagina, normal);
            const Letra letra{&kAnchoNormal, f.c_str(), 8};
            pagina.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
            pagina.addPageContents(
                QPDFObjectHandle::newStream(
                    &pdf, "\nQ\nq\n" + origen + "0 0 0 rg\n" +
                              textoCentrado(cabecera, letra, 0, alto - banda, ancho, banda) +
                              textoCentrado(pie, letra, 0, 0, ancho, banda) + "Q\n"),
                false);
        }
        escribirQpdf(pdf, destino);
        return 0;
    } catch (const std::exception& e) {
        InformarFallo(destino + ".txt", e.what());
        return 1;
    }
}
