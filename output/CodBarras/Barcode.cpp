#include "Barcode.h"

#include "Errors.h"
#include "bcchksum.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

const char* const kClassName = "TAsBarcode";

struct TypInfo {
    const char* name;
    bool digitsOnly;
};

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
const char* const kCode128Stop = "2331112";

int codeSetA(unsigned char c) {
    if (c >= 32 && c <= 95) {
        return c - 32;
    }
    if (c < 32) {
        return c + 64;
    }
    return -1;
}

int codeSetB(unsigned char c) {
    return c >= 32 && c <= 126 ? c - 32 : -1;
}

bool esDigito(char c) {
    return c >= '0' && c <= '9';
}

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
        out += static_cast<char>((barra ? '5' : '0') + (c == '1' ? 1 : 0));
        barra = !barra;
    }
    return out;
}

// Module symbologies (EAN, UPC): width digits 1-4, alternating from `barra`.
std::string modulos(const std::string& anchos, bool barra) {
    std::string out;
    for (const char c : anchos) {
        out += static_cast<char>((barra ? '5' : '0') + (c - '1'));
        barra = !barra;
    }
    return out;
}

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
    if (texto.size() >= longitud) {
        return texto.substr(texto.size() - longitud);
    }
    texto.insert(0, longitud - 1 - texto.size(), '0');
    return bcchksum::CheckSumModulo10(texto);
}

} // namespace

void TAsBarcode::changed() {
    if (OnChange) {
        OnChange();
    }
}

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
    if (v >= 1 && v < 50 && v != modul_) {
        modul_ = v;
        changed();
    }
}

std::string TAsBarcode::BarcodeTypName(TBarcodeType typ) {
    if (typ < 0 || typ > kLastType) {
        return {};
    }
    return kTypes[typ].name;
}

void TAsBarcode::computeWidths() {
    // The ratio only matters for symbologies with wide elements.
    if (typ_ == bcCode_2_5_matrix) {
        ratio_ = std::clamp(ratio_, 2.25, 3.0);
    } else if (typ_ != bcCode128A && typ_ != bcCode128B && typ_ != bcCode128C && typ_ != bcCode93 &&
               typ_ != bcCode93Extended && typ_ != bcCodeMSI && typ_ != bcCodePostNet &&
               typ_ != bcCodeEAN128A && typ_ != bcCodeEAN128B && typ_ != bcCodeEAN128C) {
        ratio_ = std::clamp(ratio_, 2.0, 3.0);
    }
    const int wide = static_cast<int>(std::lround(modul_ * ratio_));
    modules_[0] = modul_;
    modules_[1] = wide;
    modules_[2] = wide * 3 / 2;
    modules_[3] = wide * 2;
}

std::string TAsBarcode::Encode() {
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
        std::string data = checksum_ ? bcchksum::CheckSumModulo10(text_) : text_;
        if (data.size() % 2 != 0) {
            data.insert(data.begin(), '0');
        }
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
            const int v = p && ch != '\0' ? static_cast<int>(p - kCode39Chars) : 38; // blank
            out += binario(kCode39[v]) + "0";
            return v;
        };
        simbolo('*');
        int suma = 0;
        for (const char ch : data) {
            const int v = simbolo(ch);
            suma += v < 43 ? v : 0;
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
        return ean(d.substr(1), kEan13Paridad[d[0] - '0']);
    }
    case bcCodeUPC_A: {
        return ean(digitosEan(text_, 12), "000000");
    }
    default:
        // The program draws Code 128 only; these symbologies were never needed.
        throw praxa::PraxaError(std::string(kClassName) + ": " + kTypes[typ_].name +
                                " is not available");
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
    std::string widths = kCode128[start];
    int sum = start;
    const bool ean = typ_ == bcCodeEAN128A || typ_ == bcCodeEAN128B || typ_ == bcCodeEAN128C;
    std::string data = text_;
    if (ean) {
        widths += kCode128[102];
        sum += 102;
        if (checksum_) {
            data = bcchksum::CheckSumModulo10(data);
        }
    }
    int position = 1;
    auto append = [&](int value) {
        widths += kCode128[value];
        sum += value * position++;
    };
    if (start == 105) {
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
    for (size_t i = 0; i < widths.size(); ++i) {
        const int w = widths[i] - '1';
        elements += static_cast<char>(i % 2 == 0 ? '5' + w : '0' + w);
    }
    return elements;
}

void TAsBarcode::oneBarProps(char code, int& width, bool& bar, bool& shortBar) const {
    shortBar = false;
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

int TAsBarcode::Width() {
    const std::string elements = Encode();
    int total = 0;
    for (const char c : elements) {
        int w = 0;
        bool bar = false;
        bool shortBar = false;
        oneBarProps(c, w, bar, shortBar);
        total += w;
    }
    return total;
}

void TAsBarcode::SetWidth(int wanted) {
    const int current = Width();
    if (current > 0) {
        SetModul(modul_ * wanted / current);
    }
}

void TAsBarcode::DrawBarcode(QPainter& canvas) {
    canvas.save();
    const std::string elements = Encode();
    const int width = Width();
    const double a = angle_ / 180.0 * std::numbers::pi;
    const double cosA = std::cos(a);
    const double sinA = std::sin(a);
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
    const QPoint origin(left_ - minX, top_ - minY);

    canvas.setRenderHint(QPainter::Antialiasing, false);
    int s = 0;
    for (const char c : elements) {
        int w = 0;
        bool bar = false;
        bool shortBar = false;
        oneBarProps(c, w, bar, shortBar);
        const int h = shortBar ? height_ * 2 / 5 : height_;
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
    }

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
            writeText(x, top ? top_ : top_ + height_ - metrics.height(), text);
        }
        if (showText_ == bcoTyp || showText_ == bcoBoth) {
            writeText(left_, top_ + static_cast<int>(std::lround(2.5 * metrics.height())),
                      QString::fromLatin1(kTypes[typ_].name));
        }
    }
    canvas.restore();
}
