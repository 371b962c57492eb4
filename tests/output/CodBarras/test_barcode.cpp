#include "foundation/text/Errors.h"
#include "output/CodBarras/Barcode.h"
#include "output/CodBarras/UCodbarras.h"
#include "output/CodBarras/bcchksum.h"

#include <QImage>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

TAsBarcode code128A(const std::string& text) {
    TAsBarcode b;
    b.SetTyp(bcCode128A);
    b.SetText(text);
    return b;
}

// Element widths of an encoding, bar and space alike.
std::vector<int> widths(const std::string& elements) {
    std::vector<int> out;
    for (char c : elements) {
        out.push_back(c >= '5' ? c - '4' : c - '0' + 1);
    }
    return out;
}

} // namespace

TEST(Barcode, Code128AOfOneLetterAndOfNothing) {
    // "A": start A, value 33, check (103 + 33) mod 103 = 33, stop.
    TAsBarcode a = code128A("A");
    EXPECT_EQ(a.Encode(), "605351"
                          "505262"
                          "505262"
                          "6270506");
    EXPECT_EQ(a.Encode().size(), 25u);
    EXPECT_EQ(a.Width(), 46);
    // Empty: start A, check value 0 ("212222"), stop.
    TAsBarcode empty = code128A("");
    EXPECT_EQ(empty.Encode(), "605351"
                              "606161"
                              "6270506");
    // A lower-case letter is outside code set A: drawn as a blank (value 0).
    EXPECT_EQ(code128A("a").Encode(), code128A(" ").Encode());
}

TEST(Barcode, EverySymbolIsElevenModulesWithEvenBars) {
    // Each printable character of code set A, and B/C encodings, must give data
    // symbols of 11 modules whose bars add up to an even number.
    struct Case {
        TBarcodeType typ;
        std::string text;
    };
    std::string all;
    for (int c = 32; c <= 95; ++c) {
        all += static_cast<char>(c);
    }
    for (const Case& k : {Case{bcCode128A, all}, Case{bcCode128B, "az{}~"},
                          Case{bcCode128C, "0123456789"}, Case{bcCodeEAN128B, "x1"}}) {
        TAsBarcode b;
        b.SetTyp(k.typ);
        b.SetText(k.text);
        const std::vector<int> w = widths(b.Encode());
        ASSERT_EQ((w.size() - 7) % 6, 0u);
        for (size_t s = 0; s + 7 < w.size(); s += 6) {
            EXPECT_EQ(w[s] + w[s + 1] + w[s + 2] + w[s + 3] + w[s + 4] + w[s + 5], 11) << s;
            EXPECT_EQ((w[s] + w[s + 2] + w[s + 4]) % 2, 0) << s;
        }
    }
}

TEST(Barcode, KnownSymbolsAndChecks) {
    // Code set C pairs "12" "34" and an odd length padded with "0".
    TAsBarcode c;
    c.SetTyp(bcCode128C);
    c.SetText("1234");
    TAsBarcode odd;
    odd.SetTyp(bcCode128C);
    odd.SetText(" 234 ");
    // (105 + 12*1 + 34*2) mod 103 = 82 "121241"; "0234" is 02, 34: (105 + 2 + 68) mod 103
    // = 72 "122411".
    EXPECT_EQ(c.Encode().substr(18, 6), "515180");
    EXPECT_EQ(odd.Encode().substr(18, 6), "516350");
    EXPECT_EQ(odd.Text(), "234");
    TAsBarcode letters;
    letters.SetTyp(bcCode128C);
    letters.SetText("12a");
    EXPECT_THROW(letters.Encode(), praxa::PraxaError);
    TAsBarcode wrong;
    wrong.SetTyp(static_cast<TBarcodeType>(23));
    EXPECT_THROW(wrong.Encode(), praxa::PraxaError);
    EXPECT_EQ(bcchksum::CheckSumModulo10("1234567"), "12345670");
    EXPECT_EQ(bcchksum::CheckSumModulo10("400638133393"), "4006381333931");
}

TEST(Barcode, CheckSumOfALongTextStaysModulo103) {
    // 9,000 characters of value 63: the plain sum would pass 2^31.
    const std::size_t n = 9000;
    const long long check = (103 + 63LL * static_cast<long long>(n * (n + 1) / 2)) % 103;
    ASSERT_LT(check, 64);
    const std::string symbol = code128A(std::string(1, static_cast<char>(32 + check))).Encode();
    const std::string encoded = code128A(std::string(n, '_')).Encode();
    ASSERT_EQ(encoded.size(), 6 * (n + 2) + 7);
    EXPECT_EQ(encoded.substr(6 * (n + 1), 6), symbol.substr(6, 6));
}

// The bars of a picture's row 15 from column 1, as element widths.
std::vector<int> barsOf(const QImage& image) {
    std::vector<int> out;
    bool black = true;
    int run = 0;
    for (int x = 1; x < image.width(); ++x) {
        const bool b = qGray(image.pixel(x, 15)) < 128;
        if (b == black) {
            ++run;
        } else {
            out.push_back(run);
            black = b;
            run = 1;
        }
    }
    if (black) {
        out.push_back(run);
    }
    return out;
}

TEST(Barcode, EveryCodeIsDrawnWholeUnlessCode128CannotCarryIt) {
    // The picture is widened for a long code; lower-case letters take code set B.
    struct Case {
        const char* text;
        int width; // 0: refused
        TBarcodeType typ;
    };
    const Case cases[] = {
        {"PRAXA18-2018000001", 300, bcCode128A},
        {"PRAXA18-1234567890123456", 300, bcCode128A}, // 16-character code: 300 pixels
        {"PRAXA18-12345678901234567", 311, bcCode128A},
        {"PRAXA18-1234567890123456789012345", 399, bcCode128A},
        {"PRAXA18-18ab", 300, bcCode128B},
        {"PRAXA18-1<&>", 300, bcCode128A},
        {"PRAXA18-1\t2", 300, bcCode128A},
        {"PRAXA18-", 300, bcCode128A},
        {"PRAXA18-18\xC3\x87", 0, bcCode128A},    // Ç
        {"PRAXA18-1\xE2\x82\xAC", 0, bcCode128A}, // €
        {"PRAXA18-\tab", 0, bcCode128A},          // a control character beside lower case
    };
    for (const Case& k : cases) {
        const QString text = QString::fromUtf8(k.text);
        QImage image(300, 37, QImage::Format_RGB32);
        image.fill(Qt::red);
        if (k.width == 0) {
            EXPECT_THROW(DibujarCodigoBarras(image, text), praxa::PraxaError) << k.text;
            EXPECT_EQ(image.width(), 300);
            EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0)) << k.text;
            continue;
        }
        ASSERT_NO_THROW(DibujarCodigoBarras(image, text)) << k.text;
        EXPECT_EQ(image.width(), k.width) << k.text;
        EXPECT_EQ(image.height(), 37);
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << k.text;
        // The bars are those of the whole text in its code set.
        TAsBarcode whole;
        whole.SetTyp(k.typ);
        whole.SetText(text.toStdString());
        EXPECT_EQ(barsOf(image), widths(whole.Encode())) << k.text;
    }
    // The refusal names what cannot be carried.
    QImage image(300, 37, QImage::Format_RGB32);
    try {
        DibujarCodigoBarras(image, QStringLiteral("PRAXA18-1\u20ac2\u00c7"));
        ADD_FAILURE();
    } catch (const praxa::PraxaError& e) {
        EXPECT_NE(std::string(e.what()).find("\u00ab\u20ac\u00bb, \u00ab\u00c7\u00bb"),
                  std::string::npos)
            << e.what();
    }
    // A code of thousands of characters is drawn whole; one of millions is refused
    // before any picture is made.
    EXPECT_NO_THROW(DibujarCodigoBarras(image, QString(3000, QChar('9'))));
    EXPECT_EQ(image.width(), 1 + 11 * 3002 + 13);
    EXPECT_THROW(DibujarCodigoBarras(image, QString(9000000, QChar('9'))), praxa::PraxaError);
}

TEST(Barcode, ModulOnlyAcceptsOneToFortyNine) {
    TAsBarcode b = code128A("A");
    for (int bad : {0, 50, -1}) {
        b.SetModul(bad);
        EXPECT_EQ(b.Modul(), 1);
    }
    b.SetModul(2);
    EXPECT_EQ(b.Width(), 92);
    b.SetWidth(46);
    EXPECT_EQ(b.Modul(), 1);
    b.SetWidth(20); // 1 * 20 div 46 = 0: ignored
    EXPECT_EQ(b.Modul(), 1);
}

TEST(Barcode, DrawnFromPixelOneWithoutQuietZone) {
    QImage image(300, 37, QImage::Format_RGB32);
    DibujarCodigoBarras(image, QStringLiteral("A"));
    auto black = [&](int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    // Start A "211412": bar 2, space 1, bar 1, space 4, bar 1, space 2.
    const std::string expectedRow = "0110100001001";
    std::string row;
    for (int x = 0; x < 13; ++x) {
        row += black(x, 15) ? '1' : '0';
    }
    EXPECT_EQ(row, expectedRow);
    EXPECT_FALSE(black(1, 0));
    EXPECT_TRUE(black(1, 1));
    EXPECT_TRUE(black(1, 31));
    EXPECT_FALSE(black(1, 32));
    // The stop pattern ends with a bar of 2 in columns 45 and 46; nothing after.
    EXPECT_TRUE(black(45, 15));
    EXPECT_TRUE(black(46, 15));
    EXPECT_FALSE(black(47, 15));
}

TEST(Barcode, OtherSymbologiesHaveTheirStandardShape) {
    struct Case {
        TBarcodeType typ;
        std::string text;
        int width;
    };
    // EAN-13/UPC-A: 95 modules; EAN-8: 67; interleaved 2 of 5 "12": start 4,
    // two digits of 2 wide and 3 narrow each, stop 4 (wide = 2).
    for (const Case& k :
         {Case{bcCodeEAN13, "400638133393", 95}, Case{bcCodeEAN8, "9638507", 67},
          Case{bcCodeUPC_A, "03600029145", 95}, Case{bcCode_2_5_interleaved, "12", 4 + 14 + 4}}) {
        TAsBarcode b;
        b.SetTyp(k.typ);
        b.SetText(k.text);
        EXPECT_EQ(b.Width(), k.width) << k.text;
    }
    // EAN-13 "4006381333931": guard, then 0 in L (space 3, bar 2, space 1, bar 1).
    TAsBarcode e;
    e.SetTyp(bcCodeEAN13);
    e.SetText("400638133393");
    EXPECT_EQ(e.Encode().substr(0, 7), "5052605");
    // UPC-E "425261" stands for 04210000526, check digit 4: its first digit is even (G).
    TAsBarcode upce;
    upce.SetTyp(bcCodeUPC_E0);
    upce.SetText("425261");
    EXPECT_EQ(upce.Encode().substr(3, 4), "1705");
    // Code 93 "TEST93" checks: C = "+" (value 41), K = "6"; the symbol ends with them.
    TAsBarcode c93;
    c93.SetTyp(bcCode93);
    c93.SetText("TEST93");
    const std::string e93 = c93.Encode();
    EXPECT_EQ(e93.substr(e93.size() - 7 - 12, 12), "507060"
                                                   "515250");
    // Code 39: every character has three wide elements of nine, then a narrow gap.
    TAsBarcode c39;
    c39.SetTyp(bcCode39Extended);
    c39.SetText("Ab-9");
    const std::string s = c39.Encode();
    ASSERT_EQ(s.size(), 7u * 10 - 1); // *, A, +B, -, 9, *
    for (size_t i = 0; i < s.size(); i += 10) {
        const std::string symbol = s.substr(i, 9);
        EXPECT_EQ(std::count_if(symbol.begin(), symbol.end(),
                                [](char ch) { return ch == '6' || ch == '1'; }),
                  3)
            << i;
    }
}
