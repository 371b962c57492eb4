// Stands in for the program: linked against the message library at load time, it
// finds libTervola.so beside itself (RPATH $ORIGIN). Prints the folder it runs from,
// the file the library was loaded from and the text of the message number given.
#include "foundation/app/AppPaths.h"
#include "foundation/text/UMenErr.h"
#include "messages/Tervola.h"

#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&devuelvevalor_cat), &info) == 0 || !info.dli_fname) {
        return 3;
    }
    std::printf("%s\n%s\n%s\n", praxa::AppPaths::programDir().c_str(), info.dli_fname,
                UMenErr::ObtenerMensaje(argv[1], "cat").c_str());
    return 0;
}
