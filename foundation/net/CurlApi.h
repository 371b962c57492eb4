// The libcurl functions the HTTP transport uses, taken from the library when the
// first request needs them. The program starts without loading libcurl and the
// libraries it brings in (TLS, Kerberos, LDAP, SSH, ...), which only a request
// needs.
#pragma once

#include <curl/curl.h>
#include <string>

namespace praxa {

struct CurlApi {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_multi_init) multi_init;
    decltype(&::curl_multi_add_handle) multi_add_handle;
    decltype(&::curl_multi_remove_handle) multi_remove_handle;
    decltype(&::curl_multi_perform) multi_perform;
    decltype(&::curl_multi_info_read) multi_info_read;
    decltype(&::curl_multi_poll) multi_poll;
    decltype(&::curl_multi_wakeup) multi_wakeup;
    decltype(&::curl_multi_cleanup) multi_cleanup;
};

// The library's functions, loaded and globally initialised once (thread-safe);
// null when the library or one of its functions cannot be found, with the
// reason in `why`.
const CurlApi* curlApi(std::string* why = nullptr);

} // namespace praxa
