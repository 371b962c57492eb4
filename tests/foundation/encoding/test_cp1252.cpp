#include "foundation/encoding/Cp1252.h"

#include <QString>
#include <gtest/gtest.h>

using praxa::Cp1252;

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string utf8 = Cp1252::decode(all);
    EXPECT_EQ(Cp1252::encode(utf8), all);
    EXPECT_EQ(Cp1252::encode(Cp1252::decodeToQString(all)), all);
}

TEST(Cp1252, KnownCharacters) {
    struct Case {
        const char* utf8;
        const char* bytes;
    };
    const Case cases[] = {
        {"Sol\u00b7licitud", "Sol\xb7licitud"},
        {"\u20ac 10", "\x80 10"},
        {"\u201cquoted\u201d \u2013 \u2026", "\x93quoted\x94 \x96 \x85"},
        {"\u0160\u017d\u0178\u0153", "\x8a\x8e\x9f\x9c"},
        {"\u00e7\u00e8\u00f2\u00ef", "\xe7\xe8\xf2\xef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252::encode(std::string(c.utf8)), c.bytes) << c.utf8;
        EXPECT_EQ(Cp1252::decode(c.bytes), c.utf8) << c.utf8;
    }
}

TEST(Cp1252, UnmappableAndInvalidBecomeQuestionMarks) {
    EXPECT_EQ(Cp1252::encode(std::string("a\u0141b\u4e2dc\U0001F600d")), "a?b?c?d");
    EXPECT_EQ(Cp1252::encode(std::string("x\xff\xc3")), "x??");
    EXPECT_EQ(Cp1252::encode(std::string("\xc3\x28")), "?(");
    EXPECT_FALSE(Cp1252::canEncode(0x0141));
    EXPECT_TRUE(Cp1252::canEncode(0x20AC));
    EXPECT_EQ(Cp1252::byteFor(0x2122), 0x99);
}

// What the user types or pastes keeps its meaning in the code page: a readable
// stand-in for each character it cannot hold, taken as the reader sees it (one
// for an emoji with its modifiers or joined ones), listed once; characters it
// holds, decomposed accents and invisible formatting cost nothing.
TEST(Cp1252, CharactersOutsideTheCodePageGetReadableStandIns) {
    struct Case {
        const char* typed;
        const char* kept;
        std::vector<Cp1252::Replacement> replaced;
    };
    const Case cases[] = {
        {"Plantilla \u2265 25 persones \u2192 creixement; cost \u2264 3.000 \u20ac",
         "Plantilla >= 25 persones -> creixement; cost <= 3.000 \u20ac",
         {{"\u2265", ">="}, {"\u2192", "->"}, {"\u2264", "<="}}},
        {"a \u2190 b \u2260 c \u2192 d \u2192 e",
         "a <- b <> c -> d -> e",
         {{"\u2190", "<-"}, {"\u2260", "<>"}, {"\u2192", "->"}}},
        {"Fet \u2713 \U0001F600", "Fet OK ?", {{"\u2713", "OK"}, {"\U0001F600", "?"}}},
        {"\U0001F44D\U0001F3FD \U0001F468\u200D\U0001F469\u200D\U0001F467 \U0001F1EA\U0001F1F8",
         "? ? ?",
         {{"\U0001F44D\U0001F3FD", "?"},
          {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "?"},
          {"\U0001F1EA\U0001F1F8", "?"}}},
        {"co\u0140laboraci\u00f3 \u0141\u00f3d\u017a",
         "col\u00b7laboraci\u00f3 ?\u00f3d?",
         {{"\u0140", "l\u00b7"}, {"\u0141", "?"}, {"\u017a", "?"}}},
        {"\u2022 punt\u00a0u \u25aa dos\u2009\u2212\u20093",
         "\u2022 punt\u00a0u \u2022 dos - 3",
         {{"\u25aa", "\u2022"}, {"\u2212", "-"}}}, // a thin space is just a space
        // Ligatures and letters of other widths (a PDF's text, an East Asian input
        // method) take their compatibility form when the code page holds all of it;
        // a form it does not hold (a fraction with its own slash) is still "?".
        {"\uFB01nan\u00e7ament \uFB02ux \uFF21\uFF11 \u2153",
         "finan\u00e7ament flux A1 ?",
         {{"\uFB01", "fi"}, {"\uFB02", "fl"}, {"\uFF21", "A"}, {"\uFF11", "1"}, {"\u2153", "?"}}},
        // Nothing visible is lost: nothing to say.
        {"caf\u0065\u0301 \u00a9\uFE0F co\u200Bop", "caf\u00e9 \u00a9 coop", {}},
        {"\u201ccometes\u201d \u2013 \u2026 \u20ac \u00b7",
         "\u201ccometes\u201d \u2013 \u2026 \u20ac \u00b7",
         {}},
    };
    for (const Case& c : cases) {
        std::vector<Cp1252::Replacement> replaced;
        const QString kept = Cp1252::withStandIns(QString::fromUtf8(c.typed), &replaced);
        EXPECT_EQ(kept.toStdString(), c.kept) << c.typed;
        EXPECT_EQ(replaced, c.replaced) << c.typed;
        EXPECT_EQ(Cp1252::decode(Cp1252::encode(kept)), kept.toStdString()) << c.typed;
    }
}
