// New, load and save of the exchange document with the PDF converter. None of
// them raises: a failure gives no document (null handle) or false.
#pragma once

#include "output/print/UxmlComApp.h"

#include <memory>
#include <string>

using PDocumentoComApp = std::unique_ptr<pugi::xml_document>;

// A document of the declaration and an empty comApp element.
UxmlComApp::TXMLComAppType NuevoComApp(PDocumentoComApp& Documento);
// The bound root of the file (deciphered first when `Cifrado`).
UxmlComApp::TXMLComAppType CargarComApp(const std::string& Fichero, bool Cifrado, bool Relleno,
                                        PDocumentoComApp& Documento);
// Writes the element's document as UTF-8 (enciphered when `Cifrado`). The tree
// passes through Windows-1252 text first, so characters outside it are lost.
bool GuardarComApp(UxmlComApp::TXMLComAppType Raiz, const std::string& Fichero, bool Cifrado,
                   bool Relleno);
