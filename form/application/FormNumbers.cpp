/*
 * Reads and writes the form's number texts, with '.' grouping thousands and ',' before the
 * decimals, without reading any locale. splitNumber is the parser: QuitarMiles drops the points
 * first, then it splits sign, whole digits, decimals and exponent. TextoANumero, centimosEnRango
 * and LongitudTecleada build on those parts. centimosEnRango turns them into whole cents with
 * rounding and the 16-digit range, and TextoACentimos, ClasificarNumero and
 * ComprobarImporteLimitado rest on it. CentimosATexto and NumeroATexto each build a string of cent
 * digits and hand it to centDigitsText, which pads it and groups it through groupedText.
 */
#include "form/application/FormNumbers.h"

#include "foundation/text/Errors.h"
#include "foundation/text/UMenErr.h"
#include "foundation/text/UValidaciones.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The form's range: 16 whole digits. Typed amounts have at most 15, and the few
// that the form sums (a total of five years, seven running years) stay inside
// it; in cents any nine of them add up inside an int64_t.
constexpr std::size_t kDigitosEnteros = 16;
// Bound for amounts read through the exponent path: a value below 1e16 in size has at most 16
// whole digits, matching kDigitosEnteros.
constexpr double kLimite = 1e16;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Trims only space characters; a tab stays and makes the text no number.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    while (!s.empty() && s.back() == ' ') {
        s.remove_suffix(1);
    }
    return s;
}

// Text that is no number, and an amount beyond the range in TextoACentimos, both leave through
// this exception with message number 1001.
[[noreturn]] void notANumber() {
    throw praxa::MessageNumberError("1001");
}

// The parts of a number text once its thousands points are gone.
struct NumberParts {
    bool negative = false;
    // Views into the text given to splitNumber, valid only while that text lives, which is why
    // callers keep their plain string alive.
    std::string_view whole;
    std::string_view fraction;
    std::string_view exponent; // digits with their sign, without the 'e'
};

// sign, digits, optionally ',' and digits, optionally e/E, sign and digits; at
// least one digit before the exponent.
bool splitNumber(std::string_view s, NumberParts& parts) {
    // Blanks are trimmed outside the sign only, so "- 5" fails at the space.
    s = trimBlanks(s);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        parts.negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::size_t i = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
    }
    parts.whole = s.substr(0, i);
    if (i < s.size() && s[i] == ',') {
        const std::size_t start = ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
        }
        parts.fraction = s.substr(start, i - start);
    }
    // A comma alone or a bare sign is no number, but ",5" and "5," are: either side of the comma
    // may be empty.
    if (parts.whole.empty() && parts.fraction.empty()) {
        return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        const std::size_t start = ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            ++i;
        }
        const std::size_t digits = i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
        }
        // An 'e' needs at least one digit after its optional sign: "1e" and "1e+" fail.
        if (i == digits) {
            return false;
        }
        parts.exponent = s.substr(start, i - start);
    }
    // Anything left over, such as a second comma or trailing letters, rejects the whole text.
    return i == s.size();
}

// The parts of a text without thousands points; "1001" when it is no number.
NumberParts numberPartsOf(const std::string& plain) {
    NumberParts parts;
    if (!splitNumber(plain, parts)) {
        notANumber();
    }
    return parts;
}

// "1234567" + "80" -> "1.234.567,80" (digits without leading zeros, or "0").
std::string groupedText(bool negative, std::string_view whole, std::string_view cents) {
    std::string out;
    if (negative) {
        out += '-';
    }
    for (std::size_t i = 0; i < whole.size(); ++i) {
        // A point goes before each digit that has a multiple of three digits after it: for
        // "1234567", before the digits at indexes 1 and 4.
        if (i > 0 && (whole.size() - i) % 3 == 0) {
            out += '.';
        }
        out += whole[i];
    }
    out += ',';
    out += cents;
    return out;
}

// Text of a cent count held as decimal digits (most significant first).
std::string centDigitsText(bool negative, std::string digits) {
    const auto firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) {
        // A zero amount never gets a sign, so a negative value that rounds to zero prints as
        // "0,00".
        return "0,00";
    }
    // Leading zeros are dropped, but at least three digits remain so there is always a whole digit
    // and two cents: "0005" becomes "005", giving "0,05", and "123456" gives "1.234,56".
    digits.erase(0, std::min(firstNonZero, digits.size() > 3 ? digits.size() - 3 : 0));
    while (digits.size() < 3) {
        digits.insert(digits.begin(), '0');
    }
    const std::string_view view(digits);
    return groupedText(negative, view.substr(0, view.size() - 2), view.substr(view.size() - 2));
}

} // namespace

std::string QuitarMiles(std::string_view texto) {
    std::string out;
    out.reserve(texto.size());
    // Every point is removed wherever it stands, so "1.5" reads as 15.
    for (char c : texto) {
        if (c != '.') {
            out += c;
        }
    }
    return out;
}

std::string SuprimirDecimalesCero(std::string_view texto) {
    const auto comma = texto.find(',');
    // Only exactly two zeros after the first comma are removed: "12,0" and "12,000" stay as they
    // are.
    if (comma != std::string_view::npos && texto.substr(comma + 1) == "00") {
        return std::string(texto.substr(0, comma));
    }
    return std::string(texto);
}

std::string NormalizarNumero(std::string_view texto) {
    return SuprimirDecimalesCero(QuitarMiles(texto));
}

double TextoANumero(std::string_view texto) {
    if (texto.empty()) {
        return 0.0;
    }
    const std::string plain = QuitarMiles(texto);
    const NumberParts parts = numberPartsOf(plain);
    // Rebuilt in the form std::from_chars reads, with '.' before the decimals. An empty whole part
    // becomes "0", so ",5" reads as 0.5. The sign stays out and is applied last.
    std::string c(parts.whole.empty() ? "0" : parts.whole);
    if (!parts.fraction.empty()) {
        c += '.';
        c += parts.fraction;
    }
    if (!parts.exponent.empty()) {
        c += 'e';
        c += parts.exponent;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
    // An exponent too large for a double makes from_chars fail, so "1e400" raises 1001 like text
    // that is no number.
    if (ec != std::errc() || end != c.data() + c.size()) {
        notANumber();
    }
    return parts.negative ? -value : value;
}

namespace {

// The amount in cents; nothing when it is beyond the form's range. Raises "1001"
// for text that is no number.
std::optional<std::int64_t> centimosEnRango(std::string_view texto) {
    if (texto.empty()) {
        return 0;
    }
    const std::string plain = QuitarMiles(texto);
    const NumberParts parts = numberPartsOf(plain);
    // Leading zeros do not count toward the 16 whole digits.
    const auto firstDigit = parts.whole.find_first_not_of('0');
    const std::string_view whole =
        firstDigit == std::string_view::npos ? std::string_view() : parts.whole.substr(firstDigit);
    if (!parts.exponent.empty()) {
        // Rare forms: go through the double and round.
        const double valor = TextoANumero(texto);
        // Values of 1e16 or more in size are out of range; llround rounds the rest half away from
        // zero.
        if (!(std::fabs(valor) < kLimite)) {
            return std::nullopt;
        }
        return std::llround(valor * 100.0);
    }
    // 16 whole digits and two cents make at most 18 digits, which fit in an int64_t.
    if (whole.size() > kDigitosEnteros) {
        return std::nullopt;
    }
    std::int64_t cents = 0;
    for (char c : whole) {
        cents = cents * 10 + (c - '0');
    }
    for (std::size_t i = 0; i < 2; ++i) {
        cents = cents * 10 + (i < parts.fraction.size() ? parts.fraction[i] - '0' : 0);
    }
    // Only the third decimal decides the rounding. It acts on the magnitude before the sign is
    // applied, which rounds half away from zero: "1.234,565" gives 123457 and "-0,005" gives -1.
    if (parts.fraction.size() > 2 && parts.fraction[2] >= '5') {
        ++cents;
    }
    return parts.negative ? -cents : cents;
}

} // namespace

std::int64_t TextoACentimos(std::string_view texto) {
    const std::optional<std::int64_t> cents = centimosEnRango(texto);
    if (!cents) {
        notANumber();
    }
    return *cents;
}

ValorNumerico ClasificarNumero(std::string_view texto) {
    try {
        // Text that is no number raises MessageNumberError inside and becomes NoNumero; an empty
        // optional means FueraDeRango.
        return centimosEnRango(texto) ? ValorNumerico::Numero : ValorNumerico::FueraDeRango;
    } catch (const praxa::MessageNumberError&) {
        return ValorNumerico::NoNumero;
    }
}

std::optional<std::string> ComprobarImporteLimitado(std::string& texto, int maxLength) {
    std::string mensaje;
    // vImportePositivo can rewrite texto, so the text as typed is kept for the first length check.
    const std::string escrito = texto;
    if (!UValidaciones::vImportePositivo(texto, mensaje)) {
        // A refused amount returns its message and leaves texto as vImportePositivo left it.
        return UMenErr::ObtenerMensaje(mensaje, "cat");
    }
    if (maxLength <= 0) {
        return std::nullopt;
    }
    // The length is judged on what was typed: an amount of 16 whole digits or
    // more has no amount form the check can read back.
    std::string copia = escrito;
    // vLongitudMaxima gets a copy each time, so nothing it does to its argument reaches escrito or
    // texto; each refusal from here on clears texto.
    if (!UValidaciones::vLongitudMaxima(copia, maxLength, mensaje)) {
        texto.clear();
        return mensaje;
    }
    // Then on the rounded amount, which may be a cent larger.
    if (ClasificarNumero(texto) != ValorNumerico::Numero) {
        texto.clear();
        return UMenErr::ObtenerMensaje("2013", "cat");
    }
    copia = texto;
    if (!UValidaciones::vLongitudMaxima(copia, maxLength, mensaje)) {
        texto.clear();
        return mensaje;
    }
    return std::nullopt;
}

std::string CentimosATexto(std::int64_t centimos) {
    const bool negative = centimos < 0;
    // Through unsigned so that the most negative value keeps its digits.
    std::uint64_t magnitude =
        negative ? std::uint64_t(0) - static_cast<std::uint64_t>(centimos) : centimos;
    std::string digits;
    // do/while so that 0 still yields the digit "0"; -5 gives the digits "5" and the text "-0,05".
    do {
        digits.insert(digits.begin(), char('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return centDigitsText(negative, std::move(digits));
}

std::string ImporteMasLargo() {
    std::int64_t centimos = 0;
    // Eighteen nines, 16 whole digits and two cents, still below the int64_t maximum.
    for (std::size_t i = 0; i < kDigitosEnteros + 2; ++i) {
        centimos = centimos * 10 + 9;
    }
    return CentimosATexto(centimos);
}

std::int64_t CentimosMaximos(int maxLength) {
    // Whole digits beyond the form's range hold nothing more.
    const int enteros = std::clamp(maxLength - 3, 0, static_cast<int>(kDigitosEnteros));
    std::int64_t centimos = 0;
    for (int i = 0; i < enteros + 2; ++i) {
        centimos = centimos * 10 + 9;
    }
    return centimos;
}

std::size_t LongitudTecleada(std::string_view texto) {
    const std::string plain = QuitarMiles(texto);
    NumberParts parts;
    if (!splitNumber(plain, parts) || !parts.exponent.empty()) {
        return texto.size();
    }
    std::string_view whole = parts.whole;
    // For all zeros find_first_not_of gives npos, and the min then removes every digit.
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    std::string_view fraction = parts.fraction;
    // For all-zero decimals find_last_not_of gives npos, npos + 1 wraps to 0, and every decimal is
    // removed. "1.234,50" keeps "5" and counts 4 + 1 + 1 = 6.
    fraction.remove_suffix(fraction.size() -
                           std::min(fraction.find_last_not_of('0') + 1, fraction.size()));
    if (whole.empty() && fraction.empty()) {
        // Zero in any writing, "-0,00" included, counts as the one character "0", with no sign.
        return 1; // "0"
    }
    return (parts.negative ? 1 : 0) + whole.size() + (fraction.empty() ? 0 : 1 + fraction.size());
}

std::string NumeroATexto(double valor) {
    if (!std::isfinite(valor)) {
        // NaN is the one value not equal to itself.
        return valor != valor ? "NAN" : (valor < 0 ? "-INF" : "INF");
    }
    // The value at 15 significant digits, as d.dddddddddddddde±x.
    char buf[64];
    // Precision 14 in scientific form gives one digit before the point and 14 after, 15
    // significant digits in all; 1234.5678 becomes "1.23456780000000e+03".
    const auto res = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const bool negative = sci.front() == '-';
    if (negative) {
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (isDigit(c)) {
            digits += c;
        }
    }
    int exponent = 0;
    const auto expText = sci.substr(e + 1);
    // from_chars rejects a leading '+', so it is skipped; it reads a '-' itself.
    std::from_chars(expText.data() + (expText.front() == '+' ? 1 : 0),
                    expText.data() + expText.size(), exponent);
    // Digits of the value in cents: the integer digits plus two decimals.
    const int keep = exponent + 1 + 2;
    // An exponent of -4 or less means a value below 0,001 in size, which prints as "0,00".
    if (keep < 0) {
        return "0,00";
    }
    std::string cents;
    bool roundUp = false;
    // With keep 0 (exponent -3, as in 0.005), cents starts empty and only the rounding digit
    // matters: '5' gives "1", printed "0,01".
    if (keep < static_cast<int>(digits.size())) {
        cents = digits.substr(0, static_cast<std::size_t>(keep));
        roundUp = digits[static_cast<std::size_t>(keep)] >= '5';
    } else {
        // Large values have fewer significant digits than cent positions, and the rest is filled
        // with zeros.
        cents = digits + std::string(static_cast<std::size_t>(keep) - digits.size(), '0');
    }
    if (roundUp) {
        std::size_t i = cents.size();
        // A round-up carries through trailing nines; when every digit was a nine, a leading 1 is
        // added, so "999" becomes "1000".
        while (i > 0 && cents[i - 1] == '9') {
            cents[--i] = '0';
        }
        if (i == 0) {
            cents.insert(cents.begin(), '1');
        } else {
            ++cents[i - 1];
        }
    }
    return centDigitsText(negative, std::move(cents));
}

std::int64_t TextoAEntero(std::string_view texto) {
    std::string_view s = texto;
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    // Emptiness is tested on the original text: "" gives 0, but a text of only blanks reaches the
    // parse and raises.
    if (texto.empty()) {
        return 0;
    }
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The sign is taken off first, and the digit test stops from_chars from reading a second sign,
    // so "--5" and "+-5" raise; trailing blanks raise too.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !isDigit(s.front())) {
        throw praxa::PraxaError("'" + std::string(texto) + "' is not a valid integer value");
    }
    return negative ? -value : value;
}
