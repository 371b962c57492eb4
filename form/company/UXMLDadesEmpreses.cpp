/*
 * Checks that the loaded document's root is empreses and wraps it as the company list.
 */
#include "form/company/UXMLDadesEmpreses.h"

namespace UXMLDadesEmpreses {

TXMLEmpresesType GetEmpreses(pugi::xml_document& doc) {
    return TXMLEmpresesType(praxa::requireRoot(doc, "empreses", "una llista d'empreses"));
}

} // namespace UXMLDadesEmpreses
