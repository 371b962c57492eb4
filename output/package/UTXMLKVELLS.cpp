/*
 * Builds a KVELLS package in memory and writes it out. Each TDocumento parses its page once to
 * reject malformed XML, then keeps the page as Windows-1252 text without the declaration.
 * TXMLKVELLS keeps its pages and TAnexo attachments in the order they were added. ObtenerXML puts
 * them between fixed, empty procedure, workflow, instance and security sections. Serializar and
 * GuardarArchivo rebuild that text on every call, and a deferred attachment is encoded the first
 * time this happens.
 */
#include "output/package/UTXMLKVELLS.h"

#include "foundation/encoding/Cp1252.h"
#include "foundation/encoding/UUtilB64.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UCadenas.h"
#include "foundation/xml/XmlBinding.h"

#include <pugixml.hpp>
#include <sstream>

namespace {

const std::string kDeclaracion = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
const std::string kCrLf = "\r\n";

// Parses 8-bit text (pugixml knows no Windows-1252: the text goes in as UTF-8).
void analizar(pugi::xml_document& doc, const std::string& texto) {
    // The declaration still names windows-1252, but the explicit encoding_utf8 argument makes
    // pugixml read the decoded bytes as UTF-8. parse_declaration keeps the declaration as a node
    // instead of skipping it.
    const std::string utf8 = praxa::Cp1252::decode(texto);
    const pugi::xml_parse_result r =
        doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_declaration,
                        pugi::encoding_utf8);
    if (!r) {
        throw praxa::PraxaError(std::string("Error al abrir el XML del proceso: ") +
                                praxa::errorXml(r, utf8));
    }
}

void quitarTodas(std::string& texto, const std::string& buscado) {
    // The search restarts at p, not after it, because the match was just erased and the following
    // text has moved back to p.
    for (auto p = texto.find(buscado); p != std::string::npos; p = texto.find(buscado, p)) {
        texto.erase(p, buscado.size());
    }
}

} // namespace

TDocumento::TDocumento(const std::string& xml) {
    pugi::xml_document doc;
    // A text that carries the declaration is parsed as given, and every copy of the declaration is
    // removed from Texto. A text without it is parsed with the declaration prepended, while Texto
    // keeps the caller's text unchanged.
    if (xml.find(kDeclaracion) != std::string::npos) {
        analizar(doc, xml);
        Texto = xml;
        quitarTodas(Texto, kDeclaracion);
    } else {
        analizar(doc, kDeclaracion + xml);
        Texto = xml;
    }
    // When the text is wrapped as <kvells><kvell>, Texto becomes only the first kvell element,
    // printed raw (no indentation) in UTF-8 and encoded back to Windows-1252.
    if (pugi::xml_node kvell = doc.child("kvells").child("kvell")) {
        std::ostringstream out;
        kvell.print(out, "", pugi::format_raw, pugi::encoding_utf8);
        Texto = praxa::Cp1252::encode(out.str());
    }
}

TXMLKVELLS::TXMLKVELLS() : Texto(kDeclaracion + "<kvells></kvells>") {
    pugi::xml_document doc;
    // The parsed text is the constant set just above, so this check never depends on caller input.
    analizar(doc, Texto);
    if (!doc.child("kvells")) {
        throw praxa::PraxaError("El XML no se corresponde con un XML KVELLS.");
    }
}

void TXMLKVELLS::AnadirDocumento(const std::string& xml) {
    Documentos.push_back(std::make_unique<TDocumento>(xml));
}

void TXMLKVELLS::XMLDocumento(int indice, std::string& xml) const {
    xml.clear();
    if (indice >= 0 && indice < NumDocumentos()) {
        xml = kCrLf + Documentos[static_cast<size_t>(indice)]->Texto + kCrLf;
    }
}

std::string TXMLKVELLS::XMLDocumento(int indice) const {
    std::string xml;
    XMLDocumento(indice, xml);
    return xml;
}

void TXMLKVELLS::AnadirAnexo(const std::string& nombre, const std::string& datos,
                             unsigned char formato) {
    Anexos.push_back(std::make_unique<TAnexo>(nombre, datos, formato));
}

void TXMLKVELLS::AnadirAnexo(const std::string& nombre, std::function<std::string()> codificar,
                             unsigned char formato) {
    Anexos.push_back(std::make_unique<TAnexo>(nombre, std::move(codificar), formato));
}

const std::string& TAnexo::Datos() const {
    // The deferred encoder runs once. Clearing codificar_ afterwards frees what it captured, and
    // later calls return the cached text. An attachment built with ready data never enters this
    // branch.
    if (!datos_) {
        datos_ = codificar_();
        codificar_ = nullptr;
    }
    return *datos_;
}

void TXMLKVELLS::ObtenerXML(std::string& texto) const {
    auto linea = [&texto](const std::string& l) { texto += l + kCrLf; };
    texto.clear();
    linea(kDeclaracion);
    linea("<kvells>");
    for (const auto& d : Documentos) {
        // Each page is framed by CR LF on both sides, the same framing XMLDocumento returns.
        texto += kCrLf + d->Texto + kCrLf;
    }
    linea("<procedure></procedure>");
    linea("<workflow>");
    linea("</workflow>");
    linea("<instance>");
    linea("</instance>");
    linea("<attachments>");
    for (const auto& a : Anexos) {
        linea("\t<attachment>");
        // A report's name comes from the application file: escaped, it cannot
        // break the package.
        linea("\t\t<name>" + UCadenas::EscaparXML(a->Nombre) + "</name>");
        // Only formats 1 and 3 write a format element; any other value writes the attachment
        // without one.
        if (a->Formato == FormatoB64) {
            linea("\t\t<format>B64</format>");
        } else if (a->Formato == FormatoZlibB64) {
            linea("\t\t<format>ZLIB_B64</format>");
        }
        // Datos() may run a deferred encoder here, so the first ObtenerXML call pays for
        // compressing the attachment.
        linea("\t\t<data>" + a->Datos() + "</data>");
        linea("\t</attachment>");
    }
    linea("</attachments>");
    linea("<security>");
    linea(" <signatures>");
    linea(" </signatures>");
    linea("</security>");
    linea("</kvells>");
}

std::string TXMLKVELLS::ObtenerXML() const {
    std::string texto;
    ObtenerXML(texto);
    return texto;
}

std::string TXMLKVELLS::Serializar(int modo) const {
    // Every mode rebuilds the text first; for example, mode 3 zlib-compresses it and
    // Base64-encodes the result. An unknown mode returns empty without building anything.
    switch (modo) {
    case 0:
        return ObtenerXML();
    case 1:
        return UUtilB64::TextoABase64(ObtenerXML());
    case 2:
        return UUtilB64::ComprimirTexto(ObtenerXML());
    case 3:
        return UUtilB64::ComprimirTextoBase64(ObtenerXML());
    default:
        return {};
    }
}

void TXMLKVELLS::GuardarArchivo(const std::string& ruta, int modo) const {
    // This is checked first, so an empty path raises before any serialising work.
    if (ruta.empty()) {
        throw praxa::PraxaError("guardar:debe indicar una ruta");
    }
    praxa::writeFileAtomic(ruta, Serializar(modo));
}
