// Tervola: the Catalan texts of the program's message numbers.
// Every text is Windows-1252, byte for byte as the program shows it.
#include "messages/Tervola.h"

#include <cstddef>

namespace {

// One table row: the message number that is looked up and its text.
struct Entry {
    // Numbers are unique, but texts need not be: 2017 and 2019 carry the same message under
    // different numbers.
    std::int32_t number;
    // Points at a literal in the table; each literal is split after a \x escape so that following
    // letters such as 'a' are not read as more hex digits of the escape.
    const char* text;
};

// Stored as static strings, so a returned pointer stays valid for the life of the library.
constexpr Entry kTexts[] = {
    {1001, "La cadena no \xe9"
           "s un nombre real v\xe0"
           "lid"},
    {1002, "La data no \xe9"
           "s v\xe0"
           "lida"},
    {2001, "El camp \xe9"
           "s obligatori"},
    {2002, "Ha d'introduir un nombre enter. Per exemple: 123"},
    {2003, "El tel\xe8"
           "fon s'ha d'introduir amb 9 d\xed"
           "gits i sense espais intermedis"},
    {2004, "Ha d'introduir un CIF v\xe0"
           "lid"},
    {2005, "Ha d'introduir un NIF o NIE v\xe0"
           "lid           "},
    {2006, "Ha d'introduir un NIF o NIE o CIF v\xe0"
           "lid"},
    {2007, "La data ha de ser posterior a 01/01/1900"},
    {2008, "Ha de posar una data v\xe0"
           "lida (dd/mm/aaaa) o (dd-mm-aaaa). Per exemple: 10/01/2005"},
    {2009, "Ha de posar una adre\xe7"
           "a de correu v\xe0"
           "lida. Per exemple: nom@empresa.cat"},
    {2010, "El codi postal s'ha d'introduir amb 5 d\xed"
           "gits. Per exemple: 08080"},
    {2011, "El percentatge ha d'estar entre 0 i 100. Per exemple: 54,61"},
    {2012, "Ha d'introduir Un n\xfa"
           "mero real v\xe0"
           "lid. Per exemple: 123,25"},
    {2013, "Ha d'introduir una quantitat positiva en euros, sense separaci\xf3"
           " de milers i usant la coma ',' del teclat alfab\xe8"
           "tic com a separador de decimals. Per exemple: 1234567,89"},
    {2014, "L'IAE ha de tenir almenys 3 d\xed"
           "gits i ser major que zero"},
    {2015, "La data no pot ser posterior a #fecha"},
    {2016, "El fax s'ha d'introduir amb 9 d\xed"
           "gits i sense espais intermedis"},
    {2017, "L'any ha de tenir 4 d\xed"
           "gits. Per exemple 2005"},
    {2018, "L'any no pot ser posterior a #a\xf1"
           "o           "},
    {2019, "L'any ha de tenir 4 d\xed"
           "gits. Per exemple 2005"},
    {2020, "Ha d'introduir un dia correcte"},
    {2021, "Ha d'introduir una quantitat positiva. Per exemple: 23"},
    {2022, "L'any ha d'estar compr\xe9"
           "s entre #a\xf1"
           "oa i #a\xf1"
           "ob"},
    {2023, "La data introdu\xef"
           "da no \xe9"
           "s v\xe0"
           "lida"},
    {2024, "Ha d'introduir una quantitat positiva i com a m\xe0"
           "xim amb dos decimals. Per exemple: 12345,67"},
    {2025, "El n\xfa"
           "mero de compte corrent no \xe9"
           "s v\xe0"
           "lid"},
    {2026, "Ha d''introduir Un n\xfa"
           "mero de la seguretat social v\xe0"
           "lid"},
};

} // namespace

// Walks the 28 entries in order and returns the first text whose number matches. Texts keep their
// trailing blanks (2005, 2018) and their '#' markers (2015, 2018, 2022) untouched. Numbers outside
// 1001–1002 and 2001–2026 get the empty literal, never a null pointer.
extern "C" TERVOLA_EXPORT const char* devuelvevalor_cat(std::int32_t number) {
    for (const Entry& entry : kTexts) {
        if (entry.number == number) {
            return entry.text;
        }
    }
    // Also a string literal, so this pointer stays valid just like the table texts.
    return "";
}
