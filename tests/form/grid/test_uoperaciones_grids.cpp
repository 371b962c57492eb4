// Row operations of the form's grids, on the plain grid model.
#include "form/grid/Uoperaciones_grids.h"
#include "foundation/text/Errors.h"

#include <gtest/gtest.h>

using praxa::GridData;

namespace {

// A grid with a title row, `rows` data rows and `cols` columns of 64 pixels,
// row r, column c holding "r.c".
GridData grid(int rows, int cols) {
    GridData g;
    g.setColCount(cols);
    g.setRowCount(rows + 1);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            g.setCells(c, r, QStringLiteral("%1.%2").arg(r).arg(c));
        }
    }
    return g;
}

} // namespace

TEST(GridRowOps, CharactersPerLineAreTruncatedAfterFifteenDigits) {
    EXPECT_EQ(praxa::caracteresPorLinea(64), 8);
    EXPECT_EQ(praxa::caracteresPorLinea(72), 10);
    EXPECT_EQ(praxa::caracteresPorLinea(0), 0);
    EXPECT_EQ(praxa::caracteresPorLinea(36), 5);
}

TEST(GridRowOps, WrappedLineCounts) {
    const QString noBlank(100, QChar('x'));
    const QString blankEvery5 = QStringLiteral("xxxx ").repeated(20);
    struct Case {
        QString text;
        int width;
        int lines;
    } cases[] = {
        {QString(), 64, 1},
        {noBlank, 64, 1},                          // never split without a break
        {QStringLiteral("aaaa bbbb cccc"), 36, 3}, // wrap width 6
        {QStringLiteral("aaaaaaaaaa    "), 36, 1}, // only break characters remain
        {QStringLiteral("aaaaaaaaaa   b"), 36, 2},
        {QStringLiteral("ab cd ef"), 0, 3},                   // width 0: every word a line
        {QStringLiteral("ab\r\ncd"), 640, 2},                 // existing line break
        {QStringLiteral("it's \"quoted text\" here"), 36, 4}, // quotes do not glue words
    };
    for (const Case& c : cases) {
        GridData g;
        g.setColCount(1);
        g.setRowCount(2);
        g.setColWidths(0, c.width);
        g.setCells(0, 1, c.text);
        EXPECT_EQ(AltoFila(1, &g), c.lines) << c.text.toStdString() << " @" << c.width;
    }
    GridData g;
    g.setColCount(1);
    g.setRowCount(2);
    g.setCells(0, 1, blankEvery5);
    EXPECT_GT(AltoFila(1, &g), 1);
}

TEST(GridRowOps, As2CountsOnlyItsFirstTwoColumns) {
    GridData g = grid(1, 3);
    g.setCells(2, 1, QStringLiteral("a b c d e f g h"));
    g.setColWidths(2, 0);
    EXPECT_EQ(AltoFila(1, &g), 8);
    g.Nombre = QStringLiteral("as2");
    EXPECT_EQ(AltoFila(1, &g), 1);
}

TEST(GridRowOps, AdjustHeightsFitsEveryRowAndTurnsTheTextBlack) {
    GridData g = grid(2, 1);
    g.setColWidths(0, 0);
    g.setCells(0, 1, QStringLiteral("x"));
    g.setCells(0, 2, QStringLiteral("a b c"));
    g.setFontColor(0xFF);
    AjustarAltos(&g);
    EXPECT_EQ(g.RowHeights(0), 18);
    EXPECT_EQ(g.RowHeights(1), 18);
    EXPECT_EQ(g.RowHeights(2), 54);
    EXPECT_TRUE(g.RowWordWrap(2));
    EXPECT_TRUE(g.CellWordWrap(0, 2));
    EXPECT_EQ(g.FontColor(), 0);
}

TEST(GridRowOps, EmptyGridAndAppend) {
    EXPECT_TRUE(GridVacio(static_cast<GridData*>(nullptr)));
    GridData g;
    g.setColCount(3);
    g.setRowCount(2);
    EXPECT_TRUE(GridVacio(&g));

    // The empty only row is filled, not followed by a new one.
    EXPECT_FALSE(AnadirFila(&g, {"a", "b", "c", "ID7"}));
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(0, 1), "a");
    EXPECT_EQ(g.Cells(3, 1), "ID7"); // past the last column: kept, never shown
    EXPECT_FALSE(GridVacio(&g));

    EXPECT_FALSE(AnadirFila(&g, {"d", "e"}));
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(0, 2), "d");
    EXPECT_FALSE(GridVacio(&g));

    GridData twoEmptyRows;
    twoEmptyRows.setRowCount(3);
    EXPECT_FALSE(GridVacio(&twoEmptyRows));
}

TEST(GridRowOps, ModifyRefusesTheTitleRow) {
    GridData g = grid(2, 2);
    g.setCells(0, 0, QStringLiteral("Títol"));
    EXPECT_FALSE(ModificarFila(&g, 0, {"x", "y"}));
    EXPECT_EQ(g.Cells(0, 0), "Títol");
    EXPECT_FALSE(ModificarFila(&g, 2, {"x", "y"}));
    EXPECT_EQ(g.Cells(0, 2), "x");
    EXPECT_EQ(g.Cells(1, 2), "y");
    EXPECT_TRUE(ModificarFila(&g, -1, {"x"}));
}

TEST(GridRowOps, DeleteMovesRowsUpWithTheirHiddenCellsAndClearsTheVacatedRow) {
    GridData g = grid(3, 2);
    for (int r = 1; r <= 3; ++r) {
        g.setCells(2, r, QStringLiteral("ID%1").arg(r)); // identifier past the last column
    }
    EliminarFila(&g, 2);
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(0, 1), "1.0");
    EXPECT_EQ(g.Cells(0, 2), "3.0");
    EXPECT_EQ(g.Cells(2, 2), "ID3");
    // The former last row is now the stored row below the grid: it must not keep a
    // copy of row 3, or the next save writes it back.
    for (int c = 0; c <= 2; ++c) {
        EXPECT_TRUE(g.Cells(c, 3).isEmpty()) << c;
    }
}

TEST(GridRowOps, DeletingTheOnlyRowEmptiesItHiddenCellsIncluded) {
    GridData g = grid(1, 2);
    g.setCells(2, 1, QStringLiteral("ID1"));
    EliminarFila(&g, 1);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_TRUE(GridVacio(&g));
    EXPECT_TRUE(g.Cells(2, 1).isEmpty());
}

TEST(GridRowOps, SumOfAmountTexts) {
    GridData g;
    g.setColCount(2);
    g.setRowCount(4);
    EXPECT_EQ(SumarColumna(&g, 1), "0,00");
    g.setCells(1, 1, QStringLiteral("1.234,50"));
    g.setCells(1, 3, QStringLiteral("10,00"));
    EXPECT_EQ(SumarColumna(&g, 1), "1.244,50");
    g.setCells(1, 2, QStringLiteral("-1.235.802,30"));
    EXPECT_EQ(SumarColumna(&g, 1), "-1.234.557,80");
    g.setCells(1, 2, QStringLiteral("abc"));
    try {
        SumarColumna(&g, 1);
        FAIL() << "no error for a text that is no number";
    } catch (const praxa::MessageNumberError& e) {
        EXPECT_EQ(e.number(), "1001");
    }
}

TEST(GridRowOps, NumberingSkipsRowsWithoutText) {
    GridData g;
    g.setColCount(2);
    g.setRowCount(4);
    g.setCells(1, 1, QStringLiteral("a"));
    g.setCells(0, 2, QStringLiteral("keep"));
    g.setCells(1, 3, QStringLiteral("c"));
    NumerarFilas(&g);
    EXPECT_EQ(g.Cells(0, 1), "1");
    EXPECT_EQ(g.Cells(0, 2), "keep");
    EXPECT_EQ(g.Cells(0, 3), "3");
}
