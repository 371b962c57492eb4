// Readers of XML nodes used by the output package's reader: the text of a node
// that holds only text, and the XML of a node without its own tags. Texts are
// UTF-8 as pugixml holds them.
#pragma once

#include <pugixml.hpp>
#include <string>

namespace UUtilMSXML {

// The text of the first child when it is a text node; else (also for no node) "".
std::string TextoNodo(const pugi::xml_node& nodo);

// The node's XML as written without formatting. Without `conEtiquetas`, what
// stands between "<name>" and its final "</name>": a start tag with attributes is
// not removed, and an empty element gives "".
std::string XMLNodo(const pugi::xml_node& nodo, bool conEtiquetas);

} // namespace UUtilMSXML
