/*
 * Checks the Catalan messages returned by devuelvevalor_cat: each number in the table must give
 * exactly the expected text as single-byte Windows-1252; 2009 is checked only by its shape;
 * numbers outside the table give an empty string; and a text already returned must still read
 * correctly after a later call.
 */
#include "messages/Tervola.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The texts below are written in UTF-8; every character in them is one Latin-1
// byte, which Windows-1252 shares.
std::string latin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xC2 || c == 0xC3) {
            // A lead byte of 0xC2 or 0xC3 starts a two-byte character in U+0080 to U+00FF. Its low
            // two bits become the top two bits and the next byte's low six bits fill the rest. For
            // "é" (C3 A9): (3 << 6) | 0x29 = 0xE9.
            out += static_cast<char>(((c & 0x03) << 6) | (utf8[++i] & 0x3F));
        } else {
            // ASCII bytes pass unchanged.
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace

TEST(Tervola, EveryTextWindows1252ByteForByte) {
    struct Case {
        int number;
        const char* text;
    };
    // The texts are compared whole, so trailing spaces such as those of 2005 and 2018 must match
    // too.
    const Case cases[] = {
        {1001, "La cadena no és un nombre real vàlid"},
        {1002, "La data no és vàlida"},
        {2001, "El camp és obligatori"},
        {2002, "Ha d'introduir un nombre enter. Per exemple: 123"},
        {2003, "El telèfon s'ha d'introduir amb 9 dígits i sense espais intermedis"},
        {2004, "Ha d'introduir un CIF vàlid"},
        {2005, "Ha d'introduir un NIF o NIE vàlid           "},
        {2006, "Ha d'introduir un NIF o NIE o CIF vàlid"},
        {2007, "La data ha de ser posterior a 01/01/1900"},
        {2008, "Ha de posar una data vàlida (dd/mm/aaaa) o (dd-mm-aaaa). Per exemple: 10/01/2005"},
        {2010, "El codi postal s'ha d'introduir amb 5 dígits. Per exemple: 08080"},
        {2011, "El percentatge ha d'estar entre 0 i 100. Per exemple: 54,61"},
        {2012, "Ha d'introduir Un número real vàlid. Per exemple: 123,25"},
        {2013, "Ha d'introduir una quantitat positiva en euros, sense separació de milers i "
               "usant la coma ',' del teclat alfabètic com a separador de decimals. Per "
               "exemple: 1234567,89"},
        {2014, "L'IAE ha de tenir almenys 3 dígits i ser major que zero"},
        {2015, "La data no pot ser posterior a #fecha"},
        {2016, "El fax s'ha d'introduir amb 9 dígits i sense espais intermedis"},
        {2017, "L'any ha de tenir 4 dígits. Per exemple 2005"},
        {2018, "L'any no pot ser posterior a #año           "},
        {2019, "L'any ha de tenir 4 dígits. Per exemple 2005"},
        {2020, "Ha d'introduir un dia correcte"},
        {2021, "Ha d'introduir una quantitat positiva. Per exemple: 23"},
        {2022, "L'any ha d'estar comprés entre #añoa i #añob"},
        {2023, "La data introduïda no és vàlida"},
        {2024, "Ha d'introduir una quantitat positiva i com a màxim amb dos decimals. Per "
               "exemple: 12345,67"},
        {2025, "El número de compte corrent no és vàlid"},
        {2026, "Ha d''introduir Un número de la seguretat social vàlid"},
    };
    for (const auto& c : cases) {
        // Both sides are compared as whole byte strings; the number after << names the case that
        // fails.
        EXPECT_EQ(std::string(devuelvevalor_cat(c.number)), latin1(c.text)) << c.number;
    }
    // 2009 ends in an example address of our choosing.
    const std::string correo = devuelvevalor_cat(2009);
    const std::string inicio = latin1("Ha de posar una adreça de correu vàlida. Per exemple: ");
    // rfind with position 0 only matches at the start, so this is a prefix check.
    EXPECT_EQ(correo.rfind(inicio, 0), 0u) << correo;
    const std::string adreca = correo.substr(inicio.size());
    const auto at = adreca.find('@');
    // The address must hold an '@' that is not its first character, with a '.' somewhere after it.
    ASSERT_NE(at, std::string::npos) << adreca;
    EXPECT_GT(at, 0u);
    EXPECT_NE(adreca.find('.', at), std::string::npos) << adreca;
}

TEST(Tervola, NumbersOutsideTheTableAreEmpty) {
    // Each value sits just outside an edge of the table, or is negative.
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
    // first is read after the second call, so it must still point to intact text.
    EXPECT_STREQ(first, again);
}
