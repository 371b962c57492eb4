/*
 * Row operations and row-height fitting for GridData grids. Adding, changing, deleting and
 * numbering rows all end by refitting heights. The refit estimates each cell's wrapped line count
 * from its column's width in pixels and gives every row 18 pixels per line of its tallest counted
 * cell.
 */
#include "form/grid/Uoperaciones_grids.h"

#include "form/controls/FieldBase.h"
#include "foundation/text/UUtilidades.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace praxa {

namespace {

constexpr int kPixelesPorLinea = 18;

bool esCorte(QChar ch) {
    return ch == QChar(' ') || ch == QChar(',') || ch == QChar('-') || ch == QChar('.');
}

} // namespace

// 100 pixels give 13.888... characters, truncated to 13.
int caracteresPorLinea(int width) {
    // Taken with 15 significant digits first, so 72 / 7.2 gives 10 and not 9.
    const double chars = width / 7.2;
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, chars, std::chars_format::general, 15);
    double rounded = 0;
    std::from_chars(buffer, written.ptr, rounded);
    return static_cast<int>(std::trunc(rounded));
}

// Counts wrapped lines. Each CR LF starts a new line. Once a line passes maxCol - 1 scanned
// characters, it breaks after its last break character. A run with no break character after the
// line start is never split. "aaa bbb" with maxCol 5 gives 2, "abcdefgh" gives 1, and an empty
// text gives 1.
int lineasEnvueltas(const QString& text, int maxCol) {
    const qsizetype len = text.size();
    int breaks = 0;
    qsizetype pos = 0;       // next character to scan
    qsizetype lineStart = 0; // first character of the current line
    qsizetype breakPos = -1; // last break character of the line (or end of a CR LF)
    int col = 1;             // characters scanned in this line, plus one
    while (pos < len) {
        const QChar ch = text[pos];
        bool existingBreak = false;
        if (ch == QChar('\r') && pos + 1 < len && text[pos + 1] == QChar('\n')) {
            existingBreak = true;
            ++pos;
            breakPos = pos;
            ++breaks;
        } else if (esCorte(ch)) {
            breakPos = pos;
        }
        ++pos;
        ++col;
        if (existingBreak || (col > maxCol && breakPos > lineStart)) {
            // col restarts from the characters already scanned past the break.
            col = static_cast<int>(pos - breakPos);
            // Break characters and line ends right after the break start the next
            // line without being scanned.
            while (pos < len) {
                if (esCorte(text[pos])) {
                    ++pos;
                } else if (text[pos] == QChar('\r') && pos + 1 < len &&
                           text[pos + 1] == QChar('\n')) {
                    pos += 2;
                    ++breaks;
                } else {
                    break;
                }
            }
            // A wrap that skipping carries to the very end of the text adds no line.
            if (!existingBreak && pos < len) {
                ++breaks;
            }
            lineStart = breakPos + 1;
        }
    }
    return breaks + 1;
}

} // namespace praxa

namespace {

int filasDatos(const praxa::GridData& grid) {
    return grid.RowCount() - grid.FixedRows();
}

bool escribirFila(praxa::GridData* grid, int fila, const QStringList& valores) {
    // A negative row writes nothing and returns true, the error case. Values fill the columns from
    // 0 onwards.
    if (fila < 0) {
        return true;
    }
    for (int c = 0; c < valores.size(); ++c) {
        grid->setCells(c, fila, valores[c]);
    }
    return false;
}

} // namespace

bool GridVacio(const praxa::GridData* grid) {
    if (!grid) {
        return true;
    }
    // Empty means at most one data row and no text in the first data row's columns; a null grid
    // also counts as empty.
    if (filasDatos(*grid) > 1) {
        return false;
    }
    for (int c = 0; c < grid->ColCount(); ++c) {
        if (!grid->Cells(c, grid->FixedRows()).isEmpty()) {
            return false;
        }
    }
    return true;
}

bool AnadirFila(praxa::GridData* grid, const QStringList& valores) {
    int fila = grid->FixedRows();
    // An empty grid reuses its first data row and grows the count only when it has no data row.
    // Otherwise a row is appended at RowCount.
    if (GridVacio(grid)) {
        grid->setRowCount(std::max(grid->RowCount(), fila + 1));
    } else {
        fila = grid->RowCount();
        grid->setRowCount(fila + 1);
    }
    const bool error = escribirFila(grid, fila, valores);
    AjustarAltos(grid);
    return error;
}

bool ModificarFila(praxa::GridData* grid, int fila, const QStringList& valores) {
    // Row 0 is never written, and false is returned.
    if (fila == 0) {
        return false;
    }
    const bool error = escribirFila(grid, fila, valores);
    AjustarAltos(grid);
    return error;
}

void EliminarFila(praxa::GridData* grid, int fila) {
    if (fila >= grid->FixedRows() && fila < grid->RowCount()) {
        // The last data row is emptied rather than removed, so the grid keeps one. A row outside
        // the data rows is ignored, but heights are still refitted.
        if (filasDatos(*grid) == 1) {
            grid->ClearRow(fila);
        } else {
            grid->DeleteRow(fila);
        }
    }
    AjustarAltos(grid);
}

QString SumarColumna(const praxa::GridData* grid, int columna) {
    double total = 0;
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
        const QString cell = grid->Cells(columna, r);
        // Empty cells are skipped; the double total is formatted by ImporteATexto.
        if (!cell.isEmpty()) {
            total += UUtilidades::TextoAReal(cell.toStdString());
        }
    }
    return QString::fromStdString(UUtilidades::ImporteATexto(total));
}

void NumerarFilas(praxa::GridData* grid) {
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) {
        // Column 0 gets the row's own index, so with one title row the first data row reads "1".
        // Rows with an empty column 1 keep their column 0.
        if (!grid->Cells(1, r).isEmpty()) {
            grid->setCells(0, r, QString::number(r));
        }
    }
    AjustarAltos(grid);
}

namespace {

// Characters per line of the columns 0 .. columnas - 1, worked out once per fit.
std::vector<int> caracteresColumnas(const praxa::GridData& grid, int columnas) {
    std::vector<int> out;
    for (int c = 0; c < columnas; ++c) {
        out.push_back(praxa::caracteresPorLinea(grid.ColWidths(c)));
    }
    return out;
}

int lineasFila(const praxa::GridData& grid, int fila, const std::vector<int>& caracteres) {
    int lines = 0;
    for (int c = 0; c < static_cast<int>(caracteres.size()); ++c) {
        // Quote characters count as ordinary letters: the wrap never keeps a
        // quoted passage together.
        lines = std::max(lines, praxa::lineasEnvueltas(grid.Cells(c, fila),
                                                       caracteres[static_cast<size_t>(c)] + 1));
    }
    // The row takes the most lines of any counted column; an empty cell counts as one line.
    return lines;
}

int columnasAltoFila(const praxa::GridData& grid) {
    // A grid named "as2" fits its rows to its first two columns only; any other grid uses all its
    // columns.
    return grid.Nombre == QLatin1String("as2") ? std::min(2, grid.ColCount()) : grid.ColCount();
}

} // namespace

int AltoFila(int fila, const praxa::GridData* grid) {
    return lineasFila(*grid, fila, caracteresColumnas(*grid, columnasAltoFila(*grid)));
}

void AjustarAltos(praxa::GridData* grid) {
    AjustarAltosColumnas(grid, columnasAltoFila(*grid), 0);
}

void AjustarAltosColumnas(praxa::GridData* grid, int columnas, int columnaAjuste) {
    // One batch, so the observer runs once for the whole refit rather than once per row.
    const praxa::GridData::UpdateBatch batch(*grid);
    const std::vector<int> caracteres = caracteresColumnas(*grid, columnas);
    for (int r = 0; r < grid->RowCount(); ++r) {
        // Every row, title rows included, wraps, with the adjust column's cells wrapped too. A row
        // whose tallest cell wraps to 3 lines gets 54 pixels.
        grid->setRowWordWrap(r, true);
        grid->setCellWordWrap(columnaAjuste, r, true);
        grid->setRowHeights(r, lineasFila(*grid, r, caracteres) * praxa::kPixelesPorLinea);
    }
    grid->setFontColor(praxa::kColorBlack);
}
