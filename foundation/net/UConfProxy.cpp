#include "foundation/net/UConfProxy.h"

#include "foundation/system/DynamicSymbol.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <proxy.h>

namespace {

// libproxy's functions, taken from the library with the first lookup: the
// program starts without it (and the plugins it loads), which only the proxy
// settings and a connection check need. Null when the library or one of its
// functions cannot be found: then no proxy is known, as when the library
// cannot make its factory.
struct ProxyApi {
    decltype(&::px_proxy_factory_new) factory_new;
    decltype(&::px_proxy_factory_get_proxies) get_proxies;
    decltype(&::px_proxy_factory_free_proxies) free_proxies;
    decltype(&::px_proxy_factory_free) factory_free;
};

const ProxyApi* proxyApi() {
    static std::once_flag once;
    static ProxyApi api{};
    static bool ok = false;
    std::call_once(once, [] {
        // The library's run-time name (its SONAME); never unloaded.
        void* library = dlopen("libproxy.so.1", RTLD_NOW | RTLD_LOCAL);
        ok = library != nullptr &&
             praxa::dynamicSymbol(library, "px_proxy_factory_new", api.factory_new) &&
             praxa::dynamicSymbol(library, "px_proxy_factory_get_proxies", api.get_proxies) &&
             praxa::dynamicSymbol(library, "px_proxy_factory_free_proxies", api.free_proxies) &&
             praxa::dynamicSymbol(library, "px_proxy_factory_free", api.factory_free);
    });
    return ok ? &api : nullptr;
}

// libproxy loads its modules (the desktop settings readers, the PAC runner) with
// each factory and unloads them when the factory is freed. The PAC runner's
// JavaScript engine leaves threads of its own running, which then crash in code
// that is no longer there: the modules loaded so far stay loaded for the rest of
// the run.
void retenerModulos() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string ruta = info->dlpi_name ? info->dlpi_name : "";
            if (ruta.find("/libproxy/") != std::string::npos &&
                ruta.find("/modules/") != std::string::npos) {
                // Already loaded: only marked as never to be unloaded; the extra
                // reference is never dropped either.
                dlopen(ruta.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "http://user:secret@host:3128/" -> "host:3128"; "[::1]" -> "[::1]:80". Empty
// for a proxy that is not an HTTP proxy (socks4://, socks5://, ...) or has no
// host. The credentials never leave here.
std::string hostPort(std::string url) {
    std::string scheme = "http";
    const auto sep = url.find("://");
    if (sep != std::string::npos) {
        scheme = lower(url.substr(0, sep));
        url.erase(0, sep + 3);
    }
    if (scheme != "http" && scheme != "https") {
        return {};
    }
    const auto slash = url.find_first_of("/?#");
    if (slash != std::string::npos) {
        url.erase(slash);
    }
    const auto at = url.rfind('@');
    if (at != std::string::npos) {
        url.erase(0, at + 1);
    }
    // The port follows the last ':' outside an IPv6 address's brackets.
    const auto bracket = url.rfind(']');
    const auto colon = url.rfind(':');
    const bool hasPort = colon != std::string::npos &&
                         (bracket == std::string::npos || colon > bracket) &&
                         colon + 1 < url.size();
    std::string host = hasPort ? url.substr(0, colon) : url;
    if (!hasPort && !host.empty() && host.back() == ':') {
        host.pop_back();
    }
    if (host.empty()) {
        return {};
    }
    return host + ":" + (hasPort ? url.substr(colon + 1) : (scheme == "https" ? "443" : "80"));
}

int portNumber(const std::string& port) {
    int value = 0;
    const char* first = port.data();
    const char* last = port.data() + port.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [ptr, ec] = std::from_chars(first, last, value);
    return (ec == std::errc() && ptr == last && first != last) ? value : 0;
}

// The proxy the desktop uses to reach `url`, as "host:port": the first HTTP proxy
// of libproxy's answer (which reads the GNOME or KDE settings, the environment,
// or a PAC file); empty when the answer starts with a direct connection.
std::string desktopProxy(const ProxyApi& px, pxProxyFactory* factory, const char* url) {
    char** proxies = px.get_proxies(factory, url);
    std::string found;
    for (char** p = proxies; p && *p && found.empty(); ++p) {
        if (lower(*p) == "direct://") {
            break;
        }
        found = hostPort(*p);
    }
    if (proxies) {
        px.free_proxies(proxies);
    }
    return found;
}

} // namespace

std::string LeerProxySistema() {
    const ProxyApi* px = proxyApi();
    pxProxyFactory* factory = px ? px->factory_new() : nullptr;
    if (!factory) {
        return {};
    }
    retenerModulos();
    // A destination on the internet: what the desktop's settings say for it, not
    // for the hosts they exclude.
    const std::string http = desktopProxy(*px, factory, "http://www.example.com/");
    const std::string https = desktopProxy(*px, factory, "https://www.example.com/");
    px->factory_free(factory);
    if (http == https) {
        return http;
    }
    std::string text;
    if (!http.empty()) {
        text = "http=" + http;
    }
    if (!https.empty()) {
        text += (text.empty() ? "" : ";") + std::string("https=") + https;
    }
    return text;
}

namespace praxa {

ProxyDeSistema proxyForScheme(const std::string& proxyText, const std::string& scheme) {
    ProxyDeSistema result;
    std::string text = proxyText;
    if (text.find('=') != std::string::npos) {
        // A list per scheme: only the scheme's own entry counts.
        std::string entry;
        for (std::size_t start = 0; start <= text.size();) {
            const auto end = std::min(text.find(';', start), text.size());
            const std::string item = text.substr(start, end - start);
            if (item.rfind(scheme + "=", 0) == 0) {
                entry = item.substr(scheme.size() + 1);
                break;
            }
            start = end + 1;
        }
        text = entry;
    }
    if (text.empty()) {
        return result;
    }
    // "[v6]:port" keeps its brackets; otherwise the host ends at the first ':'.
    std::size_t colon = std::string::npos;
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ':') {
            colon = close + 1;
        }
    } else {
        colon = text.find(':');
    }
    if (colon == std::string::npos) {
        return result;
    }
    result.host = text.substr(0, colon);
    result.puerto = portNumber(text.substr(colon + 1));
    return result;
}

} // namespace praxa

ProxyDeSistema ProxyDeProtocolo(const std::string& protocolo) {
    return praxa::proxyForScheme(LeerProxySistema(), protocolo);
}

ProxyDeSistema ProxyHttp() {
    return ProxyDeProtocolo("http");
}
