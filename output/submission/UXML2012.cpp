/*
 * Supplies the out-of-line parts of the submission binding. It holds the table of indicator tags
 * that backs numbered indicator access, the leaf writer that every generated setter calls, and the
 * lookup of the dades root.
 */
#include "output/submission/UXML2012.h"

#include "foundation/text/Errors.h"

#include <string>

namespace UXML2012 {

const char* const kCodigosIndicador[kNumCodigosIndicador] = {
    "CO01",    "CO02",    "CO06",    "CO26",    "E021H",     "E021D",     "E021",
    "F002",    "RIS3-01", "RIS3-03", "RIS3-05", "RIS3-05_1", "RIS3-05_2", "RIS3-06",
    "RIS3-07", "RIS3-08", "RIS3-10", "RIS3-12", "RIS3-14",   "RIS3-16",   "RIS3-18",
    "RIS3-20", "RIS3-22", "RIS3-24", "RIS3-26", "RIS3-28",   "RIS3-30",   "RIS3-32",
    "RIS3-34", "RIS3-36", "RIS3-38", "RIS3-40", "RIS3-42"};

namespace {

const char* codigo(int k) {
    if (k < 1 || k > kNumCodigosIndicador) {
        // Maps the 1-based number to its tag: 1 gives "CO01", 9 gives "RIS3-01" and 33 gives
        // "RIS3-42"; 0 or 34 raise PraxaError naming the number.
        throw praxa::PraxaError("List index out of bounds (" + std::to_string(k) + ")");
    }
    return kCodigosIndicador[k - 1];
}

} // namespace

void TXMLNodo::setLeaf(const char* name, std::string_view value) const {
    pugi::xml_node leaf = child(name);
    // Every child is removed first, so a leaf written twice ends with only the second value.
    while (leaf.first_child()) {
        leaf.remove_child(leaf.first_child());
    }
    // Copied into a std::string because a string_view need not end in a null character, which
    // set_value reads up to.
    leaf.append_child(pugi::node_pcdata).set_value(std::string(value).c_str());
}

std::string TXMLAnysType::Get_indicador(int k) const {
    return text(codigo(k));
}

void TXMLAnysType::Set_indicador(int k, std::string_view v) const {
    setLeaf(codigo(k), v);
}

TXMLDadesType GetDades(pugi::xml_document& doc) {
    return TXMLDadesType(praxa::requireRoot(doc, "dades", "un document d'enviament"));
}

} // namespace UXML2012
