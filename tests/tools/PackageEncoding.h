// How the program sends its package, written out independently for the agency
// stand-in's tests: zlib, Base64 over "-" and "*" with "." as fill, MD5 as
// upper-case hex without leading zeros.
#pragma once

#include <openssl/evp.h>
#include <string>
#include <zlib.h>

namespace praxa::test {

// compressBound gives the largest size zlib can produce for this input, so the buffer always fits.
// compress2 then writes the real size back through `size`, and the resize trims the unused tail.
// The level of 6 is zlib's usual default.
inline std::string zlibBytes(const std::string& s) {
    uLongf size = compressBound(static_cast<uLong>(s.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(s.data()),
              static_cast<uLong>(s.size()), 6);
    out.resize(size);
    return out;
}

// Each 3-byte group becomes four 6-bit digits taken from `a`, high bits first. A tail of one or
// two bytes is padded with "." to four characters. For example, the single byte 0xFF gives v =
// 0xFF0000, whose digits 63 and 48 are '*' and 'w', so the output is "*w..".
inline std::string variantBase64(const std::string& bytes) {
    static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-*";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    const auto at = [&](size_t k) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[k]));
    };
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    if (bytes.size() - i == 1) {
        const unsigned v = at(i) << 16;
        out += {a[v >> 18], a[(v >> 12) & 63], '.', '.'};
    } else if (bytes.size() - i == 2) {
        const unsigned v = at(i) << 16 | at(i + 1) << 8;
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '.'};
    }
    return out;
}

// The digest is written as upper-case hex, two characters per byte. Only the leading zeros are
// dropped; zeros further in stay.
inline std::string md5Hex(const std::string& bytes) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_Digest(bytes.data(), bytes.size(), d, &len, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s;
    for (unsigned k = 0; k < len; ++k) {
        s += {kHex[d[k] >> 4], kHex[d[k] & 15]};
    }
    return s.substr(s.find_first_not_of('0'));
}

} // namespace praxa::test
