#include "foundation/xml/UUtilMSXML.h"

#include <sstream>

namespace UUtilMSXML {

std::string TextoNodo(const pugi::xml_node& nodo) {
    const pugi::xml_node first = nodo.first_child();
    if (!first || first.type() != pugi::node_pcdata) {
        return {};
    }
    return first.value();
}

std::string XMLNodo(const pugi::xml_node& nodo, bool conEtiquetas) {
    if (!nodo) {
        return {};
    }
    std::ostringstream stream;
    nodo.print(stream, "", pugi::format_raw, pugi::encoding_utf8);
    std::string xml = stream.str();
    if (conEtiquetas) {
        return xml;
    }
    const std::string name = nodo.name();
    const std::string startTag = "<" + name + ">";
    const std::string endTag = "</" + name + ">";
    if (const auto start = xml.find(startTag); start != std::string::npos) {
        xml.erase(start, startTag.size());
    }
    // The end tag is looked for near the end only, so an inner element of the same
    // name cannot end the text early.
    const auto from =
        static_cast<long long>(xml.size()) - static_cast<long long>(endTag.size()) - 6;
    const auto end = xml.find(endTag, from > 0 ? static_cast<std::size_t>(from) : 0);
    if (end == std::string::npos) {
        return {};
    }
    return xml.substr(0, end);
}

} // namespace UUtilMSXML
