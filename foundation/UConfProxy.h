// The proxy that the system's internet settings use. On Linux those are the
// http_proxy / https_proxy / all_proxy variables; they are rebuilt into the text
// form the program has always parsed: "host:port" when one proxy serves every
// scheme, else "http=host:port;https=host:port".
#pragma once

#include <string>

struct ProxyDeSistema {
    std::string host;
    int puerto = 0;
};

// The system proxy text, or the empty text for a direct connection.
std::string LeerProxySistema();

// Host and port of the system proxy for a scheme ("http", "https"); empty host
// and port 0 when there is none.
ProxyDeSistema ProxyDeProtocolo(const std::string& protocolo);
ProxyDeSistema ProxyHttp();

namespace praxa {
// The same split, over a given proxy text.
ProxyDeSistema proxyForScheme(const std::string& proxyText, const std::string& scheme);
} // namespace praxa
