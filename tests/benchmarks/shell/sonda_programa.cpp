// The program's own start (its main(), compiled in here under another name, and
// linked as the program is), ending when the application manager first paints.
// Argument: the program folder to run over (the start writes to it).
#include "foundation/app/AppPaths.h"
#include "tests/benchmarks/shell/SalirAlPintar.h"

#define main praxaMain
#include "shell/main.cpp"
#undef main

namespace {
void instalarSalida() {
    qApp->installEventFilter(new praxa::bench::SalirAlPintar(QStringLiteral("UPanel")));
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    praxa::AppPaths::setProgramDir(argv[1]);
    qAddPreRoutine(instalarSalida);
    return praxaMain(1, argv);
}
