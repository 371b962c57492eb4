// What the agency's service answers, without the HTTP around it: the code
// request, the data post with its package check, and the company lookup. The
// stand-in decodes the posted package itself (zlib and OpenSSL), independently of
// the program's own encoders, so it checks them rather than mirrors them.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace praxa::agency {

// A decoded form body: name -> value bytes (Windows-1252, as posted).
using Form = std::map<std::string, std::string>;

// Parses "a=1&b=x+y%26"; nullopt when a "%" is not followed by two hex digits.
std::optional<Form> parseForm(std::string_view body);

// Base64 over "A-Z a-z 0-9 - *" with "." as fill; nullopt on any other character.
std::optional<std::string> decodeVariantBase64(std::string_view text);
// MD5 as upper-case hex digits without leading zeros.
std::string md5Text(std::string_view bytes);
// zlib (or gzip) inflate; nullopt when the data is not a complete stream or the
// result would exceed `limit` bytes.
std::optional<std::string> inflateBytes(std::string_view data, size_t limit);

struct ServiceOptions {
    std::string proyecto = "MELVA_2010";
    std::string aplicacion = "PRAXA18";
    std::string version = "1.0";
    size_t maxInflated = 512u * 1024u * 1024u;
};

class AgencyService {
public:
    AgencyService(std::filesystem::path dataDir, ServiceOptions options = {});

    // Each returns the reply body (Windows-1252 text).
    std::string obtener(const Form& form);
    std::string procesar(const Form& form);
    std::string datosempresa(const Form& form);

    bool isIssued(const std::string& code);
    const std::filesystem::path& dataDir() const { return dataDir_; }

private:
    std::string refusal(const Form& form) const;
    std::string nextCode();

    std::filesystem::path dataDir_;
    ServiceOptions options_;
    std::mutex mutex_;
};

} // namespace praxa::agency
