/*
 * Table-driven checks of the field validators and of the error-message lookup. Each validator
 * takes the text and a message slot and returns a verdict; on failure the message is an error
 * code, or for a few validators a full sentence, and on success it is cleared. checkInPlace runs
 * every Case on a fresh copy of its input and compares the verdict, the message and the text left
 * afterwards. checkPlain also asserts that the text is untouched, so only the normalising
 * validators (NIF, amounts, maximum length) go through checkInPlace directly. Validators with
 * extra arguments are adapted with small lambdas.
 */
#include "foundation/app/AppPaths.h"
#include "foundation/text/UMenErr.h"
#include "foundation/text/UValidaciones.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace UValidaciones;

namespace {

// One row: the input, the expected verdict, the expected message (empty on success) and the
// expected text after the call.
struct Case {
    std::string in;
    bool valid;
    std::string message;
    std::string out; // text after the call (in-place validators)
};

// Validator is any callable taking (std::string&, std::string&) and returning bool, so plain
// functions and adapter lambdas both fit.
template <typename Validator> void checkInPlace(Validator v, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        std::string text = c.in;
        // Presetting a non-empty message makes an expected empty message meaningful: a validator
        // that leaves the slot alone on success fails here.
        std::string message = "stale";
        // The input is streamed after each expectation so that a failure names its row.
        EXPECT_EQ(v(text, message), c.valid) << "'" << c.in << "'";
        EXPECT_EQ(message, c.message) << "'" << c.in << "'";
        EXPECT_EQ(text, c.out) << "'" << c.in << "'";
    }
}

template <typename Validator> void checkPlain(Validator v, const std::vector<Case>& cases) {
    checkInPlace(
        [&](std::string& text, std::string& message) {
            // A snapshot taken before the call lets any change to the text count as a failure, on
            // top of the out column.
            const std::string before = text;
            const bool valid = v(text, message);
            EXPECT_EQ(text, before);
            return valid;
        },
        cases);
}

} // namespace

// vEntero covers the 32-bit int range: -2147483648 passes and 2147483648 fails. For vTelefono nine
// digits pass, while eight digits or an inner space fail. An empty field passes for both.
TEST(UValidaciones, DigitFields) {
    checkPlain(vEntero, {{"123", true, "", "123"},
                         {"-2147483648", true, "", "-2147483648"},
                         {"2147483648", false, "2002", "2147483648"},
                         {"12a", false, "2002", "12a"},
                         {"$10", false, "2002", "$10"},
                         {"", true, "", ""}});
    checkPlain(vTelefono, {{"931234567", true, "", "931234567"},
                           {"93 1234567", false, "2003", "93 1234567"},
                           {"93123456", false, "2003", "93123456"},
                           {"", true, "", ""}});
    checkPlain(vFax,
               {{"931234567", true, "", "931234567"}, {"9312345a7", false, "2016", "9312345a7"}});
    // Five digits pass; four digits, or a letter in the place of a digit, fail with the same code.
    checkPlain(vCodigoPostal, {{"08080", true, "", "08080"},
                               {"8080", false, "2010", "8080"},
                               {"0808O", false, "2010", "0808O"}});
    // The day must be a number from 1 to 31: 0 and 32 fail just as a non-digit does.
    checkPlain(vDia, {{"1", true, "", "1"},
                      {"31", true, "", "31"},
                      {"0", false, "2020", "0"},
                      {"32", false, "2020", "32"},
                      {"x", false, "2020", "x"}});
}

// A valid number is rewritten without dots, hyphens or spaces and in upper case, so "12.345.678-z"
// becomes "12345678Z". An invalid one stays as typed. The check letter is verified (12345678Z
// passes, 12345678A fails), and so are the leading letter and the length. Input that strips to
// nothing, such as " - ", passes as an empty field and is cleared.
TEST(UValidaciones, NifAndNie) {
    checkInPlace(vNIF, {{"12.345.678-z", true, "", "12345678Z"},
                        {"X1234567L", true, "", "X1234567L"},
                        {"x-1234567-l", true, "", "X1234567L"},
                        {"X1234567A", false, "2005", "X1234567A"},
                        {"Y1234567X", true, "", "Y1234567X"},
                        {"12345678A", false, "2005", "12345678A"},
                        {"A12345678", false, "2005", "A12345678"},
                        {"K1234567L", true, "", "K1234567L"},
                        {"Z", false, "2005", "Z"},
                        {"5", false, "2005", "5"},
                        {"123456789012Z", false, "2005", "123456789012Z"},
                        {"", true, "", ""},
                        {" - ", true, "", ""}});
}

// The NIF and NIE forms above still pass, and company forms are added: a letter, seven digits and
// a control character. For the digits 1234567 the weighted sum s is 26, so the control digit is 4.
// That is why B12345674 passes and B12345675 fails, and why the letter form P takes D. A wrong
// kind of control (A with J, B with A), a letter among the digits, a short number or a non-ASCII
// first character all fail.
TEST(UValidaciones, NifNieOrCif) {
    checkInPlace(vNIFCIF, {{"B12345674", true, "", "B12345674"},
                           {"b-12345674", true, "", "B12345674"},
                           {"B12345675", false, "2006", "B12345675"},
                           {"P1234567D", true, "", "P1234567D"},
                           {"P1234567E", false, "2006", "P1234567E"},
                           {"N12345678", true, "", "N12345678"},
                           {"A1234567J", false, "2006", "A1234567J"},
                           {"B1234567A", false, "2006", "B1234567A"},
                           {"B12A45674", false, "2006", "B12A45674"},
                           {"B1234567", false, "2006", "B1234567"},
                           {"12345678Z", true, "", "12345678Z"},
                           {"12345678A", false, "2006", "12345678A"},
                           {"X1234567L", true, "", "X1234567L"},
                           {"\xc3\x91"
                            "1234567",
                            false, "2006",
                            "\xc3\x91"
                            "1234567"},
                           {" . ", true, "", ""}});
    // s mod 10 = 0 gives the control digit 0 and the letter J: B00000000 has s = 0.
    checkInPlace(vNIFCIF,
                 {{"B00000000", true, "", "B00000000"}, {"A0000000J", true, "", "A0000000J"}});
}

// An address needs text before the '@' and a dot inside the part after it: a dot right after the
// '@', a trailing dot, no '@' or no dot after it all fail. Two addresses are reported with the
// full sentence below instead of a code.
TEST(UValidaciones, Email) {
    const std::string twice = "No pot haver m\xc3\xa9s d'un mail al camp mail";
    checkPlain(vEmail, {{"a@b.c", true, "", "a@b.c"},
                        {"a@.bc", false, "2009", "a@.bc"},
                        {"@b.c", false, "2009", "@b.c"},
                        {"a@b.", false, "2009", "a@b."},
                        {"ab.c", false, "2009", "ab.c"},
                        {"a.b@c", false, "2009", "a.b@c"},
                        {"a@b.c@d.e", false, twice, "a@b.c@d.e"},
                        {"", true, "", ""}});
}

// The decimal separator is a comma and the bounds 0 to 100 are inclusive, so 100,01 fails. A dot,
// a percent sign, two commas or a bare comma also fail.
TEST(UValidaciones, PercentAndAmounts) {
    checkPlain(vPorcentaje, {{"100", true, "", "100"},
                             {"54,61", true, "", "54,61"},
                             {"0", true, "", "0"},
                             {"100,01", false, "2011", "100,01"},
                             {"50%", false, "2011", "50%"},
                             {"1,2,3", false, "2011", "1,2,3"},
                             {",", false, "2011", ","},
                             {"1.000", false, "2011", "1.000"}});
    // A valid amount is rewritten with thousands dots and exactly two decimals: 1234567,891
    // becomes 1.234.567,89 and 0 becomes 0,00. 0,135 rounds up to 0,14. Negative amounts and
    // non-digits fail, and the text is left as typed.
    checkInPlace(vImportePositivo, {{"-1", false, "2013", "-1"},
                                    {"1234567,891", true, "", "1.234.567,89"},
                                    {"1234,5", true, "", "1.234,50"},
                                    {"0", true, "", "0,00"},
                                    {"0,125", true, "", "0,12"}, // a tie goes to the even
                                    {"0,135", true, "", "0,14"},
                                    {"12a", false, "2013", "12a"},
                                    {"", true, "", ""}});
    // Negative amounts are accepted and formatted the same way, with the sign kept in front.
    checkInPlace(vImporte, {{"-1234,5", true, "", "-1.234,50"}, {"x", false, "2013", "x"}});
    // This validator uses its own code, and it rejects a negative value even when the value is as
    // small as -0,01.
    checkInPlace(vPositivoDosDecimales, {{"12345,67", true, "", "12.345,67"},
                                         {"-0,01", false, "2024", "-0,01"},
                                         {"1,2,3", false, "2024", "1,2,3"}});
}

// vAnyo picks among three codes. A non-digit or empty text gets 2019. A value above highest gets
// 2018, and five digits (20190) count as too high. A three-digit value gets 2017. Unlike most
// validators here, an empty year fails.
TEST(UValidaciones, Years) {
    // This adapter binds the upper limit. Its const text parameter still binds to the std::string&
    // that checkPlain passes.
    const auto anyo = [](int highest) {
        return [highest](const std::string& t, std::string& m) { return vAnyo(t, highest, m); };
    };
    checkPlain(anyo(2018), {{"2018", true, "", "2018"},
                            {"abc", false, "2019", "abc"},
                            {"2019", false, "2018", "2019"},
                            {"20190", false, "2018", "20190"},
                            {"201", false, "2017", "201"},
                            {"", false, "2019", ""}});
    // Both bounds are inclusive. A year outside the range gets 2022, while a signed value or an
    // empty text gets 2017.
    const auto rango = [](const std::string& t, std::string& m) {
        return vRangoAnyos(t, 2000, 2020, m);
    };
    checkPlain(rango, {{"2000", true, "", "2000"},
                       {"2020", true, "", "2020"},
                       {"1999", false, "2022", "1999"},
                       {"2021", false, "2022", "2021"},
                       {"+200", false, "2017", "+200"},
                       {"", false, "2017", ""}});
}

// vFechaMes takes a day, a month name, a year and a language. Month names must match the
// language's table exactly: the Catalan names end in a space, so the same name without it fails. A
// Spanish name under "cat", or an unknown language, fails too. 29 February passes in 2016 and
// fails in 2017. An empty day or month passes without a message, while an empty year fails.
TEST(UValidaciones, DayMonthYear) {
    struct DateCase {
        const char* day;
        const char* month;
        const char* year;
        const char* language;
        const char* message;
    };
    const DateCase cases[] = {
        {"31", "Febrer ", "2018", "cat", "1002"},    {"1", "Mar\xc3\xa7 ", "2018", "cat", ""},
        {"1", "Mar\xc3\xa7", "2018", "cat", "1002"}, {"29", "Febrer ", "2016", "cat", ""},
        {"29", "FEBRERO", "2017", "es", "1002"},     {"29", "FEBRERO", "2016", "es", ""},
        {"29", "FEBRERO", "2016", "cat", "1002"},    {"1", "Gener ", "2016", "en", "1002"},
        {"x", "Gener ", "2016", "cat", "1002"},      {"1", "Gener ", "", "cat", "1002"},
        {"", "Gener ", "2016", "cat", ""},           {"1", "", "2016", "cat", ""},
    };
    for (const auto& c : cases) {
        std::string message = "stale";
        // The expected verdict is derived from the row: it is true exactly when the expected
        // message is empty.
        EXPECT_EQ(vFechaMes(c.day, c.month, c.year, c.language, message), *c.message == '\0')
            << c.day << c.month << c.year;
        EXPECT_EQ(message, c.message) << c.day << c.month << c.year;
    }
    // Both tables are indexed from zero, so index 8 holds the ninth month. The Catalan entries
    // carry a trailing space and the Spanish ones are upper case.
    EXPECT_EQ(CatalanMonthNames[8], "Setembre ");
    EXPECT_EQ(SpanishMonthNames[8], "SEPTIEMBRE");
}

TEST(UValidaciones, LongitudMaxima) {
    const auto len = [](int n) {
        return [n](std::string& t, std::string& m) { return vLongitudMaxima(t, n, m); };
    };
    const std::string prefix = "El valor introdu\xc3\xaft ha de ser menor o igual que ";
    checkInPlace(len(5), {{"99,99", true, "", "99,99"},
                          {"100", false, prefix + "99,99.", ""},
                          {"abc", false, "Error en la comprobaci\xc3\xb3n vLongitudMaxima", ""},
                          {"", true, "", ""}});
    checkInPlace(len(13), {{"10000000000", false, prefix + "9.999.999.999,99.", ""},
                           {"9.999.999.999,99", true, "", "9.999.999.999,99"}});
    checkInPlace(len(2), {{"1", false, prefix + "0,99.", ""}});
    checkInPlace(len(0), {{"123456", true, "", "123456"}});
}

// With the program directory pointing at an empty temporary folder, ObtenerMensaje answers a
// missing-library text in Catalan or Spanish, and a fixed text for any other language.
// LeerMensajeLibreria answers its fallback.
TEST(UMenErr, LanguagesAndMissingLibraries) {
    QTemporaryDir empty;
    praxa::AppPaths::setProgramDir(empty.path().toStdString());
    EXPECT_EQ(UMenErr::ObtenerMensaje("2010", "cat"), "No es troba la llibreria Tervola.dll");
    EXPECT_EQ(UMenErr::ObtenerMensaje("2010", "es"), "No se encuentra la libreria Kestrum.dll");
    EXPECT_EQ(UMenErr::ObtenerMensaje("2010", "en"), "Idioma no definido.");
    EXPECT_EQ(UMenErr::LeerMensajeLibreria("2010", "es"), "No Definido");
    // Resetting the directory keeps later tests from seeing the temporary folder, which is removed
    // when empty goes out of scope.
    praxa::AppPaths::setProgramDir({});
}
