#include "form/pickers/ListFiles.h"

#include "foundation/app/AppPaths.h"
#include "foundation/cipher/ListSeal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileSizeLimit.h"
#include "foundation/text/Errors.h"

namespace praxa {

std::vector<std::string> splitListLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

namespace {

// Every list ends its last line (the header at least) as it ends its first; one
// that stops inside a line, or whose end is of another kind, was cut short (the
// end of a cut stored file deciphers to noise).
bool terminada(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        return false;
    }
    const std::string_view lineEnd = text.substr(end, text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    return text.substr(text.size() - lineEnd.size()) == lineEnd;
}

} // namespace

std::string readStoredListFile(const std::filesystem::path& file) {
    // The largest list, the IAE headings, takes about 100 KB.
    refuseOversized(file, 16 * 1024 * 1024, "una llista");
    TCrypto crypto;
    return unsealList(crypto.LeerTextoCifrado(file), file.string());
}

std::vector<std::string> readStoredList(const std::string& fileName, int attempts) {
    for (int attempt = 1;; ++attempt) {
        try {
            const auto file = AppPaths::file(std::string(AppPaths::kLists) + "/" + fileName);
            const std::string plain = readStoredListFile(file);
            if (!terminada(plain)) {
                throw PraxaError("La llista \"" + file.string() +
                                 "\" est\u00e0 malmesa o incompleta: no acaba amb un final de "
                                 "l\u00ednia.");
            }
            return splitListLines(Cp1252::decode(plain));
        } catch (const PraxaError&) {
            if (attempt >= attempts) {
                throw;
            }
        }
    }
}

} // namespace praxa
