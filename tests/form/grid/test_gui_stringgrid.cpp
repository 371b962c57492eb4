// The grid widget: the title row stays while the data rows scroll, the owner
// drawing hook sees every shown cell, and mouse and keys move the current row.
#include "form/grid/StringGrid.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <set>

using praxa::StringGrid;

namespace {

struct Shown {
    StringGrid grid;
    Shown() {
        grid.setColCount(3);
        grid.setRowCount(41);
        for (int r = 0; r < 41; ++r) {
            grid.Datos().setRowHeights(r, 20);
            grid.setCells(0, r, QString::number(r));
        }
        grid.resize(260, 200);
        grid.show();
        QApplication::setActiveWindow(&grid);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
};

} // namespace

TEST(StringGridWidget, TitleRowStaysAndOwnerDrawingSeesShownCells) {
    Shown s;
    std::set<int> drawnRows;
    s.grid.OnDrawCell = [&](QPainter& p, int, int row, const QRect& rect,
                            const praxa::EstadoCelda& estado) {
        drawnRows.insert(row);
        if (estado.fija) {
            p.fillRect(rect, Qt::red);
            return true;
        }
        return false;
    };
    s.grid.verticalScrollBar()->setValue(s.grid.verticalScrollBar()->maximum());
    const QImage img = s.grid.grab().toImage();
    EXPECT_TRUE(drawnRows.count(0));
    EXPECT_TRUE(drawnRows.count(40));
    EXPECT_FALSE(drawnRows.count(1)); // scrolled out of view
    EXPECT_EQ(s.grid.CellRect(0, 0).top(), 0);
    EXPECT_EQ(img.pixelColor(s.grid.viewport()->mapTo(&s.grid, QPoint(10, 10))), QColor(Qt::red));
}

TEST(StringGridWidget, MouseAndKeysMoveTheCurrentRow) {
    Shown s;
    std::vector<std::pair<int, int>> selected;
    s.grid.OnSelectCell = [&](int col, int row) { selected.emplace_back(col, row); };
    const QRect cell = s.grid.CellRect(1, 3);
    QTest::mouseClick(s.grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(s.grid.Row(), 3);
    EXPECT_EQ(s.grid.Datos().Col(), 1);
    QTest::keyClick(&s.grid, Qt::Key_Down);
    EXPECT_EQ(s.grid.Row(), 4);
    QTest::keyClick(&s.grid, Qt::Key_End);
    EXPECT_EQ(s.grid.Row(), 40);
    EXPECT_GE(s.grid.CellRect(0, 40).bottom(), 0);
    EXPECT_LE(s.grid.CellRect(0, 40).bottom(), s.grid.viewport()->height());
    QTest::keyClick(&s.grid, Qt::Key_Home);
    EXPECT_EQ(s.grid.Row(), 1); // the title row is never current
    // Clicking the title selects nothing.
    QTest::mouseClick(s.grid.viewport(), Qt::LeftButton, {}, s.grid.CellRect(0, 0).center());
    EXPECT_EQ(s.grid.Row(), 1);
    const std::vector<std::pair<int, int>> expected = {{1, 3}, {1, 4}, {1, 40}, {1, 1}};
    EXPECT_EQ(selected, expected);
}

namespace {

// Heights that vary from row to row, some rows with none (a hidden row).
int altoDePrueba(int row) {
    return row % 97 == 5 ? 0 : 18 * (1 + row % 3);
}

// Tops worked out here from the heights alone.
std::vector<int> topsEsperados(const praxa::GridData& d) {
    std::vector<int> tops{0};
    for (int r = 0; r < d.RowCount(); ++r) {
        tops.push_back(tops.back() + d.RowHeights(r) + 1);
    }
    return tops;
}

void comprobarTops(const praxa::GridData& d, const char* paso) {
    const std::vector<int> tops = topsEsperados(d);
    for (int r = 0; r <= d.RowCount(); ++r) {
        ASSERT_EQ(d.RowTop(r), tops[static_cast<size_t>(r)]) << paso << " row " << r;
    }
    for (int r = 0; r < d.RowCount(); r += 37) {
        const int y = tops[static_cast<size_t>(r)];
        EXPECT_EQ(d.RowAt(y, 0, d.RowCount()), r) << paso;
        EXPECT_EQ(d.RowAt(tops[static_cast<size_t>(r) + 1] - 1, 0, d.RowCount()), r) << paso;
    }
    EXPECT_EQ(d.RowAt(-1, 0, d.RowCount()), -1);
    EXPECT_EQ(d.RowAt(tops.back(), 0, d.RowCount()), -1);
}

} // namespace

TEST(StringGridRows, PositionsFollowHeightChangesInsertsAndDeletes) {
    praxa::GridData d;
    d.setRowCount(2000);
    for (int r = 0; r < d.RowCount(); ++r) {
        d.setRowHeights(r, altoDePrueba(r));
    }
    comprobarTops(d, "heights");
    d.setRowHeights(1000, 90); // a row in the middle grows after the tops were taken
    comprobarTops(d, "one height");
    d.DeleteRow(500);
    comprobarTops(d, "delete");
    d.setRowCount(2100); // new rows take the default height
    comprobarTops(d, "more rows");
    d.setDefaultRowHeight(30);
    comprobarTops(d, "default height");
    {
        const praxa::GridData::UpdateBatch batch(d);
        for (int r = 1990; r < 2100; ++r) {
            d.setRowHeights(r, 7);
        }
    }
    comprobarTops(d, "batch");
}

TEST(StringGridRows, AtTheBottomOfABigGridClicksAndPaintingFindTheRowsUnderThem) {
    StringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(5001);
    praxa::GridData& d = grid.Datos();
    d.setColWidths(1, 0); // a hidden column takes one pixel
    for (int r = 0; r < d.RowCount(); ++r) {
        d.setRowHeights(r, altoDePrueba(r));
    }
    grid.resize(300, 240);
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    QScrollBar* bar = grid.verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_GT(bar->value(), 100000);

    // Cells as the grid lays them out, worked out from the heights and widths:
    // each takes its rectangle and the line right of it and below it.
    const std::vector<int> tops = topsEsperados(d);
    const int fixed = tops[1];
    auto esperada = [&](QPoint p, int& col, int& row) {
        row = -1;
        if (p.y() < fixed) {
            row = p.y() >= 0 ? 0 : -1;
        } else {
            const int y = p.y() - fixed + bar->value() + tops[1];
            for (int r = 1; r < d.RowCount(); ++r) {
                if (y >= tops[static_cast<size_t>(r)] && y < tops[static_cast<size_t>(r) + 1]) {
                    row = r;
                }
            }
        }
        int left = 0;
        col = -1;
        for (int c = 0; c < d.ColCount(); ++c) {
            const int right = left + d.ColWidths(c) + 1;
            if (p.x() >= left && p.x() < right) {
                col = c;
            }
            left = right;
        }
        return row >= 0 && col >= 0;
    };
    for (int y = -2; y < grid.viewport()->height(); y += 3) {
        for (int x : {0, 63, 64, 65, 66, 100, 200, 259, 260, 299}) {
            int col = -9;
            int row = -9;
            int expectedCol = -1;
            int expectedRow = -1;
            const bool hit = esperada({x, y}, expectedCol, expectedRow);
            ASSERT_EQ(grid.MouseToCell({x, y}, col, row), hit) << x << "," << y;
            if (hit) {
                ASSERT_EQ(std::make_pair(col, row), std::make_pair(expectedCol, expectedRow))
                    << x << "," << y;
            }
        }
    }

    // A click near the bottom makes the row under it the current one.
    const QPoint punt(20, grid.viewport()->height() - 30);
    int col = 0;
    int row = 0;
    ASSERT_TRUE(esperada(punt, col, row));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, punt);
    EXPECT_EQ(grid.Row(), row);

    // The paint draws exactly the rows that reach into the view.
    std::set<int> drawn;
    grid.OnDrawCell = [&](QPainter&, int, int r, const QRect&, const praxa::EstadoCelda&) {
        drawn.insert(r);
        return false;
    };
    grid.grab();
    std::set<int> shown{0};
    for (int r = 1; r < d.RowCount(); ++r) {
        const int top = fixed + tops[static_cast<size_t>(r)] - tops[1] - bar->value();
        if (top + d.RowHeights(r) - 1 >= fixed && top <= grid.viewport()->height()) {
            shown.insert(r);
        }
    }
    EXPECT_EQ(drawn, shown);
}
