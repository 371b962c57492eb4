// The program folder's java: skips the -D/-X options and the class path, takes
// the class name and runs the matching tool with the remaining arguments.
#include "tools/runtime/Herramientas.h"

#include "foundation/system/FileIO.h"

#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>

std::string RutaAltura(const std::string& pdf) {
    return pdf + ".alt";
}

std::string LeerBytes(const std::string& ruta) {
    return praxa::readFileBytes(ruta);
}

// Atomic, as every write of the program: a tool that fails half-way leaves no
// half-written PDF for the next step to take.
bool EscribirBytes(const std::string& ruta, const std::string& bytes) {
    try {
        praxa::writeFileAtomic(ruta, bytes);
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return false;
    }
}

int main(int argc, char** argv) {
    std::string clase;
    Argumentos resto;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!clase.empty()) {
            resto.push_back(a);
        } else if (a == "-cp" || a == "-classpath") {
            ++i;
        } else if (a.rfind("-", 0) != 0) {
            clase = a;
        }
    }
    static const std::map<std::string, int (*)(const Argumentos&)> herramientas = {
        {"Vessor", Conversor},
        {"zandor/conversores/paginacionpdf/PdfMerge", UnirPaginas},
        {"zandor/conversores/paginacionpdf/PostProcesoCabsPies", CabecerasPies},
        {"com/dervan/plaskel/Main", AdjuntarInforme}};
    auto it = herramientas.find(clase);
    if (it == herramientas.end()) {
        std::fprintf(stderr, "Error: Could not find or load main class %s\n", clase.c_str());
        return 1;
    }
    // The tools draw text without showing windows.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    // Qt has just set the C locale from the desktop's language; qpdf reads the
    // real numbers of a PDF (page boxes, matrices) with atof, which would stop at
    // the '.' under a comma-decimal locale and misplace every header and footer.
    std::setlocale(LC_NUMERIC, "C");
    try {
        return it->second(resto);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
