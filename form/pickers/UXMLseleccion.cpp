/*
 * Opens selection-list documents: LoadForm reads a file's bytes and passes them, with the path as
 * the source name, to GetForm, which parses them into doc and checks that the root is form.
 */
#include "form/pickers/UXMLseleccion.h"

#include "foundation/system/FileIO.h"

namespace UXMLseleccion {

TXMLFormType GetForm(pugi::xml_document& doc, std::string_view bytes, const std::string& source) {
    return TXMLFormType(
        praxa::loadXmlRoot(doc, bytes, source, "form", "una llista de selecci\u00f3"));
}

TXMLFormType LoadForm(pugi::xml_document& doc, const std::filesystem::path& file) {
    return GetForm(doc, praxa::readFileBytes(file), file.string());
}

} // namespace UXMLseleccion
