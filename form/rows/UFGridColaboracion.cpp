/*
 * TFGridColaboracion edits one collaboration row of eight fields in grid column order. Provider,
 * entity, activity and ID are declared but hidden. Enter in the VAT-inclusive amount accepts.
 */
#include "form/rows/UFGridColaboracion.h"

#include "form/controls/PBEditEx.h"

using praxa::TipoCampoFila;

TFGridColaboracion::TFGridColaboracion(QWidget* owner)
    : DialogoFilaGrid(
          owner, QString(),
          {{"Entidad", "Descripció despesa:", 0, TipoCampoFila::Texto, true},
           {"Actividad", "Proveïdor:", 80, TipoCampoFila::Texto, false, true},
           {"entitat", "Entitat a la que pertany:", 80, TipoCampoFila::Texto, false, true},
           {"nactivitat", "Activitat:", 0, TipoCampoFila::Texto, false, true},
           {"Horas", "Hores dedicades:", 7, TipoCampoFila::Importe, true},
           {"Importenoiva", "Import sense IVA (€):", 13, TipoCampoFila::Importe, true},
           {"Importe", "Import amb IVA (€):", 13, TipoCampoFila::Importe, true},
           {"ID", "", 10, TipoCampoFila::Lectura, false, true}}) {
    setObjectName(QStringLiteral("FGridColaboracion"));
    setUltimoCampo(Edit("Importe"));
}

bool TFGridColaboracion::ComprobarCampos() {
    // The base mandatory checks run first; the VAT comparison only runs when they pass, because &&
    // short-circuits.
    return DialogoFilaGrid::ComprobarCampos() && ComprobarIva("Importenoiva", "Importe");
}
