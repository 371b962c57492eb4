#include "form/company/UUtilXMLDadesEmpreses.h"

namespace {

// UTF-16 or UTF-32: a byte-order mark, or a zero byte beside the first '<'.
bool esMultibyte(std::string_view b) {
    return b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF" ||
           b.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4) ||
           b.substr(0, 2) == std::string_view("<\0", 2) ||
           b.substr(0, 2) == std::string_view("\0<", 2) ||
           b.substr(0, 4) == std::string_view("\0\0\0<", 4);
}

} // namespace

std::optional<RespuestaEmpreses> LeerEmpreses(std::string_view respuesta) {
    try {
        auto doc = std::make_shared<pugi::xml_document>();
        if (esMultibyte(respuesta)) {
            // UTF-16 and UTF-32 replies: pugixml tells them by their first bytes.
            if (!doc->load_buffer(respuesta.data(), respuesta.size(), pugi::parse_default,
                                  pugi::encoding_auto)) {
                return std::nullopt;
            }
        } else {
            // Declared single-byte encodings (Windows-1252, ISO-8859-1) are
            // transcoded here; anything else is read as UTF-8.
            praxa::loadXml(*doc, respuesta, "resposta");
        }
        UXMLDadesEmpreses::TXMLEmpresesType raiz = UXMLDadesEmpreses::GetEmpreses(*doc);
        return RespuestaEmpreses{std::move(doc), raiz};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
