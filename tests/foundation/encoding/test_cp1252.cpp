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
