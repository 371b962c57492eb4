#include "UConfProxy.h"

#include <charconv>
#include <cstdlib>

namespace {

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// The first of the variables that is set (curl's own order: lower case first).
std::string firstSet(std::initializer_list<const char*> names) {
    for (const char* n : names) {
        std::string v = environment(n);
        if (!v.empty()) {
            return v;
        }
    }
    return {};
}

// "http://user:secret@host:3128/" -> "host:3128". The credentials never leave here.
std::string hostPort(std::string url) {
    const auto scheme = url.find("://");
    if (scheme != std::string::npos) {
        url.erase(0, scheme + 3);
    }
    const auto slash = url.find('/');
    if (slash != std::string::npos) {
        url.erase(slash);
    }
    const auto at = url.rfind('@');
    if (at != std::string::npos) {
        url.erase(0, at + 1);
    }
    return url;
}

} // namespace

std::string LeerProxySistema() {
    const std::string all = hostPort(firstSet({"all_proxy", "ALL_PROXY"}));
    std::string http = hostPort(environment("http_proxy"));
    std::string https = hostPort(firstSet({"https_proxy", "HTTPS_PROXY"}));
    if (http.empty()) {
        http = all;
    }
    if (https.empty()) {
        https = all;
    }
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
    if (proxyText.empty()) {
        return result;
    }
    std::string text = proxyText;
    const auto at = text.find(scheme + "=");
    if (at != std::string::npos) {
        text.erase(0, at + scheme.size() + 1);
        const auto semi = text.find(';');
        if (semi != std::string::npos) {
            text.erase(semi);
        }
    }
    const auto colon = text.find(':');
    if (colon == std::string::npos) {
        return result;
    }
    result.host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    int value = 0;
    const char* first = port.data();
    const char* last = port.data() + port.size();
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [ptr, ec] = std::from_chars(first, last, value);
    result.puerto = (ec == std::errc() && ptr == last && first != last) ? value : 0;
    return result;
}

} // namespace praxa

ProxyDeSistema ProxyDeProtocolo(const std::string& protocolo) {
    return praxa::proxyForScheme(LeerProxySistema(), protocolo);
}

ProxyDeSistema ProxyHttp() {
    return ProxyDeProtocolo("http");
}
