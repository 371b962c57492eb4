/*
 * TFGridDifAud edits one expense row of four fields, with the activity hidden; Enter in the
 * VAT-inclusive amount accepts.
 */
#include "form/rows/UFGridDifAud.h"

#include "form/controls/PBEditEx.h"

using praxa::TipoCampoFila;

TFGridDifAud::TFGridDifAud(QWidget* owner)
    : DialogoFilaGrid(owner, QString(),
                      {{"Descripcio", "Descripció de la despesa:", 80, TipoCampoFila::Texto, true},
                       {"nactivitat", "Activitat:", 50, TipoCampoFila::Texto, false, true},
                       {"Importenoiva", "Import sense IVA (€):", 13, TipoCampoFila::Importe, true},
                       {"Importe", "Import amb IVA (€):", 13, TipoCampoFila::Importe, true}}) {
    setObjectName(QStringLiteral("FGridDifAud"));
    setUltimoCampo(Edit("Importe"));
}

bool TFGridDifAud::ComprobarCampos() {
    // The VAT comparison runs only after the mandatory checks succeed.
    return DialogoFilaGrid::ComprobarCampos() && ComprobarIva("Importenoiva", "Importe");
}
