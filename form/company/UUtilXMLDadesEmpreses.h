// Turns the body of a company lookup reply into the company-data document.
#pragma once

#include "form/company/UXMLDadesEmpreses.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A parsed reply: the root, with the document that holds it (the root's handles
// stay valid as long as a copy of this lives).
struct RespuestaEmpreses {
    std::shared_ptr<pugi::xml_document> Documento;
    UXMLDadesEmpreses::TXMLEmpresesType Raiz;
};

// The reply's document, its encoding taken from the bytes themselves (byte-order
// mark or XML declaration). Nothing for a reply that is not XML, whose root is not
// `empreses`, or whose declared encoding is unknown or does not fit its bytes;
// then `motivo`, when given, says which. Never raises and shows nothing.
std::optional<RespuestaEmpreses> LeerEmpreses(std::string_view respuesta,
                                              std::string* motivo = nullptr);
