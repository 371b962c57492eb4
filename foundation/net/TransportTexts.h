// The user texts of the numbers the transport gives its failures (the Winsock and
// WinINet numbers of UThttpRTC): one table that the program's connection window
// and the checker both read, so that a failure reads the same in both programs.
#pragma once

#include <string>

namespace praxa {

// Which program reads the text: the main program's connection window keeps the
// wording of its own table where that words a cause otherwise (11001).
enum class LectorFallo { Programa, Comprovador };

// The text of a failure number, in Catalan, or in Spanish when `idioma` is
// exactly "es"; empty when the number is none the transport gives.
std::string textoFalloTransporte(const std::string& codigo, const std::string& idioma,
                                 LectorFallo lector);

} // namespace praxa
