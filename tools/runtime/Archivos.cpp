// What the programs of jre/lib share: starting a tool by its class name, and the
// whole-file helpers. Nothing here uses Qt.
#include "tools/runtime/Herramientas.h"

#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>

std::string RutaAltura(const std::string& pdf) {
    return pdf + ".alt";
}

std::string LeerBytes(const std::string& ruta) {
    return praxa::readFileBytes(ruta);
}

void EscribirBytes(const std::string& ruta, const std::string& bytes) {
    // The PDF holds what the application holds: its owner's alone, as the
    // application file is, whatever the umask.
    praxa::writePrivateFileAtomic(ruta, bytes);
}

void EscribirIntermedio(const std::string& ruta, const std::string& bytes) {
    praxa::writeScratchFileAtomic(ruta, bytes);
}

void InformarFallo(const std::string& fichero, const std::string& texto) {
    try {
        EscribirBytes(fichero, praxa::Cp1252::encode(texto));
    } catch (const std::exception&) {
        std::fprintf(stderr, "%s\n", texto.c_str());
    }
}

int EjecutarHerramienta(int argc, char** argv,
                        const std::vector<HerramientaDeClase>& herramientas) {
    // The system's reasons ("No resta espai al dispositiu") in the desktop's
    // language and characters, as the program words its own; numbers keep the C
    // locale.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    for (const HerramientaDeClase& h : herramientas) {
        if (argc >= 2 && std::strcmp(argv[1], h.clase) == 0) {
            try {
                return h.herramienta(Argumentos(argv + 2, argv + argc));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
                return 1;
            }
        }
    }
    std::fprintf(stderr, "Error: Could not find or load main class %s\n", argc >= 2 ? argv[1] : "");
    return 1;
}
