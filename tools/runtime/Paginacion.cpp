// Merging the page PDFs of a conversion into one, in page order: a page of one
// sheet continues the sheet before it when there is room for it there. The page
// PDFs of one conversion carry the same fonts; the merged file holds each once.
#include "tools/runtime/Herramientas.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {

std::optional<double> alturaTexto(const fs::path& pdf) {
    std::error_code ec;
    if (!fs::exists(RutaAltura(pdf.string()), ec)) {
        return std::nullopt;
    }
    const std::string texto = LeerBytes(RutaAltura(pdf.string()));
    double v = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), v);
    if (error != std::errc() || fin != texto.data() + texto.size()) {
        return std::nullopt;
    }
    return v;
}

// How far down a page whose text is `alto` points high goes on the sheet `hoja`,
// whose text runs `usado` points: below it, after a gap, when the sheets are alike
// and it fits above the bottom margin.
std::optional<double> hueco(QPDFPageObjectHelper& hoja, QPDFPageObjectHelper& pagina, double usado,
                            double alto) {
    constexpr double kEspacio = 12;
    const QPDFObjectHandle::Rectangle a = hoja.getMediaBox().getArrayAsRectangle();
    const QPDFObjectHandle::Rectangle b = pagina.getMediaBox().getArrayAsRectangle();
    const double margenes = 2 * kMargenVerticalMm * 72.0 / 25.4;
    if (std::abs((a.urx - a.llx) - (b.urx - b.llx)) > 0.5 ||
        std::abs((a.ury - a.lly) - (b.ury - b.lly)) > 0.5 ||
        usado + kEspacio + alto > (a.ury - a.lly) - margenes) {
        return std::nullopt;
    }
    return usado + kEspacio;
}

// The page drawn onto the sheet, `bajada` points lower than its own place.
void continuarHoja(QPDF& pdf, QPDFPageObjectHelper& hoja, QPDFPageObjectHelper& pagina,
                   double bajada) {
    QPDFObjectHandle forma = pdf.copyForeignObject(pagina.getFormXObjectForPage());
    QPDFObjectHandle recursos = hoja.getAttribute("/Resources", true);
    int sufijo = 1;
    const std::string nombre = recursos.getUniqueResourceName("/Fx", sufijo);
    recursos.mergeResources(QPDFObjectHandle::parse("<< /XObject << >> >>"));
    recursos.getKey("/XObject").replaceKey(nombre, forma);
    char numero[32];
    const auto fin =
        std::to_chars(numero, numero + sizeof numero, -bajada, std::chars_format::fixed, 2).ptr;
    hoja.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
    hoja.addPageContents(QPDFObjectHandle::newStream(&pdf, "\nQ\nq 1 0 0 1 0 " +
                                                               std::string(numero, fin) + " cm " +
                                                               nombre + " Do Q\n"),
                         false);
}

// The whole content of an object, the objects it refers to included: two objects
// with the same content are interchangeable.
void contenido(QPDFObjectHandle h, std::string& out, std::set<QPDFObjGen>& camino) {
    const QPDFObjGen og = h.getObjGen();
    if (h.isIndirect() && !camino.insert(og).second) {
        out += "@cycle;";
        return;
    }
    if (h.isDictionary() || h.isStream()) {
        // A stream's /Length is its data's, which follows; qpdf may not have
        // filled it in yet.
        QPDFObjectHandle dic = h.isStream() ? h.getDict() : h;
        out += "<<";
        for (const std::string& clave : dic.getKeys()) {
            if (!h.isStream() || clave != "/Length") {
                out += clave + " ";
                contenido(dic.getKey(clave), out, camino);
            }
        }
        out += ">>";
    }
    if (h.isStream()) {
        const std::shared_ptr<Buffer> datos = h.getRawStreamData();
        out += "stream" + std::to_string(datos->getSize()) + ":";
        out.append(reinterpret_cast<const char*>(datos->getBuffer()), datos->getSize());
    } else if (h.isArray()) {
        out += "[";
        for (int i = 0; i < h.getArrayNItems(); ++i) {
            contenido(h.getArrayItem(i), out, camino);
        }
        out += "]";
    } else if (!h.isDictionary()) {
        out += h.unparseResolved() + " ";
    }
    if (h.isIndirect()) {
        camino.erase(og);
    }
}

// Every font of the pages, and of the pages drawn onto sheets, that has the same
// content as one met before is replaced by that one; the copies are no longer
// referred to and are not written.
void compartirFuentes(QPDFPageDocumentHelper& documento) {
    std::map<std::string, QPDFObjectHandle> vistas;
    std::set<QPDFObjGen> formasVistas;
    auto recursos = [&](QPDFObjectHandle res, auto& self) -> void {
        if (!res.isDictionary()) {
            return;
        }
        QPDFObjectHandle fuentes = res.getKey("/Font");
        if (fuentes.isDictionary()) {
            for (const std::string& nombre : fuentes.getKeys()) {
                QPDFObjectHandle fuente = fuentes.getKey(nombre);
                if (!fuente.isIndirect()) {
                    continue;
                }
                std::string clave;
                std::set<QPDFObjGen> camino;
                contenido(fuente, clave, camino);
                const auto [it, nueva] = vistas.emplace(std::move(clave), fuente);
                if (!nueva && it->second.getObjGen() != fuente.getObjGen()) {
                    fuentes.replaceKey(nombre, it->second);
                }
            }
        }
        QPDFObjectHandle formas = res.getKey("/XObject");
        if (formas.isDictionary()) {
            for (const std::string& nombre : formas.getKeys()) {
                QPDFObjectHandle forma = formas.getKey(nombre);
                if (forma.isFormXObject() && formasVistas.insert(forma.getObjGen()).second) {
                    self(forma.getDict().getKey("/Resources"), self);
                }
            }
        }
    };
    for (QPDFPageObjectHelper& pagina : documento.getAllPages()) {
        recursos(pagina.getAttribute("/Resources", false), recursos);
    }
}

} // namespace

int UnirPaginas(const Argumentos& args) {
    if (args.size() < 2) {
        throw std::runtime_error("Falten paràmetres.");
    }
    const fs::path carpeta = args[0];
    std::string base = fs::path(args[1]).filename().string();
    const std::string sufijo = "tempTotal.pdf";
    if (base.size() >= sufijo.size() &&
        base.compare(base.size() - sufijo.size(), sufijo.size(), sufijo) == 0) {
        base.resize(base.size() - sufijo.size());
    }
    // The pages of this run only: base + "temp" + number + ".pdf", in page order.
    const std::regex patron("temp([0-9]+)\\.pdf");
    std::map<long, fs::path> paginas;
    for (const auto& e : fs::directory_iterator(carpeta)) {
        const std::string nombre = e.path().filename().string();
        std::smatch m;
        if (nombre.rfind(base, 0) == 0) {
            const std::string resto = nombre.substr(base.size());
            if (std::regex_match(resto, m, patron)) {
                paginas[std::stol(m[1])] = e.path();
            }
        }
    }
    if (paginas.empty()) {
        throw std::runtime_error("No hi ha pàgines per unir a " + carpeta.string());
    }
    QPDF salida;
    salida.emptyPDF();
    QPDFPageDocumentHelper destino(salida);
    std::vector<std::unique_ptr<QPDF>> entradas;
    // The height of text on the last sheet written, when known.
    std::optional<double> usado;
    for (const auto& [n, ruta] : paginas) {
        entradas.push_back(std::make_unique<QPDF>());
        entradas.back()->processFile(ruta.string().c_str());
        std::vector<QPDFPageObjectHelper> hojas =
            QPDFPageDocumentHelper(*entradas.back()).getAllPages();
        const std::optional<double> alto = alturaTexto(ruta);
        if (hojas.size() == 1 && usado && alto && !destino.getAllPages().empty()) {
            QPDFPageObjectHelper ultima = destino.getAllPages().back();
            if (const auto bajada = hueco(ultima, hojas[0], *usado, *alto)) {
                continuarHoja(salida, ultima, hojas[0], *bajada);
                usado = *bajada + *alto;
                continue;
            }
        }
        for (QPDFPageObjectHelper& p : hojas) {
            destino.addPage(p, false);
        }
        usado = alto;
    }
    compartirFuentes(destino);
    QPDFWriter w(salida);
    w.setOutputMemory();
    w.write();
    std::shared_ptr<Buffer> buffer = w.getBufferSharedPointer();
    EscribirIntermedio(args[1], std::string(reinterpret_cast<const char*>(buffer->getBuffer()),
                                            buffer->getSize()));
    return 0;
}
