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
