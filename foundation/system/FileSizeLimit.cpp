/*
 * Refuses a file too large to read whole before it is read: refuseOversized compares a regular
 * file's size with a limit and raises a message giving both sizes, each formatted by megabytes.
 */
#include "foundation/system/FileSizeLimit.h"

#include "foundation/text/Errors.h"

namespace praxa {

std::string megabytes(std::uintmax_t bytes) {
    constexpr std::uintmax_t kMega = 1024 * 1024;
    // Rounds up, then puts a dot every three digits from the right: 3 MiB plus one byte gives "4",
    // and 2048 MiB gives "2.048".
    std::string digits = std::to_string(bytes / kMega + (bytes % kMega != 0 ? 1 : 0));
    for (auto at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, 1, '.');
    }
    return digits;
}

void refuseOversized(const std::filesystem::path& path, std::uintmax_t maxBytes,
                     const std::string& what) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > maxBytes) {
        throw PraxaError("El fitxer \"" + path.string() + "\" \u00e9s massa gran per ser " + what +
                         ": ocupa " + megabytes(size) + " MB i el m\u00e0xim \u00e9s " +
                         megabytes(maxBytes) + " MB. No s'ha llegit.");
    }
}

} // namespace praxa
