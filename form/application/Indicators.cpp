/*
 * Computes the indicator table from a fixed list of 33 numbered indicators, each with a kind, and
 * an optional label. Field names come from the indicator number and year. calcularAcumulat first
 * writes the derived sums 7 = 5 + 6 and 11 = 12 + 13 for each year, and then builds each
 * indicator's running value year by year from its own value and the previous year's running value.
 * Flags are added as integers and capped by kind, while amounts and quantities are added in cents.
 * The checks and labels serve the form's exit rules and the mandatory-field messages.
 */
#include "form/application/Indicators.h"

#include "form/application/FormNumbers.h"
#include "foundation/text/Errors.h"

#include <array>
#include <cstdint>
#include <stdexcept>

namespace {

using T = TipoIndicador;

// The shared start of the names of indicators 30 to 33, completed by kReduirQue.
constexpr const char* kReduir = "Previsió d'empreses que han introduït innovacions per reduir";

// Entries are listed in numeric order, so that indicador can index with numero - 1.
const std::array<Indicador, kNumIndicadores> kIndicadores = {{
    {1, T::Bandera, "Empreses que reben ajudes"},
    {2, T::Bandera, "Empreses que reben subvencions"},
    {3, T::Importe, "Inversió privada"},
    {4, T::BanderaCero, "Empreses que que cooperen amb centres de recerca"},
    {5, T::Cantidad, "Homes participant en projectes cofinançats"},
    {6, T::Cantidad, "Dones participant en projectes cofinançats"},
    {7, T::Derivado, "Total participant en projectes cofinançats"},
    {8, T::Importe, "Import total de la despesa subvencionable"},
    {9, T::Importe, "Previsió d'inversió pública"},
    {10, T::Importe, "Previsió d'inversió privada"},
    {11, T::Derivado, "Investigadors que paticipen en el projecte/total"},
    {12, T::Cantidad, "Investigadors que participen en el projecte/homes"},
    {13, T::Cantidad, "Investigadors que participen en el projecte/dones"},
    {14, T::Bandera, "Empreses privades que participen"},
    {15, T::Bandera, "Empreses públiques que participen"},
    {16, T::BanderaCero, "Centres tecnològics"},
    {17, T::BanderaCero, "Universitats que participen"},
    {18, T::BanderaCero, "Centres de recerca"},
    {19, T::Bandera, "Previsió d'empreses que utilitzen o contracten les infraestructures"},
    {20, T::Cantidad, "Previsió d'empreses derivades (spin off)"},
    {21, T::Cantidad, "Previsió de patents sol·licitades"},
    {22, T::Cantidad, "Previsió de marques creades"},
    {23, T::BanderaUno, "Previsió d'empreses que innoven"},
    {24, T::Cantidad, "Previsió dels llocs de treball creats"},
    {25, T::Cantidad, "Previsió de persones que reben formació"},
    {26, T::Bandera, "Previsió d'empreses que incrementen els ingressos arran de la participació"},
    {27, T::Bandera, "Previsió d'empreses que incrementen les exportacions"},
    {28, T::Bandera, "Previsió d'empreses que tenen noves oportunitats"},
    {29, T::Bandera, "Previsió d'empreses que incrementen la productivitat"},
    {30, T::Bandera, nullptr},
    {31, T::Bandera, nullptr},
    {32, T::Bandera, nullptr},
    {33, T::Bandera, nullptr},
}};

// Endings of the names of indicators 30 to 33.
constexpr std::array<const char*, 4> kReduirQue = {" el consum d'aigua", " el consum d'energia",
                                                   " les emissions de CO2", " els residus"};

// Conversion errors of TextoACentimos reach the caller; calcularDespesaTotalAnys catches them.
std::int64_t centimosDe(const FieldTexts& campos, const std::string& nombre) {
    return TextoACentimos(campos.leer(nombre));
}

// An indicator's text as the running values read it: a number beyond the form's
// range (a damaged file, named when it was opened) counts as empty, so that it
// neither stops the computation at every exit nor wraps round.
std::string leerIndicador(const FieldTexts& campos, const std::string& nombre) {
    std::string texto = campos.leer(nombre);
    if (ClasificarNumero(texto) == ValorNumerico::FueraDeRango) {
        texto.clear();
    }
    return texto;
}

// One write per year, from 2017 to 2023. Empty is written only when both parts are empty;
// otherwise both texts go through TextoACentimos and their cent sum is formatted.
void calcularDerivado(const FieldTexts& campos, int total, int primero, int segundo) {
    for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
        const std::string a = leerIndicador(campos, nombreIndicador(primero, anyo));
        const std::string b = leerIndicador(campos, nombreIndicador(segundo, anyo));
        const std::string valor = a.empty() && b.empty()
                                      ? std::string()
                                      : CentimosATexto(TextoACentimos(a) + TextoACentimos(b));
        campos.escribir(nombreIndicador(total, anyo), valor);
    }
}

} // namespace

// Any number outside 1..33 throws out_of_range instead of reading outside the array.
const Indicador& indicador(int numero) {
    if (numero < 1 || numero > kNumIndicadores) {
        throw std::out_of_range("indicator number");
    }
    return kIndicadores[static_cast<std::size_t>(numero - 1)];
}

// The field length for each kind: 13 for amounts, 9 for quantities and derived sums, and 1 for
// every flag kind.
int longitudMaximaIndicador(TipoIndicador tipo) {
    switch (tipo) {
    case T::Importe:
        return 13;
    case T::Cantidad:
    case T::Derivado:
        return 9;
    default:
        return 1;
    }
}

bool esBandera(TipoIndicador tipo) {
    return tipo == T::Bandera || tipo == T::BanderaUno || tipo == T::BanderaCero;
}

// Number and year are joined with no separator, so indicator 1 of 2017 is "ind12017".
std::string nombreIndicador(int numero, int anyo) {
    return "ind" + std::to_string(numero) + std::to_string(anyo);
}

std::string nombreAcumuladoIndicador(int numero, int anyo) {
    return "acumind" + std::to_string(numero) + std::to_string(anyo);
}

namespace {
constexpr const char* kDinsTaula = ", dins de la taula d'indicadors";

// Indicators 30 to 33 have no stored name; theirs is kReduir plus kReduirQue[numero - 30].
std::string nombreSolo(int numero) {
    const Indicador& ind = indicador(numero);
    return ind.nombre ? ind.nombre
                      : std::string(kReduir) + kReduirQue[static_cast<std::size_t>(numero - 30)];
}
} // namespace

std::string nombreCampoIndicador(int numero) {
    return nombreSolo(numero) + kDinsTaula;
}

std::string nombreCampoIndicador(int numero, int anyo) {
    return nombreSolo(numero) + ", any " + std::to_string(anyo) + kDinsTaula;
}

// The derived sums come first, so their running values use this run's sums. Years go upwards
// because each year reads the running field the previous step has just written.
void calcularAcumulat(const FieldTexts& campos) {
    calcularDerivado(campos, 7, 5, 6);
    calcularDerivado(campos, 11, 12, 13);
    for (int n = 1; n <= kNumIndicadores; ++n) {
        const TipoIndicador tipo = indicador(n).tipo;
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            const std::string propio = leerIndicador(campos, nombreIndicador(n, anyo));
            const std::string anterior =
                anyo == kPrimerAnyIndicador
                    ? std::string()
                    : leerIndicador(campos, nombreAcumuladoIndicador(n, anyo - 1));
            std::string valor;
            // For flags, the first year keeps the raw sum. Afterwards, BanderaCero turns any
            // positive sum into "0", and the other flag kinds cap sums of 2 or more at "1". For
            // example, Bandera 1 in 2017 and 1 in 2018 gives "1" and then s = 2, which is written
            // as "1".
            if (esBandera(tipo)) {
                const std::int64_t s = TextoAEntero(propio) + TextoAEntero(anterior);
                if (anyo == kPrimerAnyIndicador) {
                    valor = std::to_string(s);
                } else if (tipo == T::BanderaCero) {
                    valor = s > 0 ? "0" : std::to_string(s);
                } else {
                    valor = s < 2 ? std::to_string(s) : "1";
                }
            } else {
                valor = CentimosATexto(TextoACentimos(propio) + TextoACentimos(anterior));
            }
            campos.escribir(nombreAcumuladoIndicador(n, anyo), valor);
        }
    }
}

// Only 2018 to 2022 are summed, not the indicator years 2017 to 2023. A year whose text fails
// conversion adds nothing, and the other years are still counted.
void calcularDespesaTotalAnys(const FieldTexts& campos) {
    std::int64_t total = 0;
    for (int anyo = 2018; anyo <= 2022; ++anyo) {
        // The total follows every key: an amount still being typed (a lone ',')
        // counts nothing yet, and its exit rule judges the finished value.
        try {
            total += centimosDe(campos, "despesa" + std::to_string(anyo));
        } catch (const praxa::MessageNumberError&) {
        }
    }
    campos.escribir("despesatotalanys", CentimosATexto(total));
}

std::string comprobarBanderaIndicador(TipoIndicador tipo, std::string_view texto) {
    // An empty text passes for every kind, and the kinds that are not flags always pass.
    if (texto.empty()) {
        return {};
    }
    switch (tipo) {
    case T::Bandera:
        return texto == "0" || texto == "1" ? std::string() : "Només poden posar 0 o 1";
    case T::BanderaUno:
        return texto == "1" ? std::string() : "Només poden posar 1";
    case T::BanderaCero:
        return texto == "0" ? std::string() : "Només poden posar 0";
    default:
        return {};
    }
}
