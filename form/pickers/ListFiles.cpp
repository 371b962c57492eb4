#include "form/pickers/ListFiles.h"

#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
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

std::vector<std::string> readStoredList(const std::string& fileName, int attempts) {
    for (int attempt = 1;; ++attempt) {
        try {
            TCrypto crypto;
            const std::string plain = crypto.LeerArchivoCifrado(
                AppPaths::file(std::string(AppPaths::kLists) + "/" + fileName));
            return splitListLines(Cp1252::decode(plain));
        } catch (const PraxaError&) {
            if (attempt >= attempts) {
                throw;
            }
        }
    }
}

} // namespace praxa
