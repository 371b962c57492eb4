// The program folder's java: skips the -D/-X options and the class path, takes
// the class name and runs the program of jre/lib that holds the tool, with the
// class name and the remaining arguments. Every start of a tool pays for the
// libraries of its program, so this one loads none: the page merger's program
// loads qpdf alone, only the drawing tools load Qt.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Herramienta {
    const char* clase;
    const char* programa; // in jre/lib
};

constexpr Herramienta kHerramientas[] = {
    {"Vessor", "drawing-tools"},
    {"zandor/conversores/paginacionpdf/PdfMerge", "pdf-tools"},
    {"zandor/conversores/paginacionpdf/PostProcesoCabsPies", "pdf-tools"},
    {"com/dervan/plaskel/Main", "drawing-tools"},
};

// jre/lib beside the folder of this program (jre/bin), whatever path started it.
std::string carpetaLib() {
    char ruta[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", ruta, sizeof ruta - 1);
    if (n <= 0) {
        return {};
    }
    std::string exe(ruta, static_cast<std::size_t>(n));
    exe.resize(exe.rfind('/')); // jre/bin
    exe.resize(exe.rfind('/')); // jre
    return exe + "/lib/";
}

} // namespace

int main(int argc, char** argv) {
    int i = 1;
    const char* clase = nullptr;
    for (; i < argc && clase == nullptr; ++i) {
        if (std::strcmp(argv[i], "-cp") == 0 || std::strcmp(argv[i], "-classpath") == 0) {
            ++i;
        } else if (argv[i][0] != '-') {
            clase = argv[i];
        }
    }
    const Herramienta* herramienta = nullptr;
    for (const Herramienta& h : kHerramientas) {
        if (clase != nullptr && std::strcmp(h.clase, clase) == 0) {
            herramienta = &h;
        }
    }
    if (herramienta == nullptr) {
        std::fprintf(stderr, "Error: Could not find or load main class %s\n",
                     clase != nullptr ? clase : "");
        return 1;
    }
    const std::string programa = carpetaLib() + herramienta->programa;
    std::vector<char*> args{const_cast<char*>(programa.c_str()), const_cast<char*>(clase)};
    args.insert(args.end(), argv + i, argv + argc);
    args.push_back(nullptr);
    ::execv(programa.c_str(), args.data());
    std::fprintf(stderr, "Error: %s: %s\n", programa.c_str(), std::strerror(errno));
    return 1;
}
