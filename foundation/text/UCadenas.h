// Small text operations: list lines, separators, amount texts and XML escaping.
// Texts are UTF-8; every character these functions look for is ASCII, so they
// walk bytes except where a whole character is compared.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace UCadenas {

// Before the first tab, between the first and the second tab, the rest (further
// tabs stay in the third field). A line without tabs is all third field.
std::array<std::string, 3> SepararTresCampos(std::string_view linea);

// The text without its '.' characters.
std::string QuitarPuntos(std::string_view texto);

// The text without blank , - . / : ; \ _
std::string QuitarSeparadores(std::string_view texto);

// Every occurrence of the character `buscar` replaced by `reemplazo`. `buscar` must be
// exactly one character (one UTF-8 sequence); a longer or empty text never matches.
std::string ReemplazarCaracter(std::string_view texto, std::string_view buscar,
                               std::string_view reemplazo);

// The part before the first ',' when the part after it is exactly "00"; a text
// without ',' that is "00" gives an empty text; anything else is returned unchanged.
std::string QuitarDecimalesCero(std::string_view texto);

// QuitarPuntos then QuitarDecimalesCero: "1.234,00" gives "1234".
std::string LimpiarNumero(std::string_view texto);

// " & ' < > as &quot; &amp; &apos; &lt; &gt;; nothing else changes.
std::string EscaparXML(std::string_view texto);

} // namespace UCadenas
