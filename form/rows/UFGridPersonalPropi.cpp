/*
 * TFGridPersonalPropi edits one own-staff row. The read-only amount is recomputed whenever the
 * hours or the hourly cost field is left with its value kept, and Enter in the cost field accepts.
 */
#include "form/rows/UFGridPersonalPropi.h"

#include "form/application/FormNumbers.h"
#include "form/controls/PBEditEx.h"

using praxa::TipoCampoFila;

TFGridPersonalPropi::TFGridPersonalPropi(QWidget* owner)
    : DialogoFilaGrid(owner, QString(),
                      {{"Persona", "Nom de la persona:", 45, TipoCampoFila::Texto, true},
                       {"Cargo", "Càrrec que ocupa a l'empresa", 35, TipoCampoFila::Texto, true},
                       {"recerca", "", 50, TipoCampoFila::Texto, false, true},
                       {"nactivitat", "", 50, TipoCampoFila::Texto, false, true},
                       {"Horas", "Hores dedicades:", 7, TipoCampoFila::Importe, true},
                       {"CosteHoras", "Cost / hora (€):", 8, TipoCampoFila::Importe, true},
                       {"Importe", "Import (€):", 0, TipoCampoFila::Lectura}}) {
    setObjectName(QStringLiteral("FGridPersonalPropi"));
    setUltimoCampo(Edit("CosteHoras"));
}

void TFGridPersonalPropi::DespuesDeSalir(TPBEditEx* campo) {
    TPBEditEx* horas = Edit("Horas");
    TPBEditEx* coste = Edit("CosteHoras");
    // Leaving any other field keeps the amount as it is.
    if (campo != horas && campo != coste) {
        return;
    }
    if (horas->text().isEmpty() || coste->text().isEmpty()) {
        // An empty factor shows a zero amount rather than leaving a stale product.
        Edit("Importe")->setText(QStringLiteral("0,00"));
        return;
    }
    // Hours carry two decimals too: the product in cents is rounded once.
    const auto h = TextoACentimos(horas->text().toStdString());
    const auto c = TextoACentimos(coste->text().toStdString());
    // Example: 7,50 hours is 750 and 12,25 €/h is 1225; the product 918750 plus 50 is 918800, and
    // dividing by 100 gives 9188, shown as 91,88. Integer division truncates toward zero, so
    // negative products take -50 to round symmetrically.
    const std::int64_t producto = (h * c + (h * c >= 0 ? 50 : -50)) / 100;
    Edit("Importe")->setText(QString::fromStdString(CentimosATexto(producto)));
}
