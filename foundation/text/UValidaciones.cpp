/*
 * Field validators that each empty `mensaje`, check one field's text and either accept it
 * (sometimes rewriting it into a normal form) or set a message number and return false. Shared
 * helpers in the anonymous namespace do the common work: normalizeIdentity, nifCheckLetter and
 * cifCheck for identity numbers, readAmount and rewriteAmount for amounts, and exactDigits for
 * fixed-length digit fields. The two month tables are the only shared state, read by vFechaMes. No
 * call order is needed between validators.
 */
#include "foundation/text/UValidaciones.h"

#include "foundation/text/Errors.h"
#include "foundation/text/UCadenas.h"
#include "foundation/text/UUtilidades.h"

#include <algorithm>
#include <optional>

namespace UValidaciones {

// The index of a name plus one is its month number in vFechaMes; a name matches only when `mes`
// equals it exactly, so the Catalan names must be given with their trailing blank.
const std::array<std::string_view, 12> SpanishMonthNames = {
    "ENERO", "FEBRERO", "MARZO",      "ABRIL",   "MAYO",      "JUNIO",
    "JULIO", "AGOSTO",  "SEPTIEMBRE", "OCTUBRE", "NOVIEMBRE", "DICIEMBRE"};

const std::array<std::string_view, 12> CatalanMonthNames = {
    "Gener ",  "Febrer ", "Mar\xc3\xa7 ", "Abril ",   "Maig ",     "Juny ",
    "Juliol ", "Agost ",  "Setembre ",    "Octubre ", "Novembre ", "Desembre "};

namespace {

// First characters taken as NIE or special NIF: X, Y and Z are turned into a leading digit, while
// K, L and M are dropped.
constexpr std::string_view kNieLetters = "XYZKLM";
// First letters for which cifCheck accepts a letter control character.
constexpr std::string_view kCifLetterControl = "ABCDEFGHJKLMNPQRSUVW";
// First letters for which cifCheck accepts a digit control character; letters in both sets accept
// either kind.
constexpr std::string_view kCifDigitControl = "ABCDEFGHJUV";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}
bool contains(std::string_view set, char c) {
    return set.find(c) != std::string_view::npos;
}

bool allDigits(const std::string& texto, std::size_t length) {
    return texto.size() == length && std::all_of(texto.begin(), texto.end(), isDigit);
}

// A failure in TextoAReal becomes an empty result, so each caller can report its own message
// number.
std::optional<double> readAmount(const std::string& texto) {
    try {
        return UUtilidades::TextoAReal(texto);
    } catch (const praxa::MessageNumberError&) {
        return std::nullopt;
    }
}

// Upper case (ASCII letters) without the separator characters.
std::string normalizeIdentity(const std::string& texto) {
    std::string s = UCadenas::QuitarSeparadores(texto);
    std::transform(s.begin(), s.end(), s.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; });
    return s;
}

// NIF (first character a digit) or NIE / special NIF (first character one of
// XYZKLM): the number must be whole and not negative, the last character its letter.
bool nifCheckLetter(const std::string& s) {
    // The caller must pass a non-empty text, because front() and back() are read.
    std::string number;
    if (isDigit(s.front())) {
        number = s.substr(0, s.size() - 1);
    } else if (s.front() == 'X' || s.front() == 'Y' || s.front() == 'Z') {
        // X, Y and Z become 0, 1 and 2, and only seven characters follow them: "X1234567L" is
        // checked as the number 01234567 against 'L'.
        number = std::string(1, static_cast<char>('0' + (s.front() - 'X'))) + s.substr(1, 7);
    } else if (contains(kNieLetters, s.front())) {
        // The size check keeps s.size() - 2 from wrapping round on a one-character text.
        number = s.size() >= 2 ? s.substr(1, s.size() - 2) : std::string();
    } else {
        return false;
    }
    const auto value = praxa::readWholeNumber(number);
    return value && *value >= 0 && s.back() == UUtilidades::LetraNIF(*value);
}

// The caller must pass exactly nine characters. Positions are counted from 1, so s[1] to s[7] are
// read.
bool cifCheck(const std::string& s) {
    int sum = 0;
    for (std::size_t position = 2; position <= 8; ++position) {
        const char c = s[position - 1];
        if (!isDigit(c)) {
            return false;
        }
        const int d = c - '0';
        // Odd positions add their digit; even ones add the digit sum of twice the digit. For
        // example, 7 at position 2 gives 14, which adds 1 + 4 = 5.
        sum += position % 2 == 1 ? d : (2 * d) % 10 + (2 * d) / 10;
    }
    const char first = s[0];
    const char control = s[8];
    const int units = sum % 10;
    if (contains(kCifLetterControl, first) && isUpperLetter(control)) {
        // 74 is 'J', so units 0 needs 'J', units 1 needs 'I', and so on down to units 9, which
        // needs 'A'.
        return control == static_cast<char>(74 - units);
    }
    if (contains(kCifDigitControl, first) && isDigit(control)) {
        // The control digit is 10 - units, except that units 0 needs 0.
        return control - '0' == (units == 0 ? 0 : 10 - units);
    }
    // A first letter in neither set, or a control character of the kind that set does not check,
    // is accepted without a check.
    return true;
}

// Rounded to the hundredth (a tie to the even one) and written as an amount.
bool rewriteAmount(std::string& texto, std::string& mensaje, bool allowNegative,
                   const char* numero) {
    mensaje.clear();
    if (texto.empty()) {
        return true;
    }
    const auto value = readAmount(texto);
    if (!value || (!allowNegative && *value < 0)) {
        mensaje = numero;
        return false;
    }
    // The value is scaled to hundredths, rounded half to even, then scaled back. For example,
    // 0.125 gives 12.5, which rounds to 12, so the text becomes 0,12 in the amount format.
    texto = UUtilidades::ImporteATexto(praxa::roundHalfEven(*value * 100.0) / 100.0);
    return true;
}

bool exactDigits(const std::string& texto, std::string& mensaje, std::size_t length,
                 const char* numero) {
    mensaje.clear();
    // An empty text passes; otherwise it needs exactly `length` characters, all of them ASCII
    // digits.
    if (texto.empty() || allDigits(texto, length)) {
        return true;
    }
    mensaje = numero;
    return false;
}

} // namespace

bool vEntero(const std::string& texto, std::string& mensaje) {
    mensaje.clear();
    if (texto.empty() || praxa::readWholeNumber(texto)) {
        return true;
    }
    mensaje = "2002";
    return false;
}

bool vTelefono(const std::string& texto, std::string& mensaje) {
    return exactDigits(texto, mensaje, 9, "2003");
}

bool vNIF(std::string& texto, std::string& mensaje) {
    mensaje.clear();
    if (texto.empty()) {
        return true;
    }
    // The text is rewritten even when it then fails the check.
    texto = normalizeIdentity(texto);
    // Separators only: nothing left to check, as vNIFCIF treats it.
    if (texto.empty() || nifCheckLetter(texto)) {
        return true;
    }
    mensaje = "2005";
    return false;
}

bool vNIFCIF(std::string& texto, std::string& mensaje) {
    mensaje.clear();
    // Normalising before the empty test lets a separators-only text become empty and valid.
    texto = normalizeIdentity(texto);
    if (texto.empty()) {
        return true;
    }
    bool valid = false;
    if (isDigit(texto.front()) || contains(kNieLetters, texto.front())) {
        valid = nifCheckLetter(texto);
    } else if (isUpperLetter(texto.front()) && texto.size() == 9) {
        valid = cifCheck(texto);
    }
    if (!valid) {
        mensaje = "2006";
    }
    return valid;
}

bool vEmail(const std::string& texto, std::string& mensaje) {
    mensaje.clear();
    if (texto.empty()) {
        return true;
    }
    const auto at = texto.find('@');
    if (at == std::string::npos || at == 0) {
        mensaje = "2009";
        return false;
    }
    const auto dot = texto.find('.', at);
    if (dot == std::string::npos || dot < at + 2 || dot + 1 >= texto.size()) {
        mensaje = "2009";
        return false;
    }
    // A second '@' is reported only once the format has passed, and as a ready text rather than a
    // number.
    if (texto.find('@', at + 1) != std::string::npos) {
        mensaje = "No pot haver m\xc3\xa9s d'un mail al camp mail";
        return false;
    }
    return true;
}

bool vCodigoPostal(const std::string& texto, std::string& mensaje) {
    return exactDigits(texto, mensaje, 5, "2010");
}

bool vPorcentaje(const std::string& texto, std::string& mensaje) {
    mensaje.clear();
    if (texto.empty()) {
        return true;
    }
    // A sign, a dot or a blank is rejected before parsing. "100,5" parses but is above 100, so it
    // gives "2011".
    const bool onlyDigitsAndComma =
        std::all_of(texto.begin(), texto.end(), [](char c) { return isDigit(c) || c == ','; });
    const auto value = onlyDigitsAndComma ? readAmount(texto) : std::nullopt;
    if (!value || *value < 0 || *value > 100) {
        mensaje = "2011";
        return false;
    }
    return true;
}

bool vImportePositivo(std::string& texto, std::string& mensaje) {
    return rewriteAmount(texto, mensaje, false, "2013");
}

bool vImporte(std::string& texto, std::string& mensaje) {
    return rewriteAmount(texto, mensaje, true, "2013");
}

bool vFax(const std::string& texto, std::string& mensaje) {
    return exactDigits(texto, mensaje, 9, "2016");
}

bool vAnyo(const std::string& texto, int anyoMaximo, std::string& mensaje) {
    mensaje.clear();
    // No check returns early, so a later failure overwrites an earlier message. "20" keeps "2017",
    // because it reads as a number no greater than the maximum.
    if (texto.size() != 4) {
        mensaje = "2017";
    }
    const auto year = praxa::readWholeNumber(texto);
    if (!year) {
        mensaje = "2019";
    } else if (*year > anyoMaximo) {
        mensaje = "2018";
    }
    return mensaje.empty();
}

bool vDia(const std::string& texto, std::string& mensaje) {
    mensaje.clear();
    if (texto.empty()) {
        return true;
    }
    const auto day = praxa::readWholeNumber(texto);
    if (day && *day >= 1 && *day <= 31) {
        return true;
    }
    mensaje = "2020";
    return false;
}

bool vRangoAnyos(const std::string& texto, int anyoMinimo, int anyoMaximo, std::string& mensaje) {
    mensaje.clear();
    if (!allDigits(texto, 4)) {
        mensaje = "2017";
        return false;
    }
    // allDigits has already required exactly four digits before the optional is taken without a
    // test.
    const int year = *praxa::readWholeNumber(texto);
    if (year < anyoMinimo || year > anyoMaximo) {
        mensaje = "2022";
        return false;
    }
    return true;
}

bool vFechaMes(const std::string& dia, const std::string& mes, const std::string& anyo,
               std::string_view idioma, std::string& mensaje) {
    mensaje.clear();
    if (dia.empty() || mes.empty()) {
        return true;
    }
    // An `idioma` other than "es" or "cat" leaves no table, so month stays 0 and the result is
    // "1002".
    const std::array<std::string_view, 12>* table = nullptr;
    if (idioma == "es") {
        table = &SpanishMonthNames;
    } else if (idioma == "cat") {
        table = &CatalanMonthNames;
    }
    int month = 0;
    if (table) {
        const auto it = std::find(table->begin(), table->end(), mes);
        if (it != table->end()) {
            month = static_cast<int>(it - table->begin()) + 1;
        }
    }
    const auto day = praxa::readWholeNumber(dia);
    if (month == 0 || !day) {
        mensaje = "1002";
        return false;
    }
    // Day 5 and month 3 give "05/03/" followed by `anyo` unchanged.
    const auto twoDigits = [](int value) {
        return (value < 10 ? "0" : "") + std::to_string(value);
    };
    try {
        // Whether the date is real is left to TextoAFecha; its result is discarded and only its
        // error counts.
        UUtilidades::TextoAFecha(twoDigits(*day) + "/" + twoDigits(month) + "/" + anyo);
    } catch (const praxa::MessageNumberError&) {
        mensaje = "1002";
        return false;
    }
    return true;
}

bool vPositivoDosDecimales(std::string& texto, std::string& mensaje) {
    return rewriteAmount(texto, mensaje, false, "2024");
}

bool vLongitudMaxima(std::string& texto, int longitud, std::string& mensaje) {
    mensaje.clear();
    if (texto.empty() || longitud <= 0) {
        return true;
    }
    // With longitud 6 this builds "999,99"; with longitud 3 or less, only ",99".
    const std::string largestText =
        std::string(longitud > 3 ? static_cast<std::size_t>(longitud - 3) : 0, '9') + ",99";
    const auto largest = readAmount(largestText);
    if (!largest) {
        return true; // more nines than a double holds: no amount is above them
    }
    const auto value = readAmount(texto);
    if (!value) {
        // A text that cannot be read as an amount is emptied, and a ready text replaces a message
        // number.
        texto.clear();
        mensaje = "Error en la comprobaci\xc3\xb3n vLongitudMaxima";
        return false;
    }
    if (*value > *largest) {
        texto.clear();
        mensaje = "El valor introdu\xc3\xaft ha de ser menor o igual que " +
                  UUtilidades::ImporteATexto(*largest) + ".";
        return false;
    }
    return true;
}

} // namespace UValidaciones
