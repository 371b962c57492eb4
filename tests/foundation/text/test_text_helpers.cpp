/*
 * Checks the text, number, date, version and file-listing helpers against fixed cases. Tests that
 * turn reals, amounts, dates and years into text or back run under CommaDecimalLocale. It sets a
 * comma locale in the C++ global locale, in the C locale and in Qt, so a helper that used any of
 * them would read or print differently and fail. Conversion errors surface as MessageNumberError,
 * which messageOf turns into the message number.
 */
#include "foundation/text/Errors.h"
#include "foundation/text/UCadenas.h"
#include "foundation/text/UUtilidades.h"

#include <QDate>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <locale>
#include <sstream>

using namespace UCadenas;
using namespace UUtilidades;

namespace {

// Commas as decimal separator and dots as grouping, everywhere a locale could leak
// in: the C++ global locale (streams), the C locale when the system has it, and Qt.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // Grouping by three puts a dot between thousands, so 1234.5 prints as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
};

class CommaDecimalLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // std::locale::global returns the locale it replaces, which is kept for TearDown. The new
        // locale owns the facet and deletes it.
        previous_ = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
        // The C locale name is copied into a string before the next setlocale call, which may
        // reuse the buffer the returned pointer refers to.
        previousC_ = std::setlocale(LC_ALL, nullptr);
        // scripts/setup.sh generates ca_ES.UTF-8; without it only the C++ locale changes.
        if (std::setlocale(LC_ALL, "ca_ES.UTF-8")) {
            ASSERT_STREQ(std::localeconv()->decimal_point, ",");
        }
        QLocale::setDefault(QLocale(QLocale::Catalan, QLocale::Spain));
        std::ostringstream probe;
        probe << 1234.5;
        // Shows that the stream locale is in force before any case runs.
        ASSERT_EQ(probe.str(), "1.234,5");
    }
    void TearDown() override {
        std::locale::global(previous_);
        std::setlocale(LC_ALL, previousC_.c_str());
        // Qt is returned to the C locale, not to whatever default it had before SetUp.
        QLocale::setDefault(QLocale::c());
    }

private:
    std::locale previous_;
    std::string previousC_;
};

// Returns the number carried by a MessageNumberError, or "no error" when the call returns
// normally. Other exceptions pass through to the test.
std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const praxa::MessageNumberError& e) {
        return e.number();
    }
    return "no error";
}

} // namespace

// Splits on tabs into three fields. A single field goes to the last, two go to the first and last,
// and everything after the second tab, tabs included, stays in the third.
TEST(UCadenas, SeparatorsAndFields) {
    using Fields = std::array<std::string, 3>;
    EXPECT_EQ(SepararTresCampos("08001"), (Fields{"", "", "08001"}));
    EXPECT_EQ(SepararTresCampos("a\tb"), (Fields{"a", "", "b"}));
    EXPECT_EQ(SepararTresCampos("a\tb\tc\td"), (Fields{"a", "b", "c\td"}));
    EXPECT_EQ(SepararTresCampos("\t\t"), (Fields{"", "", ""}));

    EXPECT_EQ(QuitarPuntos("1.234.567,8"), "1234567,8");
    EXPECT_EQ(QuitarSeparadores("a b,c-d.e/f:g;h\\i_j"), "abcdefghij");
    // Only a single character is searched for. A two-byte UTF-8 character is replaced, while the
    // two-letter "ab" and an empty search change nothing.
    EXPECT_EQ(ReemplazarCaracter("1,5;2,5", ",", "."), "1.5;2.5");
    EXPECT_EQ(ReemplazarCaracter("Sol\xc2\xb7licitud", "\xc2\xb7", "."), "Sol.licitud");
    EXPECT_EQ(ReemplazarCaracter("abab", "ab", "x"), "abab");
    EXPECT_EQ(ReemplazarCaracter("abc", "", "x"), "abc");
    // All five XML special characters are escaped, and non-ASCII bytes pass through unchanged.
    EXPECT_EQ(EscaparXML("<a href=\"x\">T&C's</a> \xc3\xa9"),
              "&lt;a href=&quot;x&quot;&gt;T&amp;C&apos;s&lt;/a&gt; \xc3\xa9");
}

// A trailing ",00" goes only when it is exactly two zeros and the only comma, so "12,000", "12,0"
// and "1,00,00" stay. "00" and ",00" both become empty.
TEST(UCadenas, DecimalZerosOnlyWhenExactlyTwo) {
    const std::pair<const char*, const char*> cases[] = {
        {"00", ""},       {"12,00", "12"}, {"12,50", "12,50"}, {"12,000", "12,000"},
        {"12,0", "12,0"}, {"12", "12"},    {",00", ""},        {"1,00,00", "1,00,00"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(QuitarDecimalesCero(in), out) << in;
    }
    // Grouping dots go first and then zero decimals, so 1.234,00 gives 1234 while ,05 is kept.
    EXPECT_EQ(LimpiarNumero("1.234,00"), "1234");
    EXPECT_EQ(LimpiarNumero("1.234,05"), "1234,05");
}

// Only an optional sign, digits with dots dropped and at most one comma are accepted, so "12.5"
// reads as 125 and the empty string as 0. Exponents, spaces, hex, inf, nan and trailing symbols
// give message 1001.
TEST_F(CommaDecimalLocale, TextoARealReadsOnlyTheFixedForm) {
    const std::pair<const char*, double> good[] = {
        {"1.234,56", 1234.56}, {"12.5", 125.0}, {"", 0.0},
        {"-3,25", -3.25},      {"+7", 7.0},     {",5", 0.5},
        {"5,", 5.0},           {"0,1", 0.1},    {"1.234.567,891", 1234567.891},
    };
    for (const auto& [in, value] : good) {
        EXPECT_EQ(TextoAReal(in), value) << in;
    }
    for (const char* bad : {"1,2,3", "abc", ",", "-", ".", "1e5", " 1", "1 ", "12a", "--1", "0x10",
                            "inf", "nan", "1,5\xe2\x82\xac"}) {
        EXPECT_EQ(messageOf([&] { TextoAReal(bad); }), "1001") << bad;
    }
    // Beyond the range of double: an error, never a silent zero or infinity.
    EXPECT_EQ(messageOf([] { TextoAReal(std::string(400, '9')); }), "1001");
}

// Fifteen significant digits with a comma. 0.1 + 0.2 prints 0,3 because the error lies past the
// fifteenth digit. A sixteen-digit integer and 1e15 switch to exponent form, and so does
// 0.0000015, while 0.00001 stays fixed. -0.0 prints without a sign.
TEST_F(CommaDecimalLocale, RealATextoFifteenSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {2.5, "2,5"},
        {3.0, "3"},
        {0.0, "0"},
        {-0.0, "0"},
        {-1234.5, "-1234,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1,23456789012346E15"},
        {1e15, "1E15"},
        {0.00001, "0,00001"},
        {0.0000015, "1,5E-6"},
        {7.58, "7,58"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(RealATexto(value), text) << value;
    }
}

// Two decimals with dot grouping. 999.995 carries into a new group as 1.000,00, and -0.004 rounds
// to 0,00 without a minus sign.
TEST_F(CommaDecimalLocale, ImporteATextoGroupsAndRounds) {
    const std::pair<double, const char*> cases[] = {
        {1234.5, "1.234,50"},
        {0.0, "0,00"},
        {-1234567.891, "-1.234.567,89"},
        {999.995, "1.000,00"},
        {0.005, "0,01"},
        {0.004, "0,00"},
        {-0.004, "0,00"},
        {1.005, "1,01"}, // 15 significant digits first, as the amounts always were
        {123.0, "123,00"},
        {1234567890123.45, "1.234.567.890.123,45"},
        {9999999999.99, "9.999.999.999,99"},
    };
    // 1.005 is stored slightly below 1.005, so rounding straight to two places would give 1,00.
    // Rounding first to 15 significant digits gives 1.00500000000000, which then rounds up to
    // 1,01.
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(ImporteATexto(value), text) << value;
    }
}

// Dates are day, month, four-digit year, separated by / or -. One-digit day and month are
// accepted, but three digits, year 0000, dots and a leading space are not. 29 February follows the
// leap rule, so 1900 fails while 2000 and 2016 pass. Output always pads to dd/mm/yyyy, so year 987
// prints 0987, and an invalid QDate prints empty.
TEST_F(CommaDecimalLocale, DatesReadAndWrittenInOneForm) {
    EXPECT_EQ(TextoAFecha("29/02/2016"), QDate(2016, 2, 29));
    EXPECT_EQ(TextoAFecha("29/02/2000"), QDate(2000, 2, 29));
    EXPECT_EQ(TextoAFecha("03-04-2018"), QDate(2018, 4, 3));
    EXPECT_EQ(TextoAFecha("3/4/2018"), QDate(2018, 4, 3));
    for (const char* bad : {"29/02/2018", "29/02/1900", "31/02/2018", "31/04/2018", "00/01/2018",
                            "01/13/2018", "01/01/18", "01/01", "", "01/01/2018/1", "a1/01/2018",
                            "01/01/0000", "01.01.2018", " 01/01/2018", "001/01/2018"}) {
        EXPECT_EQ(messageOf([&] { TextoAFecha(bad); }), "1002") << bad;
    }
    EXPECT_EQ(FechaATexto(QDate(2018, 4, 3)), "03/04/2018");
    EXPECT_EQ(FechaATexto(QDate(987, 12, 1)), "01/12/0987");
    EXPECT_EQ(FechaATexto(QDate()), "");
}

// A date that parses is rewritten with slashes and two-digit fields even when it then fails the
// range check, while an unparsable one keeps its text. The message is always overwritten and is
// cleared on success, so "stale" must not survive. An empty date passes.
TEST(UUtilidades, RangeChecksRewriteTheDate) {
    struct Case {
        const char* in;
        bool valid;
        const char* message;
        const char* out;
    };
    const Case cases1900[] = {
        {"31/12/1899", false, "2007", "31/12/1899"},
        {"03-04-2018", true, "", "03/04/2018"},
        {"1-1-1900", true, "", "01/01/1900"},
        {"30/02/2018", false, "2008", "30/02/2018"},
        {"", true, "", ""},
    };
    for (const auto& c : cases1900) {
        std::string date = c.in;
        std::string message = "stale";
        EXPECT_EQ(ValidarFecha1900(date, message), c.valid) << c.in;
        EXPECT_EQ(message, c.message) << c.in;
        EXPECT_EQ(date, c.out) << c.in;
    }
    std::string date = "31-12-1999";
    std::string message;
    EXPECT_FALSE(ValidarFecha2000(date, message));
    EXPECT_EQ(message, "2007");
    EXPECT_EQ(date, "31/12/1999");
    date = "01/01/2000";
    EXPECT_TRUE(ValidarFecha2000(date, message));
}

// Worked case: 03/05/2010 to 20/11/2017 is 7 years, 6 months and 17 days. The 17 days count as a
// month, so 91 months / 12 = 7.583, printed 7,58. Empty, invalid or pre-1900 dates give -1, and a
// later date that comes first gives a negative count.
TEST_F(CommaDecimalLocale, CalcularAnyos) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"20/11/2017", "03/05/2010", "7,58"},
        {"03/05/2010", "03/05/2010", "0"},
        {"03/05/2010", "03/05/2012", "-2"},
        {"", "03/05/2010", "-1"},
        {"03/05/2010", "", "-1"},
        {"31/02/2010", "03/05/2010", "-1"},
        {"01/01/2010", "31/12/1899", "-1"},
        // +14 days does not count a month, +15 does; -15 does not take one away, -16 does.
        {"15/03/2010", "01/01/2010", "0,17"},
        {"16/03/2010", "01/01/2010", "0,25"},
        {"16/03/2010", "31/01/2010", "0,17"},
        {"15/03/2010", "31/01/2010", "0,08"},
        {"29/02/2016", "28/02/2015", "1"},
    };
    // For example, 15/03 against 01/01 is 2 months and 14 days, so 2 / 12 prints 0,17, while 16/03
    // reaches 15 days and gives 3 / 12 = 0,25.
    for (const auto& [later, earlier, years] : cases) {
        EXPECT_EQ(CalcularAnyos(later, earlier), years) << later << " " << earlier;
    }
}

TEST(UUtilidades, NifLetterPaddingAndJoining) {
    EXPECT_EQ(LetraNIF(12345678), 'Z');
    EXPECT_EQ(LetraNIF(0), 'T');
    EXPECT_EQ(LetraNIF(22), 'E');
    // Padding counts characters, not bytes. The two-byte UTF-8 character takes one place, so two
    // zeros are added. Longer text is left whole and empty text stays empty.
    EXPECT_EQ(RellenarCeros("123", 5), "00123");
    EXPECT_EQ(RellenarCeros("123456", 5), "123456");
    EXPECT_EQ(RellenarCeros("", 5), "");
    EXPECT_EQ(RellenarCeros("\xc3\xa9", 3), "00\xc3\xa9");
    // Outer spaces, tabs and line ends are dropped and an empty part adds nothing. A middle part
    // made only of spaces is still expected to leave two spaces between the names.
    EXPECT_EQ(UnirTextos(" Ana ", "", "Puig"), "Ana Puig");
    EXPECT_EQ(UnirTextos("Ana", "   ", "Puig"), "Ana  Puig");
    EXPECT_EQ(UnirTextos("   ", "Puig", ""), "Puig");
    EXPECT_EQ(UnirTextos("\tAna\r\n", "Mar\xc3\xad", ""), "Ana Mar\xc3\xad");
}

// Only an optional sign and decimal digits within 32-bit range are read, and leading zeros are
// allowed. 2147483648 is one past the maximum, so it gives an empty optional, as do spaces, hex
// prefixes, decimals and a bare sign.
TEST(UUtilidades, WholeNumbersAreSignAndDigitsOnly) {
    EXPECT_EQ(praxa::readWholeNumber("123"), 123);
    EXPECT_EQ(praxa::readWholeNumber("-2147483648"), INT32_MIN);
    EXPECT_EQ(praxa::readWholeNumber("+2147483647"), INT32_MAX);
    EXPECT_EQ(praxa::readWholeNumber("007"), 7);
    for (const char* bad :
         {"", "+", "-", "2147483648", "$FF", "0x1F", " 1", "1 ", "1.0", "99999999999999999999"}) {
        EXPECT_FALSE(praxa::readWholeNumber(bad).has_value()) << bad;
    }
}

// SepararVersion always gives four numeric parts. Parts such as x or 0_20 become 0, leading zeros
// go, missing parts are 0 and parts past the fourth are dropped. CompararVersiones compares those
// parts as numbers, so 1.10 is above 1.9 and a fifth part makes no difference.
TEST(UUtilidades, Versions) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SepararVersion("1.6.0_20"), (V{"1", "6", "0", "0"}));
    EXPECT_EQ(SepararVersion("9"), (V{"9", "0", "0", "0"}));
    EXPECT_EQ(SepararVersion(""), (V{"0", "0", "0", "0"}));
    EXPECT_EQ(SepararVersion("07.x.3"), (V{"7", "0", "3", "0"}));
    EXPECT_EQ(SepararVersion("1.2.3.4.5.6"), (V{"1", "2", "3", "4"}));
    const std::tuple<const char*, const char*, int> cases[] = {
        {"9.0", "9.0.0.0", 0}, {"1.10", "1.9", 1},          {"10.0", "9.5", 1},
        {"9.5", "10.0", -1},   {"1.2.3.4.9", "1.2.3.4", 0}, {"", "0", 0},
    };
    for (const auto& [a, b, result] : cases) {
        EXPECT_EQ(CompararVersiones(a, b), result) << a << " " << b;
    }
}

// Patterns match case-insensitively and only files, so the folder sub.pdf is left out. Found paths
// are appended after what the list already held, and the call with true is expected to give them
// in name order. "*.*" also matches a name without a dot. A trailing slash adds no second one, and
// a missing folder adds nothing without throwing.
TEST(UUtilidades, ListarArchivosAndQuitarRutas) {
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    for (const char* name : {"b.pdf", "a.PDF", "c.txt", "noext"}) {
        std::ofstream(folder + "/" + name) << "x";
    }
    std::filesystem::create_directory(folder + "/sub.pdf");
    std::vector<std::string> list = {"kept"};
    ListarArchivos(folder, "*.pdf", list, true);
    EXPECT_EQ(list, (std::vector<std::string>{"kept", folder + "/a.PDF", folder + "/b.pdf"}));

    list.clear();
    ListarArchivos(folder + "/", "*.*", list);
    EXPECT_EQ(list.size(), 4u);
    list.clear();
    ListarArchivos(folder, "?.txt", list);
    EXPECT_EQ(list, (std::vector<std::string>{folder + "/c.txt"}));
    list.clear();
    ListarArchivos(folder + "/missing", "*.*", list);
    EXPECT_TRUE(list.empty());

    std::vector<std::string> paths = {"/a/b/c.pdf", "plain", "/ends/"};
    // Only the part after the last slash is kept, so a path ending in a slash becomes empty and a
    // bare name is unchanged.
    QuitarRutas(paths);
    EXPECT_EQ(paths, (std::vector<std::string>{"c.pdf", "plain", ""}));
}
