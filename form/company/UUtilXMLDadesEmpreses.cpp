#include "form/company/UUtilXMLDadesEmpreses.h"

#include "foundation/encoding/Cp1252.h"
#include "foundation/xml/XmlBinding.h"

#include <QStringDecoder>
#include <algorithm>

namespace {

// UTF-16 or UTF-32: a byte-order mark, or a zero byte beside the first '<'.
bool esMultibyte(std::string_view b) {
    return b.substr(0, 2) == "\xFF\xFE" || b.substr(0, 2) == "\xFE\xFF" ||
           b.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4) ||
           b.substr(0, 2) == std::string_view("<\0", 2) ||
           b.substr(0, 2) == std::string_view("\0<", 2) ||
           b.substr(0, 4) == std::string_view("\0\0\0<", 4);
}

std::string minusculas(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return s;
}

// The encoding named by the XML declaration that opens the bytes; empty without one.
std::string codificacionDeclarada(std::string_view b) {
    const size_t fin = b.rfind("?>", std::min<size_t>(b.size(), 512));
    if (b.substr(0, 5) != "<?xml" || fin == std::string_view::npos) {
        return {};
    }
    // The declaration alone: a document without an element, which is all we ask.
    pugi::xml_document declaracion;
    declaracion.load_buffer(b.data(), fin + 2, pugi::parse_declaration, pugi::encoding_utf8);
    const pugi::xml_node nodo = declaracion.first_child();
    return nodo.type() == pugi::node_declaration ? nodo.attribute("encoding").as_string() : "";
}

// Well-formed UTF-8: no stray or missing continuation byte, no overlong form, no
// surrogate, nothing above U+10FFFF.
bool esUtf8(std::string_view b) {
    for (size_t i = 0; i < b.size();) {
        const auto c = static_cast<unsigned char>(b[i]);
        size_t siguen = 0;
        unsigned char minimo = 0x80;
        unsigned char maximo = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            siguen = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            siguen = 2;
            minimo = c == 0xE0 ? 0xA0 : 0x80;
            maximo = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            siguen = 3;
            minimo = c == 0xF0 ? 0x90 : 0x80;
            maximo = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (b.size() - i <= siguen) {
            return false;
        }
        for (size_t k = 1; k <= siguen; ++k) {
            const auto d = static_cast<unsigned char>(b[i + k]);
            if (d < (k == 1 ? minimo : 0x80) || d > (k == 1 ? maximo : 0xBF)) {
                return false;
            }
        }
        i += siguen + 1;
    }
    return true;
}

// A name from the reply, short enough for a message.
std::string nombreCorto(const std::string& nombre) {
    return nombre.size() <= 40 ? nombre : nombre.substr(0, 40) + "...";
}

// The reply's bytes as UTF-8, decoded by the encoding its declaration names.
// Windows-1252 (and ISO-8859-1, which servers use for it) go through our own
// code page; any other name through the converters Qt knows (ICU's among them).
// A name nobody knows is an error, never a guess.
std::optional<std::string> aUtf8(std::string_view bytes, std::string& motivo) {
    const std::string nombre = codificacionDeclarada(bytes);
    const std::string clave = minusculas(nombre);
    if (clave.empty() || clave == "utf-8" || clave == "utf8") {
        // Bytes of another code page in a reply that says (or, saying nothing,
        // means) UTF-8 would be read as replacement characters: refused instead.
        if (!esUtf8(bytes)) {
            motivo = "La resposta del servei de dades d'empresa no \u00e9s text v\u00e0lid " +
                     (clave.empty() ? std::string("UTF-8, la codificaci\u00f3 d'un document que "
                                                  "no en declara cap")
                                    : "en la codificaci\u00f3 que declara (\"" +
                                          nombreCorto(nombre) + "\")") +
                     "; no s'ha llegit.";
            return std::nullopt;
        }
        return std::string(bytes);
    }
    if (clave == "windows-1252" || clave == "cp1252" || clave == "iso-8859-1" ||
        clave == "latin1") {
        return praxa::Cp1252::decode(bytes);
    }
    QStringDecoder decoder(nombre.c_str());
    if (!decoder.isValid()) {
        motivo = "La resposta del servei de dades d'empresa declara la codificaci\u00f3 \"" +
                 nombreCorto(nombre) + "\", que no es coneix; no s'ha llegit.";
        return std::nullopt;
    }
    const QString texto = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError()) {
        motivo = "La resposta del servei de dades d'empresa no \u00e9s text v\u00e0lid en la "
                 "codificaci\u00f3 que declara (\"" +
                 nombreCorto(nombre) + "\"); no s'ha llegit.";
        return std::nullopt;
    }
    return texto.toStdString();
}

} // namespace

std::optional<RespuestaEmpreses> LeerEmpreses(std::string_view respuesta, std::string* motivo) {
    std::string porQue;
    try {
        auto doc = std::make_shared<pugi::xml_document>();
        pugi::xml_parse_result leido;
        std::optional<std::string> utf8;
        if (esMultibyte(respuesta)) {
            // UTF-16 and UTF-32 replies: pugixml tells them by their first bytes.
            leido = doc->load_buffer(respuesta.data(), respuesta.size(), pugi::parse_default,
                                     pugi::encoding_auto);
        } else if ((utf8 = aUtf8(respuesta, porQue))) {
            leido = doc->load_buffer(utf8->data(), utf8->size(), pugi::parse_default,
                                     pugi::encoding_utf8);
        }
        if (porQue.empty() && (!leido || !doc->document_element())) {
            porQue = "La resposta del servei de dades d'empresa no \u00e9s un document XML (" +
                     praxa::errorXml(leido, utf8 ? std::string_view(*utf8) : std::string_view()) +
                     ").";
        }
        if (porQue.empty()) {
            UXMLDadesEmpreses::TXMLEmpresesType raiz = UXMLDadesEmpreses::GetEmpreses(*doc);
            return RespuestaEmpreses{std::move(doc), raiz};
        }
    } catch (const std::exception& e) {
        porQue = e.what();
    }
    if (motivo) {
        *motivo = porQue;
    }
    return std::nullopt;
}
