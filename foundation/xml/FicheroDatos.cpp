#include "foundation/xml/FicheroDatos.h"

#include "foundation/app/Principal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"

#include <algorithm>
#include <cctype>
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

TXMLSolicitudType readApplicationFile(pugi::xml_document& doc, const std::filesystem::path& file) {
    std::string bytes;
    if (praxa::principal().ArchivosCifrados()) {
        TCrypto crypto;
        bytes = crypto.LeerArchivoCifrado(file);
    } else {
        bytes = praxa::readFileBytes(file);
    }
    return TXMLSolicitudType(praxa::loadXmlRoot(doc, bytes, file.string(), "solicitud", kWhat));
}

void writeApplicationFile(const pugi::xml_document& doc, const std::filesystem::path& file) {
    const std::string plain = praxa::saveXml(doc);
    if (praxa::principal().ArchivosCifrados()) {
        TCrypto crypto;
        crypto.EscribirArchivoCifrado(file, plain);
    } else {
        praxa::writeFileAtomic(file, plain);
    }
}

std::string computeHash(TXMLSolicitudType solicitud) {
    solicitud.Get_cabecera().Set_hash("");
    return TCrypto::HashSHA256(praxa::Cp1252::encode(praxa::elementXml(solicitud.node())));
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

void modifyApplicationFile(const std::filesystem::path& file,
                           const std::function<void(TXMLSolicitudType)>& change) {
    pugi::xml_document doc;
    TXMLSolicitudType solicitud = readApplicationFile(doc, file);
    change(solicitud);
    updateHash(solicitud);
    writeApplicationFile(doc, file);
}

} // namespace FicheroDatos
