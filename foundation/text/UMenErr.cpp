/*
 * Turns a message number and a language into display text. ObtenerMensaje first checks that the
 * language's library file lies in the program folder. LeerMensajeLibreria then parses the number
 * and converts the Catalan library's Windows-1252 text to UTF-8.
 */
#include "foundation/text/UMenErr.h"

#include "foundation/app/AppPaths.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/text/UUtilidades.h"
#include "messages/Tervola.h"

#include <filesystem>
#include <system_error>

namespace UMenErr {

namespace {

bool inProgramFolder(const char* fileName) {
    std::error_code ec;
    return std::filesystem::is_regular_file(praxa::AppPaths::file(fileName), ec);
}

} // namespace

std::string ObtenerMensaje(std::string_view numero, std::string_view idioma) {
    // Even when the Spanish file exists, the lookup that follows still yields "No Definido",
    // because only "cat" is read.
    if (idioma == "es") {
        if (!inProgramFolder(kSpanishLibrary)) {
            return "No se encuentra la libreria Kestrum.dll";
        }
    } else if (idioma == "cat") {
        if (!inProgramFolder(kCatalanLibrary)) {
            return "No es troba la llibreria Tervola.dll";
        }
    } else {
        return "Idioma no definido.";
    }
    return LeerMensajeLibreria(numero, idioma);
}

std::string LeerMensajeLibreria(std::string_view numero, std::string_view idioma) {
    if (idioma != "cat") {
        return "No Definido";
    }
    // A text that is not a whole number, such as "20a", gives an empty text.
    const auto number = praxa::readWholeNumber(numero);
    if (!number) {
        return {};
    }
    // The library's text is Windows-1252 and only valid until the next call: copy now.
    return praxa::Cp1252::decode(devuelvevalor_cat(*number));
}

} // namespace UMenErr
