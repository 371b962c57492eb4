#include "Uxmlini.h"

#include "AppPaths.h"
#include "Errors.h"
#include "UTCrypto.h"

namespace Uxmlini {

TXMLIniType GetIni(pugi::xml_document& doc) {
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "ini") {
        throw praxa::PraxaError("El document no és una configuració: l'element arrel és \"" +
                                std::string(root.name()) + "\" i no \"ini\".");
    }
    return TXMLIniType(root);
}

std::filesystem::path configurationFile() {
    return praxa::AppPaths::file("conf.bd");
}

TXMLIniType readConfiguration(pugi::xml_document& doc) {
    const auto file = configurationFile();
    TCrypto crypto;
    praxa::loadXml(doc, crypto.LeerArchivoCifrado(file), file.string());
    try {
        return GetIni(doc);
    } catch (const praxa::PraxaError& e) {
        throw praxa::PraxaError("\"" + file.string() + "\": " + e.what());
    }
}

void writeConfiguration(const pugi::xml_document& doc) {
    TCrypto crypto;
    crypto.EscribirArchivoCifrado(configurationFile(), praxa::saveXml(doc));
}

void modifyConfiguration(const std::function<void(TXMLIniType)>& change) {
    pugi::xml_document doc;
    change(readConfiguration(doc));
    writeConfiguration(doc);
}

} // namespace Uxmlini
