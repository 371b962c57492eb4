// Message lookup: a message number ("2005") and a language in, the text to show
// out (UTF-8). Catalan texts come from the message library libTervola.so, which
// the program links at load time and which must lie in the program folder.
#pragma once

#include <string>
#include <string_view>

namespace UMenErr {

// The message library's file in the program folder, and the Spanish one that was
// never shipped (its absence is reported as it always has been).
inline constexpr const char* kCatalanLibrary = "libTervola.so";
inline constexpr const char* kSpanishLibrary = "libKestrum.so";

// "es": "No se encuentra la libreria Kestrum.dll" when its library is missing;
// "cat": "No es troba la llibreria Tervola.dll" when the message library is missing
// from the program folder; any other language "Idioma no definido."; otherwise the
// library's text (LeerMensajeLibreria).
std::string ObtenerMensaje(std::string_view numero, std::string_view idioma);

// For "cat" the library's text of the number (empty for a number without a text or
// a text that is not a number); for any other language "No Definido".
std::string LeerMensajeLibreria(std::string_view numero, std::string_view idioma);

} // namespace UMenErr
