/*
 * Converts bytes to and from Base64 text, three bytes to four characters. The decoder maps each
 * character through valueOf, where '=' becomes a stop marker that cuts the group's output short.
 */
#include "foundation/cipher/DCPbase64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kStop = -1;

// Any character outside the alphabet decodes as 0, the value of 'A', so a space or line break
// counts as a character inside a group.
int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '+') {
        return 62;
    }
    if (c == '/') {
        return 63;
    }
    if (c == '=') {
        return kStop;
    }
    return 0;
}

} // namespace

std::string Base64EncodeStr(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // This is the number of bytes in the group: 3, or 1 or 2 for the last group. For the bytes
        // 0x4D 0x61, v is 0x4D6100, which gives indices 19, 22 and 4 and the text TWE=.
        const std::size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (n > 2) {
            v |= static_cast<unsigned char>(bytes[i + 2]);
        }
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kAlphabet[v & 63] : '=');
    }
    return out;
}

std::string Base64DecodeStr(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i + 4 <= text.size(); i += 4) {
        int d[4];
        for (int k = 0; k < 4; ++k) {
            d[k] = valueOf(text[i + k]);
        }
        // A '=' in either of the first two places yields no byte, a '=' in third place yields one
        // byte and in fourth place two, so TWE= decodes back to 0x4D 0x61.
        if (d[0] == kStop || d[1] == kStop) {
            continue;
        }
        out.push_back(static_cast<char>((d[0] << 2) | (d[1] >> 4)));
        if (d[2] == kStop) {
            continue;
        }
        out.push_back(static_cast<char>(((d[1] & 15) << 4) | (d[2] >> 2)));
        if (d[3] == kStop) {
            continue;
        }
        out.push_back(static_cast<char>(((d[2] & 3) << 6) | d[3]));
    }
    return out;
}
