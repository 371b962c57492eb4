#include "Tervola.h"

#include <gtest/gtest.h>

#include <string>

TEST(Tervola, TextsAreWindows1252ByteForByte) {
    struct Case {
        int number;
        std::string text;
    };
    const Case cases[] = {
        {1001, "La cadena no \xe9s un nombre real v\xe0lid"},
        {2003, "El tel\xe8"
               "fon s'ha d'introduir amb 9 d\xed"
               "gits i sense espais intermedis"},
        {2005, "Ha d'introduir un NIF o NIE v\xe0lid           "},
        {2018, "L'any no pot ser posterior a #a\xf1o           "},
        {2012, "Ha d'introduir Un n\xfamero real v\xe0lid. Per exemple: 123,25"},
        {2026, "Ha d''introduir Un n\xfamero de la seguretat social v\xe0lid"},
        {2022, "L'any ha d'estar compr\xe9s entre #a\xf1oa i #a\xf1ob"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(devuelvevalor_cat(c.number)), c.text) << c.number;
    }
    EXPECT_EQ(std::string(devuelvevalor_cat(2017)), std::string(devuelvevalor_cat(2019)));
    EXPECT_EQ(std::string(devuelvevalor_cat(2009))
                  .rfind("Ha de posar una adre\xe7"
                         "a de correu v\xe0lida. Per exemple: ",
                         0),
              0u);
    EXPECT_NE(std::string(devuelvevalor_cat(2009)).find('@'), std::string::npos);
}

TEST(Tervola, EveryNumberOfTheTableAnswersAndOthersAreEmpty) {
    for (int n : {1001, 1002}) {
        EXPECT_FALSE(std::string(devuelvevalor_cat(n)).empty()) << n;
    }
    for (int n = 2001; n <= 2026; ++n) {
        EXPECT_FALSE(std::string(devuelvevalor_cat(n)).empty()) << n;
    }
    for (int n : {0, 1000, 1003, 2000, 2027, -1, -2001}) {
        EXPECT_EQ(std::string(devuelvevalor_cat(n)), "") << n;
    }
}

TEST(Tervola, TwoCallsInARowKeepBothTexts) {
    const std::string a = devuelvevalor_cat(2001);
    const std::string b = devuelvevalor_cat(1002);
    EXPECT_EQ(a, "El camp \xe9s obligatori");
    EXPECT_EQ(b, "La data no \xe9s v\xe0lida");
    const char* first = devuelvevalor_cat(2004);
    const char* again = devuelvevalor_cat(2004);
    EXPECT_STREQ(first, again);
}
