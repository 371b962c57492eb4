/*
 * Creates, reads and writes the comApp exchange document held as a pugixml tree. Loading reads the
 * file's bytes, deciphers them through TCrypto when asked (the padded form can fail and then
 * yields nothing), rejects any content after the root element, then parses it and binds the root.
 * Saving runs the same steps the other way round. The caller's PDocumentoComApp owns the tree, and
 * a returned root handle is usable only while that pointer still holds it. Exceptions are logged,
 * and like the other failures they end in a null root or false.
 */
#include "output/print/UUtilXMLComApp.h"

#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"

#include <fstream>

namespace {
// Put in front of the text on every new or saved document, so a saved file always declares UTF-8
// whatever declaration the tree had.
const char* const kDeclaracion = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Nothing but blanks, comments and processing instructions may follow the root
// element: bytes after it (the padding of a padded file read as an unpadded one,
// a second document) mean the file is not the one that was saved.
bool nadaTrasLaRaiz(const std::string& bytes) {
    // A NUL byte rejects the bytes before any parsing, so zero padding never reaches the fragment
    // parse.
    if (bytes.find('\0') != std::string::npos) {
        return false;
    }
    pugi::xml_document fragmento;
    // parse_fragment accepts several top-level nodes, so trailing content turns up as extra
    // children instead of a parse error.
    if (!fragmento.load_buffer(bytes.data(), bytes.size(),
                               pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8)) {
        return false;
    }
    bool raiz = false;
    // The default flags drop blank text, so only real text reaches the pcdata test. Trace:
    // "<a/><!--x-->" passes; "<a/><b/>" fails at the second element; "<a/>x" fails on the text.
    // Bytes with no element at all pass here and end as a null root later.
    for (pugi::xml_node n : fragmento.children()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata ||
            (n.type() == pugi::node_element && raiz)) {
            return false;
        }
        raiz = raiz || n.type() == pugi::node_element;
    }
    return true;
}
} // namespace

UxmlComApp::TXMLComAppType NuevoComApp(PDocumentoComApp& Documento) {
    try {
        auto doc = std::make_unique<pugi::xml_document>();
        const std::string texto = std::string(kDeclaracion) + "\r\n<comApp>\r\n</comApp>\r\n";
        if (!doc->load_buffer(texto.data(), texto.size(),
                              pugi::parse_default | pugi::parse_declaration)) {
            Documento.reset();
            return UxmlComApp::TXMLComAppType();
        }
        Documento = std::move(doc);
        return UxmlComApp::GetComApp(*Documento);
    } catch (...) {
        praxa::logSwallowed("NuevoComApp");
        Documento.reset();
        return UxmlComApp::TXMLComAppType();
    }
}

UxmlComApp::TXMLComAppType CargarComApp(const std::string& Fichero, bool Cifrado, bool Relleno,
                                        PDocumentoComApp& Documento) {
    // Cleared first, so every early return leaves the caller with no document.
    Documento.reset();
    try {
        std::string bytes = praxa::readFileBytes(Fichero);
        if (Cifrado) {
            TCrypto crypto;
            if (Relleno) {
                auto plano = crypto.DescifrarStreamRelleno(bytes);
                if (!plano) {
                    return UxmlComApp::TXMLComAppType();
                }
                bytes = *plano;
            } else {
                bytes = crypto.DescifrarStream(bytes);
            }
        }
        if (!nadaTrasLaRaiz(bytes)) {
            return UxmlComApp::TXMLComAppType();
        }
        auto doc = std::make_unique<pugi::xml_document>();
        praxa::loadXml(*doc, bytes, Fichero);
        UxmlComApp::TXMLComAppType raiz = UxmlComApp::GetComApp(*doc);
        // A root that is not comApp gives a null handle, and the local document is destroyed with
        // it.
        if (!raiz.node()) {
            return raiz;
        }
        Documento = std::move(doc);
        return raiz;
    } catch (...) {
        praxa::logSwallowed("CargarComApp");
        return UxmlComApp::TXMLComAppType();
    }
}

bool GuardarComApp(UxmlComApp::TXMLComAppType Raiz, const std::string& Fichero, bool Cifrado,
                   bool Relleno) {
    try {
        if (!Raiz.node()) {
            return false;
        }
        // Only the element is serialized, so the document's own declaration is dropped and
        // kDeclaracion takes its place when the text is parsed again below.
        const std::string utf8 =
            praxa::Cp1252::decode(praxa::Cp1252::encode(praxa::elementXml(Raiz.node())));
        pugi::xml_document doc;
        const std::string texto = std::string(kDeclaracion) + utf8;
        if (!doc.load_buffer(texto.data(), texto.size(),
                             pugi::parse_default | pugi::parse_declaration)) {
            return false;
        }
        std::string buffer = praxa::saveXml(doc);
        if (Cifrado) {
            TCrypto crypto;
            if (Relleno) {
                auto cifrado = crypto.CifrarStreamRelleno(buffer);
                if (!cifrado) {
                    return false;
                }
                buffer = *cifrado;
            } else {
                buffer = crypto.CifrarStream(buffer);
            }
        }
        // The file is truncated on opening. Success is the stream state after the flush, so a
        // failed open or write returns false.
        std::ofstream f(Fichero, std::ios::binary | std::ios::trunc);
        f.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        return static_cast<bool>(f.flush());
    } catch (...) {
        praxa::logSwallowed("GuardarComApp");
        return false;
    }
}
