// The submission document of one application, built from the controls of the
// open application form by their component names. Two callers use it: the
// sender attaches the text to the package it posts, and the form output puts it
// into the first page of a final (non-draft) package.
#pragma once

#include <pugixml.hpp>
#include <string>

class TFVDRKCoop;

// Builds the document from the form of the active application window
// (praxa::IPrincipal::SolicitudActiva) and returns its XML text: UTF-8 bytes
// beginning with the declaration that names UTF-8. The same bytes replace the
// file "xml_envio.xml" of the program folder, written last and atomically, so a
// failure (no application form active, a file that cannot be written) raises
// praxa::PraxaError and leaves the previous file as it was.
std::string GenerarXML();
// The same from a given form.
std::string GenerarXML(const TFVDRKCoop& Formulario);

// Every leaf that was written with an empty text becomes "-": applies
// RellenarNodoVacio to each node of the tree that has children, depth first.
void RellenarVacios(pugi::xml_node Nodo);
// An element whose only child is an empty text node gets the text "-".
void RellenarNodoVacio(pugi::xml_node Nodo);
