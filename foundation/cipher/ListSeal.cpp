/*
 * Prefixes a list with one line holding a fixed marker and the SHA-256 hex of the text, and on
 * reading checks and strips that line. unsealList accepts an LF or a CRLF line end, rejects a
 * first line of the wrong shape, then compares the digest of everything after it.
 */
#include "foundation/cipher/ListSeal.h"

#include "foundation/cipher/UTCrypto.h"
#include "foundation/text/Errors.h"

namespace praxa {

namespace {

constexpr std::string_view kSeal = "PRAXA-LLISTA SHA-256 ";
constexpr std::size_t kDigits = 64;

} // namespace

std::string sealList(std::string_view text) {
    std::string out(kSeal);
    out += TCrypto::HashSHA256(text);
    out += "\r\n";
    out += text;
    return out;
}

std::string unsealList(std::string_view plain, const std::string& source) {
    const std::string inicio = "La llista \"" + source + "\" est\u00e0 malmesa";
    const std::size_t end = plain.find('\n');
    std::string_view line = plain.substr(0, end);
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    // The line must be exactly the marker plus 64 digits; a text with no LF at all also fails
    // here, since end is npos.
    if (end == std::string_view::npos || line.size() != kSeal.size() + kDigits ||
        line.substr(0, kSeal.size()) != kSeal) {
        throw PraxaError(inicio + " o no \u00e9s una llista d'aquest programa: no comen\u00e7a "
                                  "amb el resum que la valida.");
    }
    const std::string_view text = plain.substr(end + 1);
    if (TCrypto::HashSHA256(text) != line.substr(kSeal.size())) {
        throw PraxaError(inicio + ": el seu contingut no coincideix amb el resum que s'hi va "
                                  "desar (un fitxer fet malb\u00e9 o retallat).");
    }
    return std::string(text);
}

} // namespace praxa
