// Numbers and dates in the one form the system knows, whatever the machine's
// regional settings: amounts "1.234,56" ('.' thousands, ',' decimals) and dates
// "dd/mm/yyyy". Nothing here reads or changes the C/C++ or Qt locale: parsing and
// formatting go through std::from_chars/std::to_chars and our own grouping.
// Failed conversions raise praxa::MessageNumberError with the message number.
#pragma once

#include <QDate>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace praxa {

// A whole number: an optional sign and decimal digits, nothing else (no blanks, no
// hexadecimal), within the 32-bit range. Empty when the text is anything else.
std::optional<std::int32_t> readWholeNumber(std::string_view text);

// To the nearest whole number, a tie to the even one.
double roundHalfEven(double value);

} // namespace praxa

namespace UUtilidades {

// The check letter of a Spanish NIF: "TRWAGMYFPDXBNJZSQVHLCKET"[n mod 23].
char LetraNIF(std::int64_t numero);

// "dd/mm/yyyy"; an invalid date gives an empty text.
std::string FechaATexto(const QDate& fecha);

// "1.234,56" -> 1234.56. Every '.' is a thousands separator ("12.5" -> 125); an empty
// text is 0. Anything but an optional sign, digits and at most one ',' raises "1001",
// and so does a value beyond the range of double.
double TextoAReal(std::string_view texto);

// General format, at most 15 significant digits, ',' decimals, no grouping, no
// trailing zeros: 2.5 -> "2,5", 3 -> "3". From 1E15 up and below 0,00001 the
// exponent form "1,5E-6".
std::string RealATexto(double valor);

// Amount with '.' grouping and exactly two decimals, rounded half away from zero
// on the value's 15 significant digits: 1234.5 -> "1.234,50", 0 -> "0,00".
std::string ImporteATexto(double valor);

// "dd/mm/yyyy" (also with '-' in place of '/'); day and month of one or two
// digits, a four-digit year. An impossible date or any other text raises "1002".
QDate TextoAFecha(std::string_view texto);

// "0" in front until the text has `longitud` characters; an empty text stays empty.
std::string RellenarCeros(std::string_view texto, std::size_t longitud);

// Years between two dates (later, earlier) as a number text with up to two
// decimals ("7,58"), or "-1" when either date is empty or not a valid date.
std::string CalcularAnyos(std::string fechaPosterior, std::string fechaAnterior);

// An empty text is valid. A valid date is rewritten as "dd/mm/yyyy"; an unreadable
// text gives "2008" and stays as it was; a date before 01/01/1900 (01/01/2000)
// gives "2007" and is rewritten as well.
bool ValidarFecha1900(std::string& fecha, std::string& mensaje);
bool ValidarFecha2000(std::string& fecha, std::string& mensaje);

// Appends folder + "/" + name of every file (not folder) of `carpeta` whose name
// matches `mascara` ('*' and '?', letters compared without case as file masks
// always have been; "*.*" matches every name), sorted by name. A missing folder
// adds nothing. The flag changes nothing.
void ListarArchivos(std::string carpeta, std::string_view mascara, std::vector<std::string>& lista,
                    bool flag = false);

// Each line reduced to the part after its last '/'.
void QuitarRutas(std::vector<std::string>& lista);

// Four entries, one per dotted part ("1.6.0_20" -> 1, 6, 0, 0); a part that is not a
// whole number gives "0"; missing parts are "0"; parts past the fourth are ignored.
std::vector<std::string> SepararVersion(std::string_view version);

// -1, 0 or 1 comparing the four numbers of both versions in order.
int CompararVersiones(std::string_view version1, std::string_view version2);

// The non-empty texts, each trimmed of blanks and control characters, joined by one
// blank (a text of blanks only still adds a blank after a non-empty result).
std::string UnirTextos(std::string_view texto1, std::string_view texto2, std::string_view texto3);

} // namespace UUtilidades
