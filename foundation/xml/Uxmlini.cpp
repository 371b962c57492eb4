#include "foundation/xml/Uxmlini.h"

#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"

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
    change(readConfiguration(doc));
    writeConfiguration(doc);
}

} // namespace Uxmlini
