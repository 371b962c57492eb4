// User texts of the checker's address tests: a failure code (an HTTP status or a
// Winsock/WinINet error number) or a reply word, in Catalan or Spanish ("es").
#pragma once

#include <string>

// codigo: the request's failure code; texto: the reply text; idioma: "es" gives
// Spanish, anything else Catalan. Both empty give the empty text. UTF-8.
std::string TextoError(const std::string& codigo, const std::string& texto,
                       const std::string& idioma);
