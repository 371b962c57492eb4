#include "foundation/encoding/Cp1252.h"

#include <array>

namespace praxa {

namespace {

// 0x80..0x9F; unassigned positions keep their own value as a C1 control.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns false (and consumes one byte) when invalid.
bool nextCodePoint(std::string_view text, std::size_t& i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
        cp = b0;
        ++i;
        return true;
    }
    int extra = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        ++i;
        return false;
    }
    if (i + static_cast<std::size_t>(extra) >= text.size()) {
        ++i;
        return false;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
    return true;
}

} // namespace

char32_t Cp1252::charFor(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHigh[byte - 0x80];
    }
    return byte;
}

int Cp1252::byteFor(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    for (std::size_t k = 0; k < kHigh.size(); ++k) {
        if (kHigh[k] == cp) {
            return static_cast<int>(0x80 + k);
        }
    }
    return -1;
}

bool Cp1252::canEncode(char32_t cp) {
    return byteFor(cp) >= 0;
}

std::string_view Cp1252::standIn(char32_t cp) {
    // What a pasted text most often brings from word processors, mail and
    // keyboards (AltGr+I types an arrow on a Catalan layout). Kept short: any
    // other character reads as "?".
    struct Entry {
        char32_t cp;
        std::string_view text;
    };
    static constexpr Entry kTable[] = {
        {0x013F, "L\u00b7"}, // Catalan ela geminada as one letter
        {0x0140, "l\u00b7"}, //
        {0x02BC, "'"},       // modifier-letter apostrophe
        {0x2010, "-"},       // hyphens, figure dash and the minus sign
        {0x2011, "-"},       //
        {0x2012, "-"},       //
        {0x2212, "-"},       //
        {0x2027, "\u00b7"},  // hyphenation point, written for the middle dot
        {0x2023, "\u2022"},  // bullets, also a symbol font's as word processors paste it
        {0x25AA, "\u2022"},  //
        {0x25CF, "\u2022"},  //
        {0x25E6, "\u2022"},  //
        {0xF0B7, "\u2022"},  //
        {0x2190, "<-"},      // arrows
        {0x2192, "->"},      //
        {0x2194, "<->"},     //
        {0x21D2, "=>"},      //
        {0x2248, "~"},       // relations
        {0x2260, "<>"},      //
        {0x2264, "<="},      //
        {0x2265, ">="},      //
        {0x2713, "OK"},      // ticks and crosses
        {0x2714, "OK"},      //
        {0x2717, "X"},       //
        {0x2718, "X"},       //
    };
    // Spaces of other widths are spaces.
    if ((cp >= 0x2000 && cp <= 0x200A) || cp == 0x202F || cp == 0x205F || cp == 0x3000) {
        return " ";
    }
    for (const Entry& e : kTable) {
        if (e.cp == cp) {
            return e.text;
        }
    }
    return "?";
}

std::string Cp1252::encode(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        // Plain ASCII, most of any document, is the same in both: copied in runs.
        std::size_t run = i;
        while (run < utf8.size() && static_cast<unsigned char>(utf8[run]) < 0x80) {
            ++run;
        }
        out.append(utf8.data() + i, run - i);
        i = run;
        if (i == utf8.size()) {
            break;
        }
        char32_t cp = 0;
        if (!nextCodePoint(utf8, i, cp)) {
            out.push_back('?');
            continue;
        }
        const int b = byteFor(cp);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

std::string Cp1252::decode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        appendUtf8(out, charFor(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace praxa
