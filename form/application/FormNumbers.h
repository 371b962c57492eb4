// Number texts of the application form: '.' groups thousands, ',' separates the
// two decimals ("1.234,50"). Nothing here reads the process locale.
//
// Amounts are summed and compared as whole cents (int64_t): adding doubles would
// let 0,10 + 0,20 differ from 0,30.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Empty text gives 0; thousands points are dropped; text that is no number raises
// praxa::MessageNumberError("1001").
double TextoANumero(std::string_view texto);
// 15 significant digits, exactly two decimals, grouped: -1.234.567,80.
std::string NumeroATexto(double valor);
// The text without its '.' characters.
std::string QuitarMiles(std::string_view texto);
// "12,00" gives "12"; any other text is returned unchanged.
std::string SuprimirDecimalesCero(std::string_view texto);
// QuitarMiles, then SuprimirDecimalesCero: "1.234,00" gives "1234".
std::string NormalizarNumero(std::string_view texto);

// The same value as TextoANumero, rounded to whole cents (half away from zero).
// A value beyond the form's range (ClasificarNumero) raises "1001" too: an amount
// is never wrapped round.
std::int64_t TextoACentimos(std::string_view texto);

// What a number text is to the form: a number it holds, no number at all, or a
// number beyond its range, more than 16 whole digits (a damaged file: typed
// amounts have at most 15). Empty text is a number (0).
enum class ValorNumerico { Numero, NoNumero, FueraDeRango };
ValorNumerico ClasificarNumero(std::string_view texto);
// NumeroATexto of an amount held in cents.
std::string CentimosATexto(std::int64_t centimos);
// The longest amount text the form holds, "9.999.999.999.999.999,99": a number
// field as wide as it shows every amount whole.
std::string ImporteMasLargo();

// The largest amount, in cents, that the length rule lets a field of `maxLength`
// characters take: maxLength - 3 nines and ",99" (only ",99" for 3 or fewer).
std::int64_t CentimosMaximos(int maxLength);
// The length of the shortest text that types the same number: whole digits
// without leading zeros, decimals without trailing zeros ("9.999.999.999,99" is
// typed in 13 characters, "1.234,50" in 6). A field's length limit holds what
// is typed, so a stored number is measured so; a text that is no plain number
// is measured as it stands.
std::size_t LongitudTecleada(std::string_view texto);

// The exit check of an amount field that holds `maxLength` characters (0: no
// limit): an amount of 0 or more, rewritten "1.234,50" in `texto`, no larger than
// the field holds. Refused: the text of the box (message 2013, or "El valor
// introduït ha de ser menor o igual que …"), never the name of a check.
std::optional<std::string> ComprobarImporteLimitado(std::string& texto, int maxLength);

// A whole number as the form's flag fields hold it: blanks before it, an optional
// sign and digits; empty text gives 0. Anything else raises a conversion error.
std::int64_t TextoAEntero(std::string_view texto);
