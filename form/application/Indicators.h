// The indicator table of the page " Indicadors ": 33 indicators by year, 2017 to
// 2023, each with a running value per year, and the yearly expense total of the
// financing page. The computations read and write fields by name through
// FieldTexts, so they run on the form and on a plain map alike.
#pragma once

#include <functional>
#include <string>
#include <string_view>

enum class TipoIndicador {
    Bandera,     // "0" or "1"
    BanderaUno,  // only "1"
    BanderaCero, // only "0"
    Importe,     // amount, 13 characters
    Cantidad,    // quantity, 9 characters
    Derivado     // computed from two others
};

struct Indicador {
    int numero;
    TipoIndicador tipo;
    const char* nombre; // without the ", dins de la taula d'indicadors" ending
};

inline constexpr int kPrimerAnyIndicador = 2017;
inline constexpr int kUltimoAnyIndicador = 2023;
inline constexpr int kNumIndicadores = 33;

// Indicator n (1 to 33).
const Indicador& indicador(int numero);
int longitudMaximaIndicador(TipoIndicador tipo);
bool esBandera(TipoIndicador tipo);                         // any of the three flag kinds
std::string nombreIndicador(int numero, int anyo);          // "ind52017"
std::string nombreAcumuladoIndicador(int numero, int anyo); // "acumind52017"
// The indicator's name as the table labels it, with the ", dins de la taula
// d'indicadors" ending.
std::string nombreCampoIndicador(int numero);
// The NombreCampo of the indicator's edit of one year: its name and the year, so
// that the mandatory check's rows tell the 231 edits apart.
std::string nombreCampoIndicador(int numero, int anyo);

// Access to the texts of the form's fields by name.
struct FieldTexts {
    std::function<std::string(std::string_view)> leer;
    std::function<void(std::string_view, const std::string&)> escribir;
};

// The derived indicators 7 (= 5 + 6) and 11 (= 12 + 13) of every year, then every
// running value. A flag text that is no integer raises a conversion error; a
// number beyond the form's range counts as empty.
void calcularAcumulat(const FieldTexts& campos);

// despesatotalanys := the sum of despesa2018 to despesa2022; an expense that is no
// amount (yet) counts nothing.
void calcularDespesaTotalAnys(const FieldTexts& campos);

// Refusal text of a flag exit rule ("Només poden posar 0 o 1"), or empty when the
// text (already checked to be an integer) is allowed.
std::string comprobarBanderaIndicador(TipoIndicador tipo, std::string_view texto);
