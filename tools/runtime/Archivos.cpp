// What the programs of jre/lib share: starting a tool by its class name, and the
// whole-file helpers. Nothing here uses Qt.
#include "tools/runtime/Herramientas.h"

#include "foundation/system/FileIO.h"

#include <cstdio>
#include <cstring>
#include <exception>

std::string RutaAltura(const std::string& pdf) {
    return pdf + ".alt";
}

std::string LeerBytes(const std::string& ruta) {
    return praxa::readFileBytes(ruta);
}

namespace {

// A write whose failure is told on stderr and answered with false.
template <class Escritura> bool escribir(Escritura escritura) {
    try {
        escritura();
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

} // namespace

bool EscribirBytes(const std::string& ruta, const std::string& bytes) {
    return escribir([&] { praxa::writeFileAtomic(ruta, bytes); });
}

bool EscribirIntermedio(const std::string& ruta, const std::string& bytes) {
    return escribir([&] { praxa::writeScratchFileAtomic(ruta, bytes); });
}

int EjecutarHerramienta(int argc, char** argv,
                        const std::vector<HerramientaDeClase>& herramientas) {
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
