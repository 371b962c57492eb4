/*
 * Builds the dialog for one declared de minimis aid: eleven typed fields are handed to
 * DialogoDirecto, and the overrides give the required fields and the owner's two totals. Unlike
 * the mem2_5 dialog, the constructor does not look up Grid, so it keeps whatever value the base
 * gives it. Obligatorios is rebuilt on every call, and its list depends on whether datacon
 * currently holds text.
 */
#include "form/rows/UFmem2_6.h"

#include "form/controls/PBEditEx.h"

using praxa::TipoCampoFila;

namespace {

// Builds the message for an empty required field by putting the given name inside a fixed sentence
// that names the de minimis sheet.
QString vacio(const char* nombre) {
    return QStringLiteral("El camp \"") + QString::fromUtf8(nombre) +
           QString::fromUtf8(" del full adjunt de la declaració d'ajuts en concepte de "
                             "mínimis\" no pot estar buit");
}

} // namespace

TFmem2_6::TFmem2_6(QWidget* owner)
    : DialogoDirecto(
          owner,
          QString::fromUtf8("Declaració de les ajudes rebudes/solicitades  en concepte de mínimis"),
          {{"expedient", "Núm. Expedient:", 60, TipoCampoFila::Texto},
           {"titol", "Títol projecte:", 80, TipoCampoFila::Texto},
           {"tajut", "Tipus ajut:", 0, TipoCampoFila::Lectura, false, true},
           {"cost", "Cost subvencionable sol·licitat/atorgat:", 14, TipoCampoFila::Importe},
           {"import", "Import ajut sol·licitat/atorgat:", 13, TipoCampoFila::Importe},
           {"import_credit", "Import crèdit atorgat:", 14, TipoCampoFila::Importe},
           {"subvencio", "Subvenció Bruta Equivalent (SBE):", 13, TipoCampoFila::Importe},
           {"datasol", "Data sol·licitud:", 10, TipoCampoFila::Fecha2000},
           {"datacon", "Data concessió:", 10, TipoCampoFila::Fecha2000},
           {"organisme", "Organisme Atorgant:", 54, TipoCampoFila::Texto},
           {"observacions", "Observacions:", 66, TipoCampoFila::Texto}},
          1, true) {
    setObjectName(QStringLiteral("Fmem2_6"));
    setUltimoCampo(Edit("observacions"));
    setCaptionAnadir(QStringLiteral("&Afegir"));
}

std::vector<praxa::DialogoDirecto::Obligatorio> TFmem2_6::Obligatorios() const {
    // Three fields are always required: title, request date and granting body. The file number is
    // never checked.
    std::vector<Obligatorio> out = {{"titol", vacio("Títol projecte")},
                                    {"datasol", vacio("Data sol·licitud")},
                                    {"organisme", vacio("Organisme atorgant")}};
    // A concession date also makes the cost and the aid amount required. It does not affect
    // import_credit or subvencio, which stay optional either way.
    if (!Edit("datacon")->text().isEmpty()) {
        out.push_back({"cost", vacio("Cost subvencionable sol·licitat/atorgat")});
        out.push_back({"import", vacio("Import d'ajut atorgat")});
    }
    return out;
}

void TFmem2_6::Totales() {
    // The owner's total fields _11_2 and _11_3 take grid columns 3 and 4 respectively.
    praxa::PonerTotal(parentWidget(), "mem2_6_11_2", Grid, 3);
    praxa::PonerTotal(parentWidget(), "mem2_6_11_3", Grid, 4);
}
