#include "Barcode.h"

#include "Errors.h"
#include "bcchksum.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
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
    default:
        // Only Code 128 is drawn by the program.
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
