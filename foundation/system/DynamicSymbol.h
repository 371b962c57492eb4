// Functions of a library opened at run time (dlopen), typed as their declarations.
#pragma once

#include <dlfcn.h>

namespace praxa {

// Sets `f` to the library's function `name`; false (and `f` null) when the library
// has none of that name.
template <typename F> bool dynamicSymbol(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

} // namespace praxa
