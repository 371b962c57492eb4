// Row operations of the form's string grids, used by the row dialogs and the
// grid actions. They work on the grid model, so they run without any widget.
// Row 0 is the title; data rows start at 1, and a grid always keeps one data row,
// empty when the table has no entries.
#pragma once

#include "form/grid/StringGrid.h"

#include <QStringList>

// True when there is no grid, or it has one data row whose cells are all empty.
bool GridVacio(const praxa::GridData* grid);
// Writes the values (value i into column i; values past the last column go into
// hidden cells) into row 1 of an empty grid, else into a new row at the end.
// Returns true when writing failed.
bool AnadirFila(praxa::GridData* grid, const QStringList& valores);
// Overwrites a row from column 0; the title row is left alone (no error).
// Returns true when writing failed.
bool ModificarFila(praxa::GridData* grid, int fila, const QStringList& valores);
// Deletes a data row; the only data row is emptied instead.
void EliminarFila(praxa::GridData* grid, int fila);
// Sum of a column's amount texts over the data rows, as an amount text ("0,00"
// for an empty column). A cell that is no number raises "1001".
QString SumarColumna(const praxa::GridData* grid, int columna);
// Column 0 of every data row with text in column 1 becomes its row number.
void NumerarFilas(praxa::GridData* grid);
// Text lines of the row's tallest cell, wrapped at each column's width.
int AltoFila(int fila, const praxa::GridData* grid);
// Every row's height fitted to its text (18 pixels a line); text colour black.
void AjustarAltos(praxa::GridData* grid);
// The same counting only the columns 0 .. columnas - 1, with word wrap on for
// every row and for its cell in columnaAjuste (AjustarAltos: every column, or
// the first two in "as2", and column 0).
void AjustarAltosColumnas(praxa::GridData* grid, int columnas, int columnaAjuste);

// The same on a grid widget.
inline bool GridVacio(const praxa::StringGrid* grid) {
    return GridVacio(grid ? &grid->Datos() : nullptr);
}
inline bool AnadirFila(praxa::StringGrid* grid, const QStringList& valores) {
    return AnadirFila(&grid->Datos(), valores);
}
inline bool ModificarFila(praxa::StringGrid* grid, int fila, const QStringList& valores) {
    return ModificarFila(&grid->Datos(), fila, valores);
}
inline void EliminarFila(praxa::StringGrid* grid, int fila) {
    EliminarFila(&grid->Datos(), fila);
}
inline QString SumarColumna(const praxa::StringGrid* grid, int columna) {
    return SumarColumna(&grid->Datos(), columna);
}
inline void NumerarFilas(praxa::StringGrid* grid) {
    NumerarFilas(&grid->Datos());
}
inline int AltoFila(int fila, const praxa::StringGrid* grid) {
    return AltoFila(fila, &grid->Datos());
}
inline void AjustarAltos(praxa::StringGrid* grid) {
    AjustarAltos(&grid->Datos());
}

namespace praxa {
// Characters per line of a column of that width (7.2 pixels a character).
int caracteresPorLinea(int width);
// Number of lines of a text wrapped at maxCol characters, breaking after a blank,
// ',', '-' or '.'; a line without such a character is never split.
int lineasEnvueltas(const QString& text, int maxCol);
} // namespace praxa
