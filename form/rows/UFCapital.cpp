/*
 * TFCapital edits one shareholder and writes it straight into the grid's current row through
 * DialogoDirecto. All four fields are mandatory, and Obligatorios checks them in field order.
 * Entering an amount or percentage field cleans its number text and, for the first shareholder
 * only, opens a help page. Leaving the percentage field validates and reformats it, then refuses
 * the value when the participations of all shareholders would exceed 100 %, counted in hundredths.
 */
#include "form/rows/UFCapital.h"

#include "form/application/FormNumbers.h"
#include "form/controls/PBEditEx.h"
#include "foundation/app/Principal.h"
#include "foundation/text/UCadenas.h"
#include "foundation/text/UMenErr.h"
#include "foundation/text/UUtilidades.h"
#include "foundation/text/UValidaciones.h"

using praxa::TipoCampoFila;

TFCapital::TFCapital(QWidget* owner)
    : DialogoDirecto(
          owner, QString::fromUtf8("Distribució del capital: Accionista"),
          {{"nom", "Nom de l'accionista:", 60, TipoCampoFila::Texto, true, false,
            "nom de l'accionista"},
           {"plantilla", "Plantilla:", 8, TipoCampoFila::Importe, true, false, "plantilla"},
           {"facturacio", "Facturació (€):", 15, TipoCampoFila::Importe, true, false, "facturació"},
           {"participacio", "% Participació:", 6, TipoCampoFila::Porcentaje, true, false,
            "% participació"}},
          1, false) {
    setObjectName(QStringLiteral("FCapital"));
    setUltimoCampo(Edit("participacio"));
    // Each field passes its help page number; the participation field passes 0, so it never opens
    // help but still has its text cleaned on entry.
    Edit("plantilla")->OnEnter = [this] { EntrarImporte(Edit("plantilla"), 18); };
    Edit("facturacio")->OnEnter = [this] { EntrarImporte(Edit("facturacio"), 13); };
    Edit("participacio")->OnEnter = [this] { EntrarImporte(Edit("participacio"), 0); };
}

std::vector<praxa::DialogoDirecto::Obligatorio> TFCapital::Obligatorios() const {
    std::vector<Obligatorio> out;
    for (const char* campo : {"nom", "plantilla", "facturacio", "participacio"}) {
        // The message uses the field's NombreCampo, so a missing participation reads with "%
        // participació" rather than the label.
        out.push_back({campo, QStringLiteral("El camp \"") + Edit(campo)->NombreCampo() +
                                  QString::fromUtf8("\" no pot estar buit")});
    }
    return out;
}

void TFCapital::EntrarImporte(TPBEditEx* campo, int contexto) {
    // The first shareholder gets the help page of the field.
    const bool gridVacio = Grid && Grid->RowCount() == 2 && Grid->Cells(1, 1).isEmpty();
    if (gridVacio && campo->text().isEmpty() && contexto != 0) {
        const bool alto = contexto == 18;
        praxa::principal().MostrarAyuda(QStringLiteral("ajuda%1.rvf").arg(contexto),
                                        alto ? 295 : 205, alto ? 350 : 328);
    }
    // The cleaning runs on every entry, whether or not help was shown.
    campo->setText(QString::fromStdString(UCadenas::LimpiarNumero(campo->text().toStdString())));
}

std::int64_t TFCapital::CalculaParticipacio() const {
    std::int64_t total = TextoACentimos(Edit("participacio")->text().toStdString());
    // Example: field 40,00 gives 4000; rows holding 30,00 and 25,00 add 5500, so the total is 9500
    // and is accepted, while 50,00 in the field would give 10500 and be refused.
    for (int r = 1; r < Grid->RowCount(); ++r) {
        // When modifying, the current row still holds its old value, which the field replaces, so
        // it is skipped.
        if (Modificando() && r == Grid->Row()) {
            continue;
        }
        const QString cell = Grid->Cells(3, r);
        if (!cell.isEmpty()) {
            total += TextoACentimos(cell.toStdString());
        }
    }
    return total;
}

void TFCapital::SalirPorcentaje(TPBEditEx* campo) {
    const std::string texto = campo->text().toStdString();
    if (!texto.empty()) {
        std::string mensaje;
        if (!UValidaciones::vPorcentaje(texto, mensaje)) {
            Rechazar(campo, QString::fromStdString(UMenErr::ObtenerMensaje(mensaje, "cat")));
            // An invalid percentage returns before the total check, after being emptied and
            // refocused.
            return;
        }
        campo->setText(
            QString::fromStdString(UUtilidades::ImporteATexto(UUtilidades::TextoAReal(texto))));
    }
    // This check also runs when the field was left empty, so the other rows alone must stay within
    // the limit; 100 * 100 is 100 % in hundredths.
    if (CalculaParticipacio() > 100 * 100) {
        Rechazar(campo, QString::fromUtf8("No pot superar el 100% de la participació."));
    }
}
