#include "foundation/xml/Uxmlini.h"

#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileSizeLimit.h"
#include "foundation/text/Errors.h"

namespace Uxmlini {

namespace {
const char* const kWhat = "una configuraci\u00f3";
}

TXMLIniType GetIni(pugi::xml_document& doc) {
    return TXMLIniType(praxa::requireRoot(doc, "ini", kWhat));
}

std::filesystem::path configurationFile() {
    return praxa::AppPaths::file("conf.bd");
}

TXMLIniType readConfiguration(pugi::xml_document& doc) {
    const auto file = configurationFile();
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) {
        throw praxa::PraxaError("No hi ha el fitxer de configuraci\u00f3 \"" + file.string() +
                                "\": s'ha esborrat o no s'ha instal\u00b7lat amb el programa.");
    }
    // A configuration takes under a kilobyte.
    praxa::refuseOversized(file, 1024 * 1024, "una configuraci\u00f3");
    TCrypto crypto;
    return TXMLIniType(
        praxa::loadXmlRoot(doc, crypto.LeerTextoCifrado(file), file.string(), "ini", kWhat));
}

void writeConfiguration(const pugi::xml_document& doc) {
    TCrypto crypto;
    // It holds the proxy password: only its owner reads it.
    praxa::writePrivateFileAtomic(configurationFile(), crypto.CifrarStream(praxa::saveXml(doc)));
}

void modifyConfiguration(const std::function<void(TXMLIniType)>& change) {
    pugi::xml_document doc;
    TXMLIniType ini = readConfiguration(doc);
    const std::string before = praxa::saveXml(doc);
    change(ini);
    // Written only when something changed (the start stores the Java path every
    // time), or to make a file others may read owner-only.
    std::error_code ec;
    const auto perms = std::filesystem::status(configurationFile(), ec).permissions();
    const bool privado =
        !ec && (perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all)) ==
                   std::filesystem::perms::none;
    if (praxa::saveXml(doc) != before || !privado) {
        writeConfiguration(doc);
    }
}

} // namespace Uxmlini
