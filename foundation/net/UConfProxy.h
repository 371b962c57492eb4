// The proxy that the system's internet settings use. On Linux those are what the
// desktop's programs see through libproxy: the GNOME or KDE proxy settings, else
// the http_proxy / https_proxy variables, or a PAC file they name. They are
// rebuilt into the text form the program has always parsed: "host:port" when one
// proxy serves every scheme, else "http=host:port;https=host:port" with the
// schemes that have one.
#pragma once

#include <string>

struct ProxyDeSistema {
    std::string host;
    int puerto = 0;
};

// The system proxy text, or the empty text for a direct connection. Only HTTP
// proxies are offered (a SOCKS proxy is not one); credentials, scheme and path are
// dropped, a missing port is the scheme's default (80, or 443 for https://), and
// an IPv6 address keeps its brackets.
std::string LeerProxySistema();

// Host and port of the system proxy for a scheme ("http", "https"); empty host
// and port 0 when there is none.
ProxyDeSistema ProxyDeProtocolo(const std::string& protocolo);
ProxyDeSistema ProxyHttp();

namespace praxa {
// The same split, over a given proxy text. In a list of "scheme=host:port"
// entries a scheme without an entry has no proxy.
ProxyDeSistema proxyForScheme(const std::string& proxyText, const std::string& scheme);
} // namespace praxa
