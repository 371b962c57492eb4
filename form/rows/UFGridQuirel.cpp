/*
 * TFGridQuirel edits one project row with a read-only number, a title and a cost. In add mode it
 * proposes the next number when the mode is set and again after each written row.
 */
#include "form/rows/UFGridQuirel.h"

#include "form/controls/PBEditEx.h"

using praxa::TipoCampoFila;

TFGridQuirel::TFGridQuirel(QWidget* owner)
    : DialogoFilaGrid(owner, QString(),
                      {{"num", "Num.:", 80, TipoCampoFila::Lectura},
                       {"descripcio", "Títol projecte:", 80, TipoCampoFila::Texto, true},
                       {"importe", "Cost subvencionable (€):", 13, TipoCampoFila::Importe, true}}) {
    setObjectName(QStringLiteral("FGridQuirel"));
    setUltimoCampo(Edit("importe"));
}

void TFGridQuirel::AsignarModo(int modo) {
    // The base mode is set first so the proposed number comes after it.
    DialogoFilaGrid::AsignarModo(modo);
    if (modo == 0) {
        ProponerNumero();
    }
}

void TFGridQuirel::DespuesDeEscribir() {
    // After an add, the next number is proposed for the following row.
    if (Modo == 0) {
        ProponerNumero();
    }
}

void TFGridQuirel::ProponerNumero() {
    // Filled data rows plus one; adding never renumbers the rows already there.
    int filled = 0;
    // Row 0 is the header. A row counts once if any cell is filled. Example: rows 1 and 2 filled
    // and row 3 blank give 3. The result is a count, not the highest existing number.
    for (int r = 1; r < Grid->RowCount(); ++r) {
        for (int c = 0; c < Grid->ColCount(); ++c) {
            if (!Grid->Cells(c, r).isEmpty()) {
                ++filled;
                break;
            }
        }
    }
    Edit("num")->setText(QString::number(filled + 1));
}
