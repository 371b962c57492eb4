#include "foundation/net/CurlApi.h"

#include "foundation/system/DynamicSymbol.h"

#include <dlfcn.h>
#include <mutex>

namespace praxa {

namespace {

// The library's run-time name (its SONAME): the build finds its headers and
// this is the library they describe.
constexpr const char* kLibrary = "libcurl.so.4";

struct Loaded {
    CurlApi api{};
    bool ok = false;
    std::string why;
};

template <typename F> bool take(void* library, const char* name, F& f, std::string& why) {
    if (!dynamicSymbol(library, name, f)) {
        why = std::string(kLibrary) + ": falta " + name;
        return false;
    }
    return true;
}

Loaded carregar() {
    Loaded l;
    // Never unloaded: its functions are used for the rest of the run.
    void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* error = dlerror();
        l.why = error ? error : kLibrary;
        return l;
    }
    CurlApi& a = l.api;
    decltype(&::curl_global_init) globalInit = nullptr;
    l.ok = take(library, "curl_global_init", globalInit, l.why) &&
           take(library, "curl_easy_init", a.easy_init, l.why) &&
           take(library, "curl_easy_setopt", a.easy_setopt, l.why) &&
           take(library, "curl_easy_getinfo", a.easy_getinfo, l.why) &&
           take(library, "curl_easy_cleanup", a.easy_cleanup, l.why) &&
           take(library, "curl_slist_append", a.slist_append, l.why) &&
           take(library, "curl_slist_free_all", a.slist_free_all, l.why) &&
           take(library, "curl_multi_init", a.multi_init, l.why) &&
           take(library, "curl_multi_add_handle", a.multi_add_handle, l.why) &&
           take(library, "curl_multi_remove_handle", a.multi_remove_handle, l.why) &&
           take(library, "curl_multi_perform", a.multi_perform, l.why) &&
           take(library, "curl_multi_info_read", a.multi_info_read, l.why) &&
           take(library, "curl_multi_poll", a.multi_poll, l.why) &&
           take(library, "curl_multi_wakeup", a.multi_wakeup, l.why) &&
           take(library, "curl_multi_cleanup", a.multi_cleanup, l.why);
    if (l.ok && globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.ok = false;
        l.why = std::string(kLibrary) + ": curl_global_init";
    }
    return l;
}

} // namespace

const CurlApi* curlApi(std::string* why) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = carregar(); });
    if (!loaded.ok && why) {
        *why = loaded.why;
    }
    return loaded.ok ? &loaded.api : nullptr;
}

} // namespace praxa
