// Field validators. Each takes the field's text, may rewrite it into its normal
// form ("in place"), and answers valid or invalid with a message number in
// `mensaje` (emptied first), which UMenErr::ObtenerMensaje turns into the text to
// show. Unless said otherwise an empty text is valid. None of them raises or shows
// anything.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace UValidaciones {

// Month names, January first, as the month fields hold them (the Catalan ones end
// in one blank).
extern const std::array<std::string_view, 12> SpanishMonthNames;
extern const std::array<std::string_view, 12> CatalanMonthNames;

// A 32-bit whole number (optional sign, digits): else "2002".
bool vEntero(const std::string& texto, std::string& mensaje);
// Exactly 9 digits: else "2003".
bool vTelefono(const std::string& texto, std::string& mensaje);
// NIF or NIE with its check letter; rewritten upper case without separators. "2005".
bool vNIF(std::string& texto, std::string& mensaje);
// NIF, NIE or CIF; rewritten upper case without separators. "2006".
bool vNIFCIF(std::string& texto, std::string& mensaje);
// One e-mail address: "2009", or the ready text about a second address.
bool vEmail(const std::string& texto, std::string& mensaje);
// Exactly 5 digits: else "2010".
bool vCodigoPostal(const std::string& texto, std::string& mensaje);
// Digits and ',' only, a number from 0 to 100: else "2011".
bool vPorcentaje(const std::string& texto, std::string& mensaje);
// An amount of 0 or more, rewritten as "1.234,50": else "2013".
bool vImportePositivo(std::string& texto, std::string& mensaje);
// Any amount, rewritten as "1.234,50": else "2013".
bool vImporte(std::string& texto, std::string& mensaje);
// Exactly 9 digits: else "2016".
bool vFax(const std::string& texto, std::string& mensaje);
// Four characters ("2017"), a whole number ("2019"), not above `anyoMaximo` ("2018");
// the last failing check gives the message. An empty text is invalid.
bool vAnyo(const std::string& texto, int anyoMaximo, std::string& mensaje);
// A whole number from 1 to 31: else "2020".
bool vDia(const std::string& texto, std::string& mensaje);
// Four digits ("2017", also for an empty text), from `anyoMinimo` to `anyoMaximo`
// ("2022").
bool vRangoAnyos(const std::string& texto, int anyoMinimo, int anyoMaximo, std::string& mensaje);
// Day, month name (of the table of `idioma`: "es" or "cat") and year form a real
// date: else "1002". Valid when the day or the month name is empty.
bool vFechaMes(const std::string& dia, const std::string& mes, const std::string& anyo,
               std::string_view idioma, std::string& mensaje);
// An amount of 0 or more, rewritten as "1.234,50": else "2024".
bool vPositivoDosDecimales(std::string& texto, std::string& mensaje);
// Not above the largest amount `longitud` characters hold (n - 3 nines and ",99");
// an invalid text is emptied and `mensaje` is a ready text naming that amount.
bool vLongitudMaxima(std::string& texto, int longitud, std::string& mensaje);

} // namespace UValidaciones
