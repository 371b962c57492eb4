#include "foundation/xml/FicheroDatos.h"

#include "foundation/app/Principal.h"
#include "foundation/cipher/DCPsha256.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileSizeLimit.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <mutex>
#include <optional>

namespace FicheroDatos {

namespace {
const char* const kWhat = "una sol\u00b7licitud";
}

TXMLSolicitudType GetSolicitud(pugi::xml_document& doc) {
    return TXMLSolicitudType(praxa::requireRoot(doc, "solicitud", kWhat));
}

TXMLSolicitudType newDocument(pugi::xml_document& doc) {
    praxa::newXmlDocument(doc, "solicitud");
    return GetSolicitud(doc);
}

void createApplicationFile(const std::filesystem::path& file) {
    createApplicationFile(file, praxa::principal());
}

void createApplicationFile(const std::filesystem::path& file, const praxa::IPrincipal& principal) {
    pugi::xml_document doc;
    TXMLCabeceraType cabecera = newDocument(doc).Get_cabecera();
    cabecera.Set_versionform(principal.ObtenerAplicacion().toStdString());
    cabecera.Set_versionproy(principal.ObtenerFechaVersion().toStdString());
    cabecera.Set_version(principal.ObtenerVersion().toStdString());
    cabecera.Set_hash("");
    cabecera.Set_estado("");
    cabecera.Set_codigoMELVA("");
    writeApplicationFile(doc, file);
}

namespace {

// Deciphered bytes that begin like an XML text (after a byte-order mark and
// blanks). With another key, or from a damaged file, they are noise.
bool pareceXml(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    const auto first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || bytes[first] != '<') {
        return false;
    }
    // Noise begins with '<' once in about 250 files, but then soon holds a
    // control character, which no text of ours has.
    const std::string_view start = bytes.substr(first, 64);
    return std::none_of(start.begin(), start.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F;
    });
}

// Refuses, before anything is read, a file larger than any application.
void comprobarMida(std::uintmax_t mida, const std::string& inicio) {
    if (mida > kMidaMaximaSolicitud) {
        throw ErrorLectura(ErrorLectura::Motivo::Mida,
                           inicio + "no \u00e9s una sol\u00b7licitud: ocupa " +
                               praxa::megabytes(mida) +
                               " MB, i cap sol\u00b7licitud no n'ocupa m\u00e9s de " +
                               praxa::megabytes(kMidaMaximaSolicitud) + ".");
    }
}

} // namespace

TXMLSolicitudType readApplicationFile(pugi::xml_document& doc, const std::filesystem::path& file) {
    using M = ErrorLectura::Motivo;
    const std::string nombre = "\"" + file.filename().string() + "\"";
    const std::string inicio = "No s'ha pogut obrir el fitxer " + nombre + ": ";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        const std::uintmax_t mida = std::filesystem::file_size(file, ec);
        if (!ec) {
            comprobarMida(mida, inicio);
        }
    }
    std::string bytes;
    try {
        bytes = praxa::readFileBytes(file);
    } catch (const praxa::ReadRefused& e) {
        // There, but nothing to read (a pipe, a device, a folder): say what it is.
        throw ErrorLectura(M::NoFitxer, inicio + e.cause());
    } catch (const std::exception& e) {
        throw ErrorLectura(M::Lectura, e.what());
    }
    comprobarMida(bytes.size(), inicio); // grown since it was looked at
    const bool cifrado = praxa::principal().ArchivosCifrados();
    bool corto = false;
    if (cifrado) {
        try {
            TCrypto crypto;
            crypto.DescifrarEnSitio(bytes); // no second copy of a large file
        } catch (const std::exception&) {
            // Too short to hold even the salt and the vector (24 bytes).
            corto = bytes.size() < 24;
            bytes.clear();
        }
    }
    try {
        praxa::loadXml(doc, bytes, file.string());
    } catch (const std::exception&) {
        if (corto) {
            throw ErrorLectura(M::Desxifrat,
                               inicio + "no s'ha pogut desxifrar: \u00e9s massa curt per ser un "
                                        "fitxer xifrat. El fitxer est\u00e0 malm\u00e8s o no "
                                        "l'ha desat aquest programa.");
        }
        if (cifrado && !pareceXml(bytes)) {
            // The conf.bd and the lists say it the same way: the pass phrase is the
            // first thing to check when every file of a folder reads as noise.
            throw ErrorLectura(M::Desxifrat,
                               inicio + "no s'ha pogut desxifrar amb la frase de pas de "
                                        "praxa.ini: s'ha xifrat amb una altra frase de pas, "
                                        "est\u00e0 malm\u00e8s o no l'ha desat aquest programa.");
        }
        throw ErrorLectura(M::XML, inicio +
                                       "el seu contingut no \u00e9s un document XML v\u00e0lid. "
                                       "El fitxer est\u00e0 malm\u00e8s o incomplet.");
    }
    const std::string arrel = std::string(doc.document_element().name()).substr(0, 60);
    if (arrel != "solicitud") {
        throw ErrorLectura(M::Arrel, inicio +
                                         "no \u00e9s una sol\u00b7licitud (l'element arrel "
                                         "\u00e9s \"" +
                                         arrel + "\").");
    }
    return GetSolicitud(doc);
}

SolicitudOcupada::SolicitudOcupada(const std::string& name)
    : praxa::PraxaError("La sol\u00b7licitud \"" + name +
                        "\" ja est\u00e0 oberta en un altre programa. Una sol\u00b7licitud "
                        "nom\u00e9s es pot obrir en un programa alhora: tanqui-la en aquell "
                        "programa per obrir-la aqu\u00ed.") {}

namespace {

// The files this program wrote last, to tell its own writes from another
// program's.
std::mutex gWrittenMutex;
std::deque<praxa::FileStamp> gWritten;
constexpr std::size_t kWrittenKept = 256;

} // namespace

void storedBytesInPieces(const pugi::xml_document& doc, const praxa::WritePiece& write) {
    // Serialised, enciphered and written in pieces: a save holds no copy of the
    // whole file, so it costs the same per row however many rows the grids have.
    const auto xml = [&doc](const praxa::WritePiece& w) { praxa::saveXmlInPieces(doc, w); };
    if (praxa::principal().ArchivosCifrados()) {
        TCrypto crypto;
        crypto.CifrarPorPartes(xml, write);
    } else {
        xml(write);
    }
}

void writeApplicationFile(const pugi::xml_document& doc, const std::filesystem::path& file) {
    praxa::writePrivateFileAtomicInPieces(
        file, [&doc](const praxa::WritePiece& write) { storedBytesInPieces(doc, write); });
    if (const std::optional<praxa::FileStamp> stamp = praxa::fileStamp(file)) {
        const std::lock_guard<std::mutex> guard(gWrittenMutex);
        gWritten.push_back(*stamp);
        if (gWritten.size() > kWrittenKept) {
            gWritten.pop_front();
        }
    }
}

bool writtenHere(const std::filesystem::path& file) {
    const std::optional<praxa::FileStamp> stamp = praxa::fileStamp(file);
    if (!stamp) {
        return false;
    }
    const std::lock_guard<std::mutex> guard(gWrittenMutex);
    return std::any_of(gWritten.begin(), gWritten.end(),
                       [&](const praxa::FileStamp& s) { return s.sameContents(*stamp); });
}

namespace {

// SHA-256 of an element's XML text in Windows-1252, fed as pugixml writes it:
// the same digest as hashing Cp1252::encode(elementXml(node)), without holding
// the whole text (twice) in memory.
class HashWriter : public pugi::xml_writer {
public:
    HashWriter() { sha_.Init(); }

    void write(const void* data, size_t size) override {
        pending_.append(static_cast<const char*>(data), size);
        if (pending_.size() < kChunk) {
            return;
        }
        // Cut just after an ASCII byte: no UTF-8 sequence spans it, so the text
        // converts the same in pieces as in one.
        const auto last = std::find_if(pending_.rbegin(), pending_.rend(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (last == pending_.rend()) {
            return;
        }
        const auto cut = static_cast<size_t>(pending_.rend() - last);
        feed(std::string_view(pending_).substr(0, cut));
        pending_.erase(0, cut);
    }

    std::string hex() {
        feed(pending_);
        unsigned char digest[32];
        sha_.Final(digest);
        return DigestToHex(digest, sizeof digest, true);
    }

private:
    static constexpr size_t kChunk = 64 * 1024;

    void feed(std::string_view utf8) {
        const std::string bytes = praxa::Cp1252::encode(utf8);
        sha_.Update(bytes.data(), bytes.size());
    }

    TDCP_sha256 sha_;
    std::string pending_;
};

} // namespace

std::string computeHash(TXMLSolicitudType solicitud) {
    solicitud.Get_cabecera().Set_hash("");
    HashWriter writer;
    solicitud.node().print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.hex();
}

std::string updateHash(TXMLSolicitudType solicitud) {
    std::string value;
    try {
        value = computeHash(solicitud);
    } catch (const std::exception&) {
        value.clear(); // an unusable hash is written empty
    }
    solicitud.Get_cabecera().Set_hash(value);
    return value;
}

namespace {

bool nombreCodificacion(std::string_view nombre) {
    std::string n(nombre);
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n == "utf-8" || n == "windows-1252" || n == "cp1252" || n == "iso-8859-1" ||
           n == "latin1" || n == "iso-8859-15";
}

// The declaration as this program writes it (or as files from other systems
// bring it): version 1.0, an encoding the reader knows, perhaps standalone.
bool declaracionValida(pugi::xml_node decl) {
    bool version = false;
    for (const pugi::xml_attribute a : decl.attributes()) {
        const std::string_view nombre = a.name();
        const std::string_view valor = a.value();
        if (nombre == "version" && valor == "1.0") {
            version = true;
        } else if (!(nombre == "encoding" && nombreCodificacion(valor)) &&
                   !(nombre == "standalone" && (valor == "yes" || valor == "no"))) {
            return false;
        }
    }
    return version;
}

} // namespace

std::string danyIntegritat(pugi::xml_document& doc) {
    const pugi::xml_node root = doc.child("solicitud");
    pugi::xml_node hash = root.child("cabecera").child("hash");
    const std::string guardado = hash.child_value();
    if (guardado.empty()) {
        return {}; // never saved with its hash: nothing to compare
    }
    const pugi::xml_node decl = doc.first_child();
    if (decl.type() != pugi::node_declaration || !declaracionValida(decl)) {
        return "la declaraci\u00f3 XML del principi del fitxer no \u00e9s la que hi escriu "
               "aquest programa";
    }
    // The hash of the root as it stands, with `hash` empty as when it was made;
    // then the stored value goes back, so the document is as it was read.
    std::string actual;
    try {
        actual = computeHash(TXMLSolicitudType(root));
    } catch (const std::exception&) {
        actual.clear();
    }
    hash.append_child(pugi::node_pcdata).set_value(guardado.c_str());
    if (actual != guardado) {
        return "el seu contingut no coincideix amb el hash de la cap\u00e7alera, que hi va "
               "escriure l'\u00faltima desada";
    }
    return {};
}

std::string valorVisible(std::string_view valor, int* substituits) {
    std::string out;
    out.reserve(valor.size());
    int n = 0;
    for (std::size_t i = 0; i < valor.size(); ++i) {
        const auto c = static_cast<unsigned char>(valor[i]);
        const bool c0 = (c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F;
        // U+0080 to U+009F, the C1 controls, in UTF-8.
        const bool c1 = c == 0xC2 && i + 1 < valor.size() &&
                        static_cast<unsigned char>(valor[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(valor[i + 1]) <= 0x9F;
        if (c0 || c1) {
            out += '?';
            ++n;
            i += c1 ? 1 : 0;
        } else {
            out += valor[i];
        }
    }
    if (substituits) {
        *substituits = n;
    }
    return out;
}

namespace {

std::string extension() {
    return praxa::principal().ObtenerExtension().toStdString();
}

bool endsWithNoCase(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

bool isApplicationFileName(const std::string& fileName) {
    const std::string ext = extension();
    return fileName.size() > ext.size() && endsWithNoCase(fileName, ext);
}

std::filesystem::path applicationFile(const std::filesystem::path& folder,
                                      const std::string& name) {
    const std::string ext = extension();
    const std::filesystem::path exact = folder / (name + ext);
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) {
        return exact;
    }
    std::optional<std::string> found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() == name.size() + ext.size() && file.compare(0, name.size(), name) == 0 &&
            isApplicationFileName(file) && (!found || file < *found)) {
            found = file;
        }
    }
    return found ? folder / *found : exact;
}

std::filesystem::path applicationLockFile(const std::filesystem::path& folder,
                                          const std::string& name) {
    // Hidden and not ending in the extension: no list or search of applications
    // ever takes it for one.
    return folder / ("." + name + ".lock");
}

void modifyApplicationFile(const std::filesystem::path& file,
                           const std::function<void(TXMLSolicitudType)>& change) {
    pugi::xml_document doc;
    TXMLSolicitudType solicitud = readApplicationFile(doc, file);
    change(solicitud);
    updateHash(solicitud);
    writeApplicationFile(doc, file);
}

} // namespace FicheroDatos
