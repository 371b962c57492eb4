// Number texts, running values of the indicator table and the yearly expense total.
// Run under a comma-decimal C++ locale: none of it may depend on the process locale.
#include "form/application/FormNumbers.h"
#include "form/application/Indicators.h"
#include "form/controls/UFuncion.h"
#include "foundation/text/Errors.h"

#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>
#include <locale>
#include <map>

namespace {

// Decimal comma, '.' as thousands separator and groups of three digits. Installed as the global
// locale, this facet would change how any stream or C conversion that reads the process locale
// parses and prints numbers, so each expectation below also shows that the functions under test do
// their own formatting.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class CommaLocale : public ::testing::Environment {
public:
    // The facet is handed to std::locale with a zero reference count, so the locale owns and
    // deletes it. TearDown puts back the classic locale so later suites start from the default.
    void SetUp() override { std::locale::global(std::locale(std::locale(), new CommaDecimal)); }
    void TearDown() override { std::locale::global(std::locale::classic()); }
};
// gtest takes ownership of the environment. Registering it in a namespace-scope initializer runs
// before RUN_ALL_TESTS, so every test in the binary runs under the comma locale.
const auto* const kLocale = ::testing::AddGlobalTestEnvironment(new CommaLocale);

// A plain field store for the computations.
struct Campos {
    // std::less<> is a transparent comparator, so find can take the std::string_view names passed
    // in by FieldTexts without building a std::string.
    std::map<std::string, std::string, std::less<>> valores;
    // The reader lambda returns an empty string for a name that was never stored. The writer
    // inserts or overwrites. Both capture this, so the Campos must outlive the returned
    // FieldTexts.
    FieldTexts texts() {
        return {[this](std::string_view n) {
                    auto it = valores.find(n);
                    return it == valores.end() ? std::string() : it->second;
                },
                [this](std::string_view n, const std::string& v) { valores[std::string(n)] = v; }};
    }
    // Unlike map::operator[], this lookup never inserts. Checking a result therefore leaves the
    // valores count unchanged, and RunningValues depends on that for its size check.
    std::string operator[](const std::string& n) const {
        auto it = valores.find(n);
        return it == valores.end() ? std::string() : it->second;
    }
};

TEST(NumberTexts, TextToNumberAndBack) {
    struct Case {
        const char* texto;
        double valor;
        const char* normal; // NumeroATexto(valor)
    };
    // Output always has two decimals and thousands dots. " 12 " shows surrounding spaces are
    // trimmed, ",5" accepts a missing integer part, and "1e3" an exponent. "0,005" rounds up to
    // 0,01, and "999,995" rounds to 1.000,00, carrying into a new thousands group.
    const Case cases[] = {
        {"", 0.0, "0,00"},
        {"0", 0.0, "0,00"},
        {"1.234,50", 1234.5, "1.234,50"},
        {"1234,5", 1234.5, "1.234,50"},
        {"-1.234.567,8", -1234567.8, "-1.234.567,80"},
        {" 12 ", 12.0, "12,00"},
        {",5", 0.5, "0,50"},
        {"1.000.000", 1000000.0, "1.000.000,00"},
        {"0,005", 0.005, "0,01"},
        {"999,995", 999.995, "1.000,00"},
        {"1e3", 1000.0, "1.000,00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texto);
        EXPECT_DOUBLE_EQ(TextoANumero(c.texto), c.valor);
        EXPECT_EQ(NumeroATexto(c.valor), c.normal);
    }
    EXPECT_EQ(NumeroATexto(-1234.5), "-1.234,50");
    // A value that rounds to zero prints without a minus sign. 0.1 + 0.2 (0.30000000000000004)
    // still prints 0,30.
    EXPECT_EQ(NumeroATexto(-0.001), "0,00");
    EXPECT_EQ(NumeroATexto(0.1 + 0.2), "0,30");
    EXPECT_EQ(NumeroATexto(123456789012.34), "123.456.789.012,34");
}

TEST(NumberTexts, NoNumberRaises1001) {
    // Each text throws a MessageNumberError whose number is "1001". The cases cover several
    // decimal commas, a lone separator, inner spaces, a doubled sign, "nan"/"inf" and an exponent
    // with no digits. ADD_FAILURE is reached only if nothing was thrown.
    for (const char* texto : {"abc", "1,2,3", "12a", ".", ",", "1 2", "--1", "nan", "inf", "1e"}) {
        SCOPED_TRACE(texto);
        try {
            TextoANumero(texto);
            ADD_FAILURE() << "no error";
        } catch (const praxa::MessageNumberError& e) {
            EXPECT_EQ(e.number(), "1001");
        }
        EXPECT_THROW(TextoACentimos(texto), praxa::MessageNumberError);
    }
}

TEST(NumberTexts, CentsAreExact) {
    EXPECT_EQ(TextoACentimos("1.000,01"), 100001);
    // Cents are integers, so 10 + 20 equals 30 exactly. "-2,345" goes to -235 (half away from
    // zero), while "2,344" truncates to 234.
    EXPECT_EQ(TextoACentimos("0,1") + TextoACentimos("0,2"), TextoACentimos("0,3"));
    EXPECT_EQ(TextoACentimos("-2,345"), -235);
    EXPECT_EQ(TextoACentimos("2,344"), 234);
    EXPECT_EQ(CentimosATexto(-123456780), "-1.234.567,80");
    EXPECT_EQ(CentimosATexto(5), "0,05");
    EXPECT_EQ(CentimosATexto(0), "0,00");
}

TEST(NumberTexts, AmountsBeyondTheFormsSixteenDigitsAreRefusedNotWrapped) {
    // Sixteen integer digits plus two decimals give 999'999'999'999'999'999 cents, which still
    // fits in a signed 64-bit integer.
    EXPECT_EQ(TextoACentimos("9.999.999.999.999.999,99"), 999'999'999'999'999'999);
    EXPECT_EQ(CentimosATexto(TextoACentimos("-9999999999999999,99")), "-9.999.999.999.999.999,99");
    // Leading zeros do not count toward the sixteen digits, and exponents are expanded before the
    // check: 9,99e15 has sixteen digits.
    EXPECT_EQ(ClasificarNumero("0009999999999999999"), ValorNumerico::Numero);
    EXPECT_EQ(ClasificarNumero("9,99e15"), ValorNumerico::Numero);
    // Each text has seventeen or more significant integer digits. 9223372036854775808 is one past
    // the largest signed 64-bit value.
    for (const char* texto :
         {"10000000000000000", "99999999999999999", "-99999999999999999", "9223372036854775808",
          "0010.000.000.000.000.000,5", "1e16", "1e300", "-2,5e16"}) {
        SCOPED_TRACE(texto);
        EXPECT_EQ(ClasificarNumero(texto), ValorNumerico::FueraDeRango);
        EXPECT_THROW(TextoACentimos(texto), praxa::MessageNumberError);
    }
    for (const char* texto : {"abc", "1,2,3", "1e"}) {
        EXPECT_EQ(ClasificarNumero(texto), ValorNumerico::NoNumero) << texto;
    }
    // An empty text is a number, in line with TextoANumero("") giving 0.
    EXPECT_EQ(ClasificarNumero(""), ValorNumerico::Numero);

    // A running value is never made of one: the value of a damaged file counts
    // as empty, as the opening report told, and the computation goes on.
    Campos c;
    c.valores = {{"ind32017", "99999999999999999"},
                 {"ind32018", "500"},
                 {"ind52017", "10000000000000000"},
                 {"ind122017", "2"},
                 {"ind132017", "-2,5e16"}};
    EXPECT_NO_THROW(calcularAcumulat(c.texts()));
    // ind32017 counts as empty, so its running value is 0,00 and the next year adds only 500.
    // ind52017 also counts as empty, so ind72017, which is derived from it, stays blank. ind112017
    // takes 2 from ind122017 alone.
    EXPECT_EQ(c["acumind32017"], "0,00");
    EXPECT_EQ(c["acumind32018"], "500,00");
    EXPECT_EQ(c["ind72017"], "");
    EXPECT_EQ(c["ind112017"], "2,00");
    EXPECT_EQ(c["acumind112023"], "2,00");
    EXPECT_EQ(c["ind32017"], "99999999999999999"); // left as it is
}

TEST(NumberTexts, ThousandsAndZeroDecimals) {
    struct Case {
        const char *in, *sinMiles, *sinCeros, *normal;
    };
    const Case cases[] = {
        {"1.234,00", "1234,00", "1.234", "1234"},
        {"1.234,50", "1234,50", "1.234,50", "1234,50"},
        {"12,00", "12,00", "12", "12"},
        {"00", "00", "00", "00"},
        {"12", "12", "12", "12"},
        {"12,000", "12,000", "12,000", "12,000"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(QuitarMiles(c.in), c.sinMiles);
        EXPECT_EQ(SuprimirDecimalesCero(c.in), c.sinCeros);
        EXPECT_EQ(NormalizarNumero(c.in), c.normal);
    }
}

// Leading spaces are accepted, but trailing ones are not. A decimal comma, letters and a bare sign
// throw PraxaError; an empty text is 0.
TEST(NumberTexts, WholeNumbers) {
    EXPECT_EQ(TextoAEntero(""), 0);
    EXPECT_EQ(TextoAEntero("  7"), 7);
    EXPECT_EQ(TextoAEntero("-3"), -3);
    for (const char* bad : {"1,5", "x", "7 ", "-"}) {
        EXPECT_THROW(TextoAEntero(bad), praxa::PraxaError) << bad;
    }
}

TEST(Indicators, TableKindsAndNames) {
    int flags = 0, zeros = 0, amounts = 0, quantities = 0, derived = 0, ones = 0;
    for (int n = 1; n <= kNumIndicadores; ++n) {
        switch (indicador(n).tipo) {
        case TipoIndicador::Bandera:
            ++flags;
            break;
        case TipoIndicador::BanderaUno:
            ++ones;
            break;
        case TipoIndicador::BanderaCero:
            ++zeros;
            break;
        case TipoIndicador::Importe:
            ++amounts;
            break;
        case TipoIndicador::Cantidad:
            ++quantities;
            break;
        case TipoIndicador::Derivado:
            ++derived;
            break;
        }
    }
    // 13 + 1 + 4 + 4 + 9 + 2 kinds are counted over all kNumIndicadores entries. The switch has no
    // default, so an entry of any other kind would be left out of every count.
    EXPECT_EQ(flags, 13);
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(zeros, 4);
    EXPECT_EQ(amounts, 4);
    EXPECT_EQ(quantities, 9);
    EXPECT_EQ(derived, 2);
    EXPECT_EQ(nombreCampoIndicador(32),
              "Previsió d'empreses que han introduït innovacions per reduir les emissions de CO2, "
              "dins de la taula d'indicadors");
    // Running-value field names are "acum" + "ind" + indicator number + year.
    EXPECT_EQ(nombreAcumuladoIndicador(3, 2018), "acumind32018");
}

TEST(Indicators, RunningValues) {
    Campos c;
    c.valores = {{"ind12017", "0"},        {"ind12018", "1"},   {"ind12019", "1"},
                 {"ind42017", "0"},        {"ind232017", "1"},  {"ind232018", "1"},
                 {"ind32017", "1.000,00"}, {"ind32018", "500"}, {"ind52017", "3"},
                 {"ind122018", "1,5"},     {"ind132018", "2"}};
    calcularAcumulat(c.texts());
    // Flags never pass 1.
    EXPECT_EQ(c["acumind12017"], "0");
    EXPECT_EQ(c["acumind12018"], "1");
    EXPECT_EQ(c["acumind12019"], "1");
    EXPECT_EQ(c["acumind12023"], "1");
    EXPECT_EQ(c["acumind232019"], "1");
    EXPECT_EQ(c["acumind22017"], "0");
    EXPECT_EQ(c["acumind42020"], "0");
    // Amounts accumulate; an empty year repeats the previous running value.
    EXPECT_EQ(c["acumind32017"], "1.000,00");
    EXPECT_EQ(c["acumind32018"], "1.500,00");
    EXPECT_EQ(c["acumind32019"], "1.500,00");
    EXPECT_EQ(c["acumind82017"], "0,00");
    // Derived indicators: filled only when one of their two parts has text.
    EXPECT_EQ(c["ind72017"], "3,00");
    EXPECT_EQ(c["ind72018"], "");
    EXPECT_EQ(c["ind112018"], "3,50");
    EXPECT_EQ(c["acumind72023"], "3,00");
    EXPECT_EQ(c["acumind112019"], "3,50");
    // 11 input fields, plus 33 indicators × 7 years (2017–2023) of running values, plus the two
    // derived indicators written for all 7 years, including the blank ind72018.
    EXPECT_EQ(c.valores.size(), 11u + 231u + 14u);
}

TEST(Indicators, ZeroFlagGoesNegativeOnlyDownward) {
    Campos c;
    c.valores = {{"ind162017", "-1"}, {"ind162018", "3"}, {"ind162019", "0"}};
    calcularAcumulat(c.texts());
    // Per the test name, a -1 year keeps -1, but a later positive year lifts the running value
    // only to 0, not above it.
    EXPECT_EQ(c["acumind162017"], "-1");
    EXPECT_EQ(c["acumind162018"], "0");
    EXPECT_EQ(c["acumind162019"], "0");
}

TEST(Indicators, NoIntegerFlagStopsTheComputation) {
    Campos c;
    c.valores = {{"ind12017", "x"}};
    // A flag that is not a whole number throws and stops the computation. It is not treated as
    // empty the way an out-of-range amount is.
    EXPECT_THROW(calcularAcumulat(c.texts()), praxa::PraxaError);
}

TEST(Indicators, FlagExitRule) {
    // An empty result means the value is allowed. An empty text passes even for the kind that only
    // allows 0.
    EXPECT_EQ(comprobarBanderaIndicador(TipoIndicador::Bandera, "2"), "Només poden posar 0 o 1");
    EXPECT_EQ(comprobarBanderaIndicador(TipoIndicador::Bandera, "1"), "");
    EXPECT_EQ(comprobarBanderaIndicador(TipoIndicador::BanderaUno, "0"), "Només poden posar 1");
    EXPECT_EQ(comprobarBanderaIndicador(TipoIndicador::BanderaCero, "1"), "Només poden posar 0");
    EXPECT_EQ(comprobarBanderaIndicador(TipoIndicador::BanderaCero, ""), "");
}

TEST(Indicators, YearlyExpenseTotal) {
    Campos c;
    c.valores = {{"despesa2018", "1.000,10"}, {"despesa2020", "0,20"}, {"despesa2022", "5"}};
    calcularDespesaTotalAnys(c.texts());
    // 1.000,10 + 0,20 + 5 = 1.005,30. Years with no stored text add nothing.
    EXPECT_EQ(c["despesatotalanys"], "1.005,30");
}

TEST(Funcion, SignedSumIntoResultFields) {
    QWidget form;
    auto makeEdit = [&](const char* name, const char* text) {
        auto* e = new QLineEdit(QString::fromUtf8(text), &form);
        e->setObjectName(name);
        return e;
    };
    makeEdit("a", "1.000,00");
    makeEdit("b", "0,25");
    makeEdit("c", "");
    auto* r = makeEdit("r", "x");
    TFuncion f(&form);
    // Fields are looked up by objectName among the form's children. a contributes 1.000,00, b is
    // subtracted (0,25), and empty c adds 0. "missing" has no widget and is passed over without
    // error. r, marked true, has its "x" overwritten with 999,75. The edits are owned by form and
    // are destroyed with it.
    f.Campos = {{"a"}, {"b", false, false, TSigno::sgNegativo}, {"c"}, {"missing"}, {"r", true}};
    f.Calcular();
    EXPECT_EQ(r->text(), "999,75");
}

} // namespace
