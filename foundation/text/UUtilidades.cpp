/*
 * Converts between the system's fixed text forms and numbers, dates, versions and file lists
 * without touching any locale. Number output goes through toDecimal15, which turns a double into
 * its 15 significant digits and an exponent. RealATexto lays those digits out in general form;
 * ImporteATexto rounds them to hundredths and groups the thousands. Date checks parse with
 * TextoAFecha, let validarFechaDesde turn its MessageNumberError into a message number, and
 * rewrite the text with FechaATexto.
 */
#include "foundation/text/UUtilidades.h"

#include "foundation/text/Errors.h"
#include "foundation/text/UCadenas.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace praxa {

std::optional<std::int32_t> readWholeNumber(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    // Stops as soon as the magnitude passes 2147483648, so a long run of digits cannot overflow
    // the 64-bit value. 2147483648 itself passes here because its negative is INT32_MIN; the range
    // check below rejects it when it is positive.
    for (char c : digits) {
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) {
            return std::nullopt;
        }
    }
    value = negative ? -value : value;
    if (value > INT32_MAX || value < INT32_MIN) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

double roundHalfEven(double value) {
    // Only an exact half picks the even neighbour: 2.5 gives 2*round(1.25) = 2, 3.5 gives
    // 2*round(1.75) = 4 and -2.5 gives -2. Any other fraction goes to std::round.
    if (std::fabs(value - std::trunc(value)) == 0.5) {
        return 2.0 * std::round(value / 2.0);
    }
    return std::round(value);
}

} // namespace praxa

namespace UUtilidades {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A finite, non-zero value split into its 15 significant decimal digits (correctly
// rounded) and the power of ten of the first one: value = d.dddd... x 10^exponent.
struct Decimal15 {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

Decimal15 toDecimal15(double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    Decimal15 d;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    const auto e = text.find('e');
    for (char c : text.substr(0, e)) {
        if (c != '.') {
            d.digits.push_back(c);
        }
    }
    auto exponent = text.substr(e + 1);
    // std::from_chars accepts no leading '+', so it is dropped before the exponent is read; a '-'
    // stays and is parsed.
    if (exponent.front() == '+') {
        exponent.remove_prefix(1);
    }
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
    return d;
}

std::string nonFinite(double valor) {
    if (std::isnan(valor)) {
        return "NAN";
    }
    return valor < 0 ? "-INF" : "INF";
}

// Adds one to a text of decimal digits.
void incrementDigits(std::string& digits) {
    // Carries from the right: "199" becomes "200". When every digit is '9' a '1' goes in front, so
    // "99" becomes "100", and an empty text becomes "1".
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

std::string groupThousands(const std::string& integerDigits) {
    std::string grouped;
    const std::size_t n = integerDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A '.' goes before each digit that has a multiple of three digits after it, so "1234567"
        // gives "1.234.567".
        if (i > 0 && (n - i) % 3 == 0) {
            grouped.push_back('.');
        }
        grouped.push_back(integerDigits[i]);
    }
    return grouped;
}

bool validarFechaDesde(std::string& fecha, std::string& mensaje, const QDate& limite) {
    // The message is cleared first so that a true result always leaves it empty. Only a
    // MessageNumberError from the parse becomes "2008"; any other exception passes on.
    mensaje.clear();
    if (fecha.empty()) {
        return true;
    }
    QDate date;
    try {
        date = TextoAFecha(fecha);
    } catch (const praxa::MessageNumberError&) {
        mensaje = "2008";
        return false;
    }
    // The date is rewritten before the limit check, so an early date comes back both reformatted
    // and with "2007".
    fecha = FechaATexto(date);
    if (date < limite) {
        mensaje = "2007";
        return false;
    }
    return true;
}

char asciiLower(char c) {
    // Only ASCII letters are folded; every other byte, including those of UTF-8 sequences, must
    // match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// File masks as Windows understands them: '*' any run, '?' one character, no case.
bool matchesMask(std::string_view name, std::string_view mask) {
    if (mask == "*.*" || mask == "*") {
        return true;
    }
    std::size_t n = 0, m = 0, starMask = std::string_view::npos, starName = 0;
    while (n < name.size()) {
        // A greedy match that remembers the last '*': on a mismatch that star takes one more
        // character of the name and matching resumes after it. For "informe.pdf" against "*.PDF"
        // the star grows until ".pdf" lines up with ".PDF".
        if (m < mask.size() && (mask[m] == '?' || asciiLower(mask[m]) == asciiLower(name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // A trailing '*' matches the empty rest, so "abc" matches "abc*"; any other mask character
    // left over means no match.
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

std::string_view trimBlanksAndControls(std::string_view text) {
    auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

char LetraNIF(std::int64_t numero) {
    static constexpr char letras[] = "TRWAGMYFPDXBNJZSQVHLCKET";
    // C++ '%' keeps the sign of the dividend, so the second step moves a negative remainder into
    // 0..22: -1 gives index 22.
    return letras[((numero % 23) + 23) % 23];
}

std::string FechaATexto(const QDate& fecha) {
    if (!fecha.isValid() || fecha.year() < 1 || fecha.year() > 9999) {
        return {};
    }
    char buffer[16];
    // Writes exactly `width` digits from the right, padding with zeros: day 5 gives "05" and year
    // 812 gives "0812".
    const auto put = [](char* at, int value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            at[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(buffer, fecha.day(), 2);
    buffer[2] = '/';
    put(buffer + 3, fecha.month(), 2);
    buffer[5] = '/';
    put(buffer + 6, fecha.year(), 4);
    return std::string(buffer, 10);
}

double TextoAReal(std::string_view texto) {
    if (texto.empty()) {
        return 0.0;
    }
    // Dots are dropped before anything else, so "1.2.3" is read as 123 and a '.' never reaches the
    // decimal parse.
    std::string number = UCadenas::QuitarPuntos(texto);
    std::string_view body = number;
    bool negative = false;
    // std::from_chars refuses a leading '+', so the sign is taken off here and applied at the end.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const auto commas = std::count(body.begin(), body.end(), ',');
    const auto digits = std::count_if(body.begin(), body.end(), isDigit);
    // The body may hold only digits and commas, at most one comma and at least one digit.
    // "-1.234,5" leaves "1234,5" and passes; ",," or "12a" raise "1001".
    if (commas > 1 || digits == 0 || static_cast<std::size_t>(commas + digits) != body.size()) {
        throw praxa::MessageNumberError("1001");
    }
    std::string plain(body);
    // The comma becomes the '.' that std::from_chars expects, so "1234,5" is parsed as 1234.5.
    std::replace(plain.begin(), plain.end(), ',', '.');
    double value = 0.0;
    const auto [end, ec] =
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != plain.data() + plain.size()) {
        throw praxa::MessageNumberError("1001");
    }
    return negative ? -value : value;
}

std::string RealATexto(double valor) {
    if (!std::isfinite(valor)) {
        return nonFinite(valor);
    }
    // This also catches -0.0, which compares equal to 0.0 and is therefore written without a sign.
    if (valor == 0.0) {
        return "0";
    }
    Decimal15 d = toDecimal15(valor);
    while (d.digits.size() > 1 && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    std::string out = d.negative ? "-" : "";
    // Exponent form: 0.0000015 has digits "15" and exponent -6, giving "1,5E-6".
    if (d.exponent >= 15 || d.exponent < -5) {
        out += d.digits.front();
        if (d.digits.size() > 1) {
            out += ',';
            out += d.digits.substr(1);
        }
        out += 'E';
        out += std::to_string(d.exponent);
        return out;
    }
    // Below one, exponent -4 with digits "15" (that is, 0.00015) gives "0," plus three zeros plus
    // "15": "0,00015".
    if (d.exponent < 0) {
        out += "0,";
        out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
        out += d.digits;
        return out;
    }
    const auto integerCount = static_cast<std::size_t>(d.exponent) + 1;
    // When every digit is an integer digit, 1500 has 4 integer places for the 2 digits "15", so
    // two zeros follow.
    if (d.digits.size() <= integerCount) {
        out += d.digits;
        out.append(integerCount - d.digits.size(), '0');
        return out;
    }
    out += d.digits.substr(0, integerCount);
    out += ',';
    out += d.digits.substr(integerCount);
    return out;
}

std::string ImporteATexto(double valor) {
    if (!std::isfinite(valor)) {
        return nonFinite(valor);
    }
    if (valor == 0.0) {
        return "0,00";
    }
    const Decimal15 d = toDecimal15(valor);
    if (d.exponent >= 15) {
        // More integer digits than the precision holds: the exponent form.
        return RealATexto(valor);
    }
    // Hundredths as a digit text: the 15 digits hold value x 10^(14 - exponent).
    const int kept = d.exponent + 3;
    // `kept` counts the digits up to the hundredths place: exponent+1 integer digits plus two
    // decimals. For 1234.5 that is 6, giving "123450". The digit that follows decides the
    // rounding. Because rounding works on the magnitude and the sign is added later, halves go
    // away from zero.
    std::string hundredths;
    if (kept >= static_cast<int>(d.digits.size())) {
        hundredths = d.digits + std::string(static_cast<std::size_t>(kept) - d.digits.size(), '0');
    } else if (kept >= 0) {
        hundredths = d.digits.substr(0, static_cast<std::size_t>(kept));
        if (d.digits[static_cast<std::size_t>(kept)] >= '5') {
            incrementDigits(hundredths);
        }
    }
    // This is checked before padding, so an empty or all-zero result counts as zero and -0.001 is
    // written "0,00" without a minus sign.
    const bool isZero =
        std::all_of(hundredths.begin(), hundredths.end(), [](char c) { return c == '0'; });
    // Padding to three digits keeps at least one integer digit: "1" becomes "001", read as integer
    // "0" and decimals "01".
    if (hundredths.size() < 3) {
        hundredths.insert(0, 3 - hundredths.size(), '0');
    }
    std::string integerDigits = hundredths.substr(0, hundredths.size() - 2);
    const auto firstNonZero = integerDigits.find_first_not_of('0');
    integerDigits = firstNonZero == std::string::npos ? "0" : integerDigits.substr(firstNonZero);
    std::string out = (d.negative && !isZero) ? "-" : "";
    out += groupThousands(integerDigits);
    out += ',';
    out += hundredths.substr(hundredths.size() - 2);
    return out;
}

QDate TextoAFecha(std::string_view texto) {
    std::string text(texto);
    std::replace(text.begin(), text.end(), '-', '/');
    std::string_view rest = text;
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const auto slash = rest.find('/');
        const bool last = i == 2;
        // The first two fields must end at a '/' and the last must not, so a fourth field or a
        // missing separator raises "1002".
        if (last != (slash == std::string_view::npos)) {
            throw praxa::MessageNumberError("1002");
        }
        const auto field = rest.substr(0, slash);
        const std::size_t minLength = last ? 4 : 1;
        const std::size_t maxLength = last ? 4 : 2;
        if (field.size() < minLength || field.size() > maxLength ||
            !std::all_of(field.begin(), field.end(), isDigit)) {
            throw praxa::MessageNumberError("1002");
        }
        std::from_chars(field.data(), field.data() + field.size(), parts[i]);
        rest = last ? std::string_view() : rest.substr(slash + 1);
    }
    const QDate date(parts[2], parts[1], parts[0]);
    // QDate rejects a day past the month's end, such as day 31 of month 2, and month 13; a year of
    // 0000 is refused by the explicit check.
    if (parts[2] < 1 || !date.isValid()) {
        throw praxa::MessageNumberError("1002");
    }
    return date;
}

std::string RellenarCeros(std::string_view texto, std::size_t longitud) {
    if (texto.empty()) {
        return {};
    }
    // Length in characters: UTF-8 continuation bytes do not count.
    const auto characters =
        static_cast<std::size_t>(std::count_if(texto.begin(), texto.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    std::string out;
    // Only shorter texts are padded; a text that already has `longitud` characters or more comes
    // back unchanged, never cut.
    if (characters < longitud) {
        out.assign(longitud - characters, '0');
    }
    out.append(texto);
    return out;
}

std::string CalcularAnyos(std::string fechaPosterior, std::string fechaAnterior) {
    std::string mensaje;
    // ValidarFecha1900 rewrites both by-value texts as "dd/mm/yyyy" and also returns false for a
    // date before 1900, which gives "-1" too. The parses below therefore see only readable dates.
    if (fechaPosterior.empty() || fechaAnterior.empty() ||
        !ValidarFecha1900(fechaPosterior, mensaje) || !ValidarFecha1900(fechaAnterior, mensaje)) {
        return "-1";
    }
    const QDate a = TextoAFecha(fechaPosterior);
    const QDate b = TextoAFecha(fechaAnterior);
    int years = a.year() - b.year();
    int months = 0;
    // When the earlier month falls later in the year, a year is borrowed: from month 11 to month 2
    // is 3 months and one year less.
    if (b.month() > a.month()) {
        months = a.month() + 12 - b.month();
        years -= 1;
    } else {
        months = a.month() - b.month();
    }
    const int days = a.day() - b.day();
    // Day differences round to whole months: 15 or more days adds a month, and 16 or more days
    // short takes one away.
    if (days >= 15) {
        months += 1;
    } else if (days <= -16) {
        months -= 1;
    }
    // The month constant has always been 0.08333333333, not 1/12.
    const double scaled = (months * 0.08333333333 + years) * 100.0;
    // Worked example: 7 years, months 1 to 8 and days 1 to 20 give 8 months, then 766.666666664,
    // rounded to 767, and "7,67".
    return RealATexto(praxa::roundHalfEven(scaled) / 100.0);
}

bool ValidarFecha1900(std::string& fecha, std::string& mensaje) {
    return validarFechaDesde(fecha, mensaje, QDate(1900, 1, 1));
}

bool ValidarFecha2000(std::string& fecha, std::string& mensaje) {
    return validarFechaDesde(fecha, mensaje, QDate(2000, 1, 1));
}

void ListarArchivos(std::string carpeta, std::string_view mascara, std::vector<std::string>& lista,
                    bool /*flag*/) {
    if (carpeta.empty() || carpeta.back() != '/') {
        carpeta.push_back('/');
    }
    std::error_code ec;
    std::vector<std::string> names;
    // A missing or unreadable folder sets ec and ends the loop with nothing added; an error while
    // advancing ends it too and keeps the names found so far.
    for (std::filesystem::directory_iterator it(std::filesystem::path(carpeta), ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read makes is_directory return false, so it is listed like
        // a file.
        if (it->is_directory(typeError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (matchesMask(name, mascara)) {
            names.push_back(name);
        }
    }
    // Names are sorted by byte value, so upper-case names come before lower-case ones. Entries
    // already in `lista` are kept, and the new ones are appended after them.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        lista.push_back(carpeta + name);
    }
}

void QuitarRutas(std::vector<std::string>& lista) {
    for (auto& linea : lista) {
        const auto slash = linea.rfind('/');
        if (slash != std::string::npos) {
            linea.erase(0, slash + 1);
        }
    }
}

std::vector<std::string> SepararVersion(std::string_view version) {
    std::vector<std::string> partes(4, "0");
    if (version.empty()) {
        return partes;
    }
    std::size_t entry = 0;
    while (entry < partes.size()) {
        const auto dot = version.find('.');
        const auto part = version.substr(0, dot);
        const auto number = praxa::readWholeNumber(part);
        // readWholeNumber normalises each part: "+07" is stored as "7", while "0_20" or the empty
        // part of ".." becomes "0".
        partes[entry++] = number ? std::to_string(*number) : "0";
        // The loop also stops after the fourth entry, leaving any later parts unread.
        if (dot == std::string_view::npos) {
            break;
        }
        version.remove_prefix(dot + 1);
    }
    return partes;
}

int CompararVersiones(std::string_view version1, std::string_view version2) {
    const auto a = SepararVersion(version1);
    const auto b = SepararVersion(version2);
    for (std::size_t i = 0; i < 4; ++i) {
        // Each entry was written by SepararVersion either from a whole number or as "0", so it
        // parses back to that same number.
        const int x = praxa::readWholeNumber(a[i]).value_or(0);
        const int y = praxa::readWholeNumber(b[i]).value_or(0);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

std::string UnirTextos(std::string_view texto1, std::string_view texto2, std::string_view texto3) {
    std::string resultado;
    for (const auto texto : {texto1, texto2, texto3}) {
        if (texto.empty()) {
            continue;
        }
        if (!resultado.empty()) {
            resultado.push_back(' ');
        }
        resultado.append(trimBlanksAndControls(texto));
    }
    return resultado;
}

} // namespace UUtilidades
