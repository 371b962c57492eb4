/*
 * TAsBarcode turns text_ into a string of element codes for the symbology in typ_ and paints it
 * with Qt. Encode checks the type, fixes the module widths through computeWidths, and trims and
 * checks digit-only input. It then hands off to one encoder per symbology, which writes one
 * character per element: '0'–'3' for a space, '5'–'8' for a bar and 'A'–'D' for a short bar, where
 * the offset picks one of the four widths in modules_. Width and DrawBarcode run Encode again and
 * read each code back through oneBarProps. Each setter fires OnChange only when the value actually
 * changes.
 */
#include "output/CodBarras/Barcode.h"

#include "foundation/text/Errors.h"
#include "output/CodBarras/bcchksum.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Prefix of the error messages thrown by Encode, code128 and oneBarProps.
const char* const kClassName = "TAsBarcode";

struct TypInfo {
    const char* name;
    bool digitsOnly;
};

// Indexed by TBarcodeType, so the order must follow that enumeration; digitsOnly makes Encode trim
// blanks and reject any non-digit before encoding.
const TypInfo kTypes[] = {
    {"2_5_interleaved", true},
    {"2_5_industrial", true},
    {"2_5_matrix", true},
    {"Code39", false},
    {"Code39 Extended", false},
    {"Code128A", false},
    {"Code128B", false},
    {"Code128C", true},
    {"Code93", false},
    {"Code93 Extended", false},
    {"MSI", true},
    {"PostNet", true},
    {"Codebar", false},
    {"EAN8", true},
    {"EAN13", true},
    {"UPC_A", true},
    {"UPC_E0", true},
    {"UPC_E1", true},
    {"UPC Supp2", true},
    {"UPC Supp5", true},
    {"EAN128A", false},
    {"EAN128B", false},
    {"EAN128C", true},
};
// Highest valid type index; Encode and BarcodeTypName reject anything above it or below zero.
constexpr int kLastType = bcCodeEAN128C;

// Code 128 symbol values 0 to 105 as module widths (bar, space, bar, ...).
const char* const kCode128[106] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232",
};
// Seven widths, one more than a symbol, so the whole width string has an odd length and code128's
// bar/space alternation ends on a bar.
const char* const kCode128Stop = "2331112";

// Code 128 set A value: characters 32–95 map to 0–63 and control characters 0–31 map to 64–95,
// e.g. 'A' (65) gives 33 and tab (9) gives 73. Anything else gives -1, which code128 encodes as 0.
int codeSetA(unsigned char c) {
    if (c >= 32 && c <= 95) {
        return c - 32;
    }
    if (c < 32) {
        return c + 64;
    }
    return -1;
}

// Set B covers the printable range: 32–126 give 0–94, e.g. 'a' gives 65; all other characters give
// -1.
int codeSetB(unsigned char c) {
    return c >= 32 && c <= 126 ? c - 32 : -1;
}

bool esDigito(char c) {
    return c >= '0' && c <= '9';
}

// Removes only space characters at both ends; an all-blank or empty text gives an empty string.
std::string trimBlanks(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Binary symbologies: '0' narrow, '1' wide; elements alternate from a bar.
std::string binario(const std::string& patron, bool empiezaBarra = true) {
    std::string out;
    bool barra = empiezaBarra;
    for (const char c : patron) {
        // Example: binario("0010") gives "5060": narrow bar, narrow space, wide bar, narrow space.
        out += static_cast<char>((barra ? '5' : '0') + (c == '1' ? 1 : 0));
        barra = !barra;
    }
    return out;
}

// Module symbologies (EAN, UPC): width digits 1-4, alternating from `barra`.
std::string modulos(const std::string& anchos, bool barra) {
    std::string out;
    for (const char c : anchos) {
        // Width digit 1–4 becomes offset 0–3, e.g. modulos("3211", false) gives "2605"; a 4 gives
        // '8' or '3', the widest class.
        out += static_cast<char>((barra ? '5' : '0') + (c - '1'));
        barra = !barra;
    }
    return out;
}

// 2 of 5 patterns: five elements per digit, exactly two of them wide.
const char* const k25[10] = {"00110", "10001", "01001", "11000", "00101",
                             "10100", "01100", "00011", "10010", "01010"};

// Code 39: 43 characters, bar-space-bar... with three wide elements each.
const char kCode39Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";
const char* const kCode39[44] = {
    "000110100", "100100001", "001100001", "101100000", "000110001", "100110000", "001110000",
    "000100101", "100100100", "001100100", "100001001", "001001001", "101001000", "000011001",
    "100011000", "001011000", "000001101", "100001100", "001001100", "000011100", "100000011",
    "001000011", "101000010", "000010011", "100010010", "001010010", "000000111", "100000110",
    "001000110", "000010110", "110000001", "011000001", "111000000", "010010001", "110010000",
    "011010000", "010000101", "110000100", "011000100", "010101000", "010100010", "010001010",
    "000101010", "010010100"};

// Full ASCII as pairs of Code 39 characters.
std::string code39Extendido(unsigned char c) {
    // NUL is tested first because the 1–26 formula would turn it into '@'.
    if (c == 0) {
        return "%U";
    }
    if (c <= 26) {
        return std::string("$") + static_cast<char>('A' + c - 1);
    }
    if (c <= 31) {
        return std::string("%") + static_cast<char>('A' + c - 27);
    }
    if (c == ' ' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
        return std::string(1, static_cast<char>(c));
    }
    if (c >= '!' && c <= ',') {
        return std::string("/") + static_cast<char>('A' + c - '!');
    }
    if (c == '/') {
        return "/O";
    }
    if (c == ':') {
        return "/Z";
    }
    if (c >= ';' && c <= '?') {
        return std::string("%") + static_cast<char>('F' + c - ';');
    }
    if (c == '@') {
        return "%V";
    }
    if (c >= '[' && c <= '_') {
        return std::string("%") + static_cast<char>('K' + c - '[');
    }
    if (c == '`') {
        return "%W";
    }
    if (c >= 'a' && c <= 'z') {
        return std::string("+") + static_cast<char>('A' + c - 'a');
    }
    // Covers '{' through DEL: '{' gives "%P" and 127 gives "%T"; bytes above 127 fall through to a
    // blank.
    if (c >= '{' && c <= 127) {
        return std::string("%") + static_cast<char>('P' + c - '{');
    }
    return " ";
}

// EAN/UPC digit widths (space, bar, space, bar) of the left odd set.
const char* const kEanL[10] = {"3211", "2221", "2122", "1411", "1132",
                               "1231", "1114", "1312", "1213", "3112"};
// Parity of the six left digits of EAN-13 by its first digit: 0 odd (L), 1 even (G).
const char* const kEan13Paridad[10] = {"000000", "001011", "001101", "001110", "010011",
                                       "011001", "011100", "010101", "010110", "011010"};

std::string ean(const std::string& digitos, const std::string& paridad) {
    // Left half from L (odd) or G (even, the mirrored widths), right half from R.
    const size_t mitad = digitos.size() / 2;
    // The start guard has three single modules beginning with a bar. Left digits start with a
    // space, the centre guard 11111 starts with a space, and right digits start with a bar. The
    // end guard repeats the start.
    std::string out = modulos("111", true);
    for (size_t i = 0; i < mitad; ++i) {
        std::string w = kEanL[digitos[i] - '0'];
        if (paridad[i] == '1') {
            std::reverse(w.begin(), w.end());
        }
        out += modulos(w, false);
    }
    out += modulos("11111", false);
    for (size_t i = mitad; i < digitos.size(); ++i) {
        out += modulos(kEanL[digitos[i] - '0'], true);
    }
    return out + modulos("111", true);
}

// The digits of an EAN or UPC symbol: padded to `longitud` - 1 and given their
// check digit, or taken as they are when complete.
std::string digitosEan(std::string texto, size_t longitud) {
    // Input at least `longitud` long keeps its last `longitud` digits and its own check digit.
    // Shorter input, e.g. "123" for EAN-8, becomes "0000123", and CheckSumModulo10 supplies the
    // eighth digit.
    if (texto.size() >= longitud) {
        return texto.substr(texto.size() - longitud);
    }
    texto.insert(0, longitud - 1 - texto.size(), '0');
    return bcchksum::CheckSumModulo10(texto);
}

// EAN/UPC add-on symbols: guard, then the digits in L or G separated by "01".
std::string suplemento(const std::string& digitos, const std::string& paridad) {
    // Add-on start guard: bar, space, double-width bar; later digits are each preceded by one
    // space and one bar.
    std::string out = modulos("112", true);
    for (size_t i = 0; i < digitos.size(); ++i) {
        if (i > 0) {
            out += modulos("11", false);
        }
        std::string w = kEanL[digitos[i] - '0'];
        if (paridad[i] == '1') {
            std::reverse(w.begin(), w.end());
        }
        out += modulos(w, false);
    }
    return out;
}

// The last `n` digits, zero-padded in front.
std::string digitosSuplemento(std::string texto, size_t n) {
    // e.g. "1234567" with n 5 gives "34567", and "12" gives "00012".
    if (texto.size() < n) {
        texto.insert(0, n - texto.size(), '0');
    }
    return texto.substr(texto.size() - n);
}

const char* const kSupp5Paridad[10] = {"11000", "10100", "10010", "10001", "01100",
                                       "00110", "00011", "01010", "01001", "00101"};
const char* const kPostNet[10] = {"11000", "00011", "00101", "00110", "01001",
                                  "01010", "01100", "10001", "10010", "10100"};

// Code 93: 43 characters and the four shifts ($) (%) (/) (+), as module widths.
const char kCode93Chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
const char* const kCode93[47] = {
    "131112", "111213", "111312", "111411", "121113", "121212", "121311", "111114",
    "131211", "141111", "211113", "211212", "211311", "221112", "221211", "231111",
    "112113", "112212", "112311", "122112", "132111", "111123", "111222", "111321",
    "121122", "131121", "212112", "212211", "211122", "211221", "221121", "222111",
    "112122", "112221", "122121", "123111", "121131", "311112", "311211", "321111",
    "112131", "113121", "211131", "121221", "312111", "311121", "122211"};

int valorCode93(char c) {
    // The NUL test keeps strchr from matching the terminator; unknown characters fall back to 38,
    // the blank's position.
    const char* p = c ? std::strchr(kCode93Chars, c) : nullptr;
    return p ? static_cast<int>(p - kCode93Chars) : 38; // blank
}

// Code 93 check character: weights 1 to `maximo` from the right, modulo 47.
int controlCode93(const std::vector<int>& valores, int maximo) {
    int suma = 0;
    int peso = 1;
    for (auto it = valores.rbegin(); it != valores.rend(); ++it) {
        // Example: values {1, 2} with maximo 20 sum to 2·1 + 1·2 = 4; the weight wraps back to 1
        // after maximo.
        suma = (suma + *it * peso) % 47;
        peso = peso == maximo ? 1 : peso + 1;
    }
    return suma % 47;
}

// UPC-E: parity of the six digits by check digit for number system 0 ('1' even).
const char* const kUpcEParidad[10] = {"111000", "110100", "110010", "110001", "101100",
                                      "100110", "100011", "101010", "101001", "100101"};

std::string upcE(const std::string& d, int sistema) {
    // The check digit is that of the UPC-A number the six digits stand for.
    std::string a = std::to_string(sistema) + d.substr(0, 2);
    // Expands the six digits into the 11-digit UPC-A body by the last digit's rule, e.g. system 0
    // with "123455" gives "01234500005".
    switch (d[5]) {
    case '0':
    case '1':
    case '2':
        a += std::string(1, d[5]) + "0000" + d.substr(2, 3);
        break;
    case '3':
        a += d.substr(2, 1) + "00000" + d.substr(3, 2);
        break;
    case '4':
        a += d.substr(2, 2) + "00000" + d.substr(4, 1);
        break;
    default:
        a += d.substr(2, 3) + "0000" + d.substr(5, 1);
        break;
    }
    const int control = bcchksum::CheckSumModulo10(a).back() - '0';
    std::string out = modulos("111", true);
    for (size_t i = 0; i < 6; ++i) {
        // The table holds the number-system-0 pattern, and comparing with sistema == 0 inverts it
        // for system 1. The check digit is never drawn; only these parities carry it.
        const bool par = (kUpcEParidad[control][i] == '1') == (sistema == 0);
        std::string w = kEanL[d[i] - '0'];
        if (par) {
            std::reverse(w.begin(), w.end());
        }
        out += modulos(w, false);
    }
    // End guard of six single modules, starting with a space.
    return out + modulos("111111", false);
}

const char kCodabarChars[] = "0123456789-$:/.+ABCD";
const char* const kCodabar[20] = {"0000011", "0000110", "0001001", "1100000", "0010010",
                                  "1000010", "0100001", "0100100", "0110000", "1001000",
                                  "0001100", "0011000", "1000101", "1010001", "1010100",
                                  "0010101", "0011010", "0101001", "0001011", "0001110"};

} // namespace

// OnChange is optional; without a handler, changes go unnoticed.
void TAsBarcode::changed() {
    if (OnChange) {
        OnChange();
    }
}

// Each generated setter stores the value and fires changed() only when it differs, so repeated
// equal assignments stay silent.
#define PRAXA_SETTER(Name, member, Type)                                                           \
    void TAsBarcode::Set##Name(Type v) {                                                           \
        if (member != v) {                                                                         \
            member = v;                                                                            \
            changed();                                                                             \
        }                                                                                          \
    }
PRAXA_SETTER(Height, height_, int)
PRAXA_SETTER(Text, text_, const std::string&)
PRAXA_SETTER(Top, top_, int)
PRAXA_SETTER(Left, left_, int)
PRAXA_SETTER(Ratio, ratio_, double)
PRAXA_SETTER(Typ, typ_, TBarcodeType)
PRAXA_SETTER(Checksum, checksum_, bool)
PRAXA_SETTER(CheckSumMethod, checkSumMethod_, TCheckSumMethod)
PRAXA_SETTER(Angle, angle_, double)
PRAXA_SETTER(ShowText, showText_, TBarcodeOption)
PRAXA_SETTER(ShowTextPosition, showTextPosition_, TShowTextPosition)
PRAXA_SETTER(Color, color_, const QColor&)
PRAXA_SETTER(ColorBar, colorBar_, const QColor&)
#undef PRAXA_SETTER

void TAsBarcode::SetModul(int v) {
    // Module widths outside 1–49 are ignored without any error.
    if (v >= 1 && v < 50 && v != modul_) {
        modul_ = v;
        changed();
    }
}

// Out-of-range types give an empty name rather than throwing.
std::string TAsBarcode::BarcodeTypName(TBarcodeType typ) {
    if (typ < 0 || typ > kLastType) {
        return {};
    }
    return kTypes[typ].name;
}

void TAsBarcode::computeWidths() {
    // The ratio only matters for symbologies with wide elements.
    if (typ_ == bcCode_2_5_matrix) {
        // The clamped ratio is stored back in ratio_ without calling changed().
        ratio_ = std::clamp(ratio_, 2.25, 3.0);
    } else if (typ_ != bcCode128A && typ_ != bcCode128B && typ_ != bcCode128C && typ_ != bcCode93 &&
               typ_ != bcCode93Extended && typ_ != bcCodeMSI && typ_ != bcCodePostNet &&
               typ_ != bcCodeEAN128A && typ_ != bcCodeEAN128B && typ_ != bcCodeEAN128C) {
        ratio_ = std::clamp(ratio_, 2.0, 3.0);
    }
    // Example: modul_ 2 and ratio_ 2.5 give wide 5 and widths 2, 5, 7, 10. With ratio_ 2 the four
    // classes are exactly 1, 2, 3 and 4 modules.
    const int wide = static_cast<int>(std::lround(modul_ * ratio_));
    modules_[0] = modul_;
    modules_[1] = wide;
    modules_[2] = wide * 3 / 2;
    modules_[3] = wide * 2;
}

std::string TAsBarcode::Encode() {
    // Each call may rewrite text_ (trimmed) and ratio_ (clamped) without firing OnChange. It
    // throws PraxaError for a bad type or for non-numeric digit-only text.
    if (typ_ < 0 || typ_ > kLastType) {
        throw praxa::PraxaError(std::string(kClassName) + ": wrong BarcodeType");
    }
    computeWidths();
    if (kTypes[typ_].digitsOnly) {
        text_ = trimBlanks(text_);
        if (!std::all_of(text_.begin(), text_.end(), esDigito)) {
            throw praxa::PraxaError("Barcode must be numeric");
        }
    }
    switch (typ_) {
    case bcCode128A:
    case bcCode128B:
    case bcCode128C:
    case bcCodeEAN128A:
    case bcCodeEAN128B:
    case bcCodeEAN128C:
        return code128();
    case bcCode_2_5_interleaved: {
        // CheckSumModulo10 returns the text with its digit appended. An odd length then gets a
        // leading zero, because digits go in pairs: the first in the bars and the second in the
        // spaces.
        std::string data = checksum_ ? bcchksum::CheckSumModulo10(text_) : text_;
        if (data.size() % 2 != 0) {
            data.insert(data.begin(), '0');
        }
        // The start is a narrow bar and a narrow space, twice; the stop "100" is a wide bar, a
        // narrow space and a narrow bar.
        std::string out = binario("0000");
        for (size_t i = 0; i < data.size(); i += 2) {
            const char* a = k25[data[i] - '0'];
            const char* b = k25[data[i + 1] - '0'];
            for (int k = 0; k < 5; ++k) {
                out += static_cast<char>('5' + (a[k] == '1'));
                out += static_cast<char>('0' + (b[k] == '1'));
            }
        }
        return out + binario("100");
    }
    case bcCode39:
    case bcCode39Extended: {
        std::string data;
        for (const char ch : text_) {
            data += typ_ == bcCode39Extended ? code39Extendido(static_cast<unsigned char>(ch))
                                             : std::string(1, ch);
        }
        std::string out;
        auto simbolo = [&](char ch) {
            const char* p = std::strchr(kCode39Chars, ch);
            // Unknown characters encode as the blank (38). Each symbol is followed by a narrow
            // gap, and the gap after the final '*' is removed below.
            const int v = p && ch != '\0' ? static_cast<int>(p - kCode39Chars) : 38; // blank
            out += binario(kCode39[v]) + "0";
            return v;
        };
        simbolo('*');
        int suma = 0;
        for (const char ch : data) {
            const int v = simbolo(ch);
            // The start '*' is not summed; data values are added modulo 43, and a '*' inside the
            // data (value 43) adds nothing.
            suma = (suma + (v < 43 ? v : 0)) % 43;
        }
        if (checksum_) {
            simbolo(kCode39Chars[suma % 43]);
        }
        simbolo('*');
        out.pop_back();
        return out;
    }
    case bcCodeEAN8: {
        return ean(digitosEan(text_, 8), "0000");
    }
    case bcCodeEAN13: {
        const std::string d = digitosEan(text_, 13);
        // The first of the 13 digits is not drawn; it selects the parity of the six left digits.
        return ean(d.substr(1), kEan13Paridad[d[0] - '0']);
    }
    case bcCodeUPC_A: {
        return ean(digitosEan(text_, 12), "000000");
    }
    case bcCode_2_5_industrial:
    case bcCode_2_5_matrix: {
        const std::string data = checksum_ ? bcchksum::CheckSumModulo10(text_) : text_;
        const bool industrial = typ_ == bcCode_2_5_industrial;
        // Start and stop patterns are written directly as element codes.
        std::string out = industrial ? "606050" : "705050";
        for (const char d : data) {
            const char* p = k25[d - '0'];
            for (int k = 0; k < 5; ++k) {
                // Industrial: five bars, narrow gaps; matrix: bar, space, bar, space, bar.
                const bool barra = industrial || k % 2 == 0;
                out += static_cast<char>((barra ? '5' : '0') + (p[k] == '1'));
                if (industrial) {
                    // Industrial keeps every space narrow, so the wide flag applies only to its
                    // bars.
                    out += '0';
                }
            }
            if (!industrial) {
                out += '0';
            }
        }
        return out + (industrial ? "60506" : "70505");
    }
    case bcCodeMSI: {
        const std::string data = checksum_ ? bcchksum::CheckSumModulo10(text_) : text_;
        std::string out = "60";
        for (const char d : data) {
            for (int bit = 3; bit >= 0; --bit) {
                // Each digit becomes four bits, most significant first. A 1 gives a wide bar and a
                // narrow space, a 0 a narrow bar and a wide space, e.g. '5' (0101) gives
                // "51605160".
                out += ((d - '0') >> bit) & 1 ? "60" : "51";
            }
        }
        return out + "515";
    }
    case bcCodePostNet: {
        int suma = 0;
        std::string out = "51";
        for (const char d : text_) {
            suma = (suma + d - '0') % 10;
        }
        // The appended digit brings the digit sum to a multiple of 10, e.g. "123" (sum 6) gets 4.
        const std::string data = text_ + static_cast<char>('0' + (10 - suma % 10) % 10);
        for (const char d : data) {
            for (const char* p = kPostNet[d - '0']; *p; ++p) {
                // Each of the five flags per digit gives a full bar for 1 or a short bar for 0,
                // each followed by a wide-class space. The frame is one full bar at each end.
                out += *p == '1' ? "51" : "A1";
            }
        }
        return out + "5";
    }
    case bcCodeUPC_E0:
    case bcCodeUPC_E1:
        return upcE(digitosSuplemento(text_, 6), typ_ == bcCodeUPC_E0 ? 0 : 1);
    case bcCodeUPC_Supp2: {
        const std::string d = digitosSuplemento(text_, 2);
        // The two-digit value modulo 4 picks the parity, e.g. "34" gives 2, so "10": first digit
        // G, second L.
        const int v = std::stoi(d) % 4;
        return suplemento(d, v == 0 ? "00" : v == 1 ? "01" : v == 2 ? "10" : "11");
    }
    case bcCodeUPC_Supp5: {
        const std::string d = digitosSuplemento(text_, 5);
        // Weights are 3 on digits 1, 3 and 5 and 9 on digits 2 and 4, modulo 10. For example,
        // "12345" gives 27 + 54 = 81, so 1 and parity "10100".
        const int v = (3 * (d[0] + d[2] + d[4] - 3 * '0') + 9 * (d[1] + d[3] - 2 * '0')) % 10;
        return suplemento(d, kSupp5Paridad[v]);
    }
    case bcCode93:
    case bcCode93Extended: {
        std::vector<int> valores;
        for (const char ch : text_) {
            if (typ_ == bcCode93) {
                valores.push_back(valorCode93(ch));
                continue;
            }
            const std::string par = code39Extendido(static_cast<unsigned char>(ch));
            if (par.size() == 2) {
                // The first of a pair is one of the shift characters.
                valores.push_back(par[0] == '$'   ? 43
                                  : par[0] == '%' ? 44
                                  : par[0] == '/' ? 45
                                                  : 46);
                valores.push_back(valorCode93(par[1]));
            } else {
                valores.push_back(valorCode93(par[0]));
            }
        }
        // The second check character is computed over the data plus the first one, so these two
        // calls must stay in this order.
        valores.push_back(controlCode93(valores, 20));
        valores.push_back(controlCode93(valores, 15));
        // Start symbol; the stop has one more width, the final bar.
        std::string out = modulos("111141", true);
        for (const int v : valores) {
            out += modulos(kCode93[v], true);
        }
        return out + modulos("1111411", true);
    }
    case bcCodeCodabar: {
        std::string data = text_;
        // Text that does not begin with A–D is framed by start A and stop B; text that does is
        // used as given.
        if (data.empty() || !std::strchr("ABCD", data.front())) {
            data = "A" + data + "B";
        }
        std::string out;
        for (const char ch : data) {
            const char* p = ch ? std::strchr(kCodabarChars, ch) : nullptr;
            // Unknown characters draw as index 10, '-'. A narrow gap follows each symbol, and the
            // last one is dropped.
            out += binario(kCodabar[p ? p - kCodabarChars : 10]) + "0";
        }
        out.pop_back();
        return out;
    }
    default:
        throw praxa::PraxaError(std::string(kClassName) + ": wrong BarcodeType");
    }
}

std::string TAsBarcode::code128() {
    int start = 0;
    switch (typ_) {
    case bcCode128A:
    case bcCodeEAN128A:
        start = 103;
        break;
    case bcCode128B:
    case bcCodeEAN128B:
        start = 104;
        break;
    case bcCode128C:
    case bcCodeEAN128C:
        start = 105;
        break;
    default:
        throw praxa::PraxaError(std::string(kClassName) + ": wrong BarcodeType in Code_128");
    }
    // The start value enters the sum as it is. For example, Code128B "A" gives 104 + 33·1 = 137,
    // so check value 34.
    std::string widths = kCode128[start];
    // The check sum is kept modulo 103 as it goes: a long text must not overflow it.
    int sum = start;
    const bool ean = typ_ == bcCodeEAN128A || typ_ == bcCodeEAN128B || typ_ == bcCodeEAN128C;
    std::string data = text_;
    // EAN variants add symbol 102 after the start and, with checksum_, append a modulo-10 digit to
    // the data.
    if (ean) {
        widths += kCode128[102];
        sum += 102;
        if (checksum_) {
            data = bcchksum::CheckSumModulo10(data);
        }
    }
    std::size_t position = 1;
    auto append = [&](int value) {
        widths += kCode128[value];
        sum = (sum + value * static_cast<int>(position++ % 103)) % 103;
    };
    if (start == 105) {
        // Set C packs two digits per symbol, so an odd length gets a leading zero, e.g. "123"
        // becomes 01, 23. A pair with a non-digit encodes 0.
        if (data.size() % 2 != 0) {
            data.insert(data.begin(), '0');
        }
        for (size_t i = 0; i < data.size(); i += 2) {
            const bool pair = esDigito(data[i]) && esDigito(data[i + 1]);
            append(pair ? (data[i] - '0') * 10 + (data[i + 1] - '0') : 0);
        }
    } else {
        const bool setA = start == 103;
        for (const char ch : data) {
            const int value = setA ? codeSetA(static_cast<unsigned char>(ch))
                                   : codeSetB(static_cast<unsigned char>(ch));
            append(value < 0 ? 0 : value);
        }
    }
    widths += kCode128[sum % 103];
    widths += kCode128Stop;
    std::string elements;
    // Even positions are bars and odd ones spaces; width digit 1–4 becomes offset 0–3.
    for (size_t i = 0; i < widths.size(); ++i) {
        const int w = widths[i] - '1';
        elements += static_cast<char>(i % 2 == 0 ? '5' + w : '0' + w);
    }
    return elements;
}

void TAsBarcode::oneBarProps(char code, int& width, bool& bar, bool& shortBar) const {
    shortBar = false;
    // Any other code, such as '4' or '9', is not produced by the encoders and throws.
    if (code >= '0' && code <= '3') {
        width = modules_[code - '0'];
        bar = false;
    } else if (code >= '5' && code <= '8') {
        width = modules_[code - '5'];
        bar = true;
    } else if (code >= 'A' && code <= 'D') {
        width = modules_[code - 'A'];
        bar = true;
        shortBar = true;
    } else {
        throw praxa::PraxaError(std::string(kClassName) + ": internal Error");
    }
}

void TAsBarcode::forEachElement(const std::string& elements,
                                const std::function<void(int, bool, bool)>& draw) const {
    for (const char c : elements) {
        int w = 0;
        bool bar = false;
        bool shortBar = false;
        oneBarProps(c, w, bar, shortBar);
        draw(w, bar, shortBar);
    }
}

int TAsBarcode::Width() {
    int total = 0;
    // Re-encodes the text, so it has Encode's side effects and exceptions.
    forEachElement(Encode(), [&total](int w, bool, bool) { total += w; });
    return total;
}

void TAsBarcode::SetWidth(int wanted) {
    const int current = Width();
    // Scales modul_ by integer division, e.g. modul_ 2, width 200 and wanted 300 give 3. A result
    // below 1, such as for wanted 50, leaves modul_ unchanged.
    if (current > 0) {
        SetModul(modul_ * wanted / current);
    }
}

void TAsBarcode::DrawBarcode(QPainter& canvas) {
    // All pen, brush, font and hint changes are undone by restore() at the end.
    canvas.save();
    const std::string elements = Encode();
    const int width = Width();
    const double a = angle_ / 180.0 * std::numbers::pi;
    const double cosA = std::cos(a);
    const double sinA = std::sin(a);
    // With y growing downwards, a positive angle turns the code counter-clockwise: at 90 degrees
    // the point (width, 0) goes to (0, -width).
    auto rotate = [&](int x, int y) {
        return QPoint(static_cast<int>(std::lround(x * cosA + y * sinA)),
                      static_cast<int>(std::lround(-x * sinA + y * cosA)));
    };
    // Keep the rotated box to the right of and below (Left, Top).
    int minX = 0;
    int minY = 0;
    for (const QPoint& p :
         {rotate(0, 0), rotate(width, 0), rotate(0, height_), rotate(width, height_)}) {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
    }
    // Shifting by the negative minima keeps every corner at or beyond (left_, top_). For example,
    // at 90 degrees minY is -width, so the origin's y is top_ + width.
    const QPoint origin(left_ - minX, top_ - minY);

    canvas.setRenderHint(QPainter::Antialiasing, false);
    int s = 0;
    forEachElement(elements, [&](int w, bool bar, bool shortBar) {
        // Short bars take 2/5 of the height and start at the same edge as full bars.
        const int h = shortBar ? height_ * 2 / 5 : height_;
        // Spaces are painted too, in color_, so the background between bars is filled.
        const QColor colour = bar ? colorBar_ : color_;
        canvas.setPen(QPen(colour, 1));
        canvas.setBrush(colour);
        QPolygon polygon;
        for (const QPoint& p :
             {rotate(s, 0), rotate(s, h), rotate(s + w - 1, h), rotate(s + w - 1, 0)}) {
            polygon << p + origin;
        }
        canvas.drawPolygon(polygon);
        s += w;
    });

    // Text placement ignores angle_: it uses the unrotated left_, top_ and width, and each label
    // sits on a white box.
    if (showText_ != bcoNone) {
        canvas.setFont(showTextFont_);
        const QFontMetrics metrics(showTextFont_);
        canvas.setPen(Qt::black);
        auto writeText = [&](int x, int y, const QString& text) {
            const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
            canvas.fillRect(box, Qt::white);
            canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        };
        if (showText_ == bcoCode || showText_ == bcoBoth) {
            // Converted as Latin-1, so each byte of text_ becomes one character.
            const QString text = QString::fromLatin1(text_.c_str());
            const int tw = metrics.horizontalAdvance(text);
            int x = left_;
            if (showTextPosition_ == stpTopRight || showTextPosition_ == stpBottomRight) {
                x = left_ + width - tw;
            } else if (showTextPosition_ == stpTopCenter || showTextPosition_ == stpBottomCenter) {
                x = left_ + (width - tw) / 2;
            }
            const bool top = showTextPosition_ == stpTopLeft || showTextPosition_ == stpTopRight ||
                             showTextPosition_ == stpTopCenter;
            // Bottom positions put the text inside the bar area, its white box covering the lower
            // part of the bars.
            writeText(x, top ? top_ : top_ + height_ - metrics.height(), text);
        }
        if (showText_ == bcoTyp || showText_ == bcoBoth) {
            // The type name goes two and a half text heights below top_, at left_.
            writeText(left_, top_ + static_cast<int>(std::lround(2.5 * metrics.height())),
                      QString::fromLatin1(kTypes[typ_].name));
        }
    }
    canvas.restore();
}
