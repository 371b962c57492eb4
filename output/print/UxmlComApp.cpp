/*
 * Out-of-line parts of the comApp binding: setting format without a duplicate attribute, and
 * binding the root only when it is named comApp.
 */
#include "output/print/UxmlComApp.h"

namespace UxmlComApp {

void TXMLInContentType::Set_format(const std::string& v) const {
    pugi::xml_attribute a = node_.attribute("format");
    if (!a) {
        a = node_.append_attribute("format");
    }
    a.set_value(v.c_str());
}

TXMLComAppType GetComApp(pugi::xml_document& Documento) {
    pugi::xml_node raiz = Documento.document_element();
    return TXMLComAppType(std::string(raiz.name()) == "comApp" ? raiz : pugi::xml_node());
}

} // namespace UxmlComApp
