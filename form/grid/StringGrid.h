// The one string grid of the program: the form's tables and the pickers' lists
// (codes, months, towns) all use it.
//
// GridData is the plain model the row operations work on; StringGrid shows it.
// Row 0 is the fixed title row. Like the stored files expect, cells live beyond
// the visible grid: a cell right of the last column or below the last row keeps
// its text (the application form keeps a row identifier in the column after the
// last one, and the file keeps the row below the last), and lowering RowCount
// hides rows without dropping their cells.
#pragma once

#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <vector>

namespace praxa {

class GridData {
public:
    // The grid's component name (some rules depend on it).
    QString Nombre;

    int RowCount() const { return rowCount_; }
    void setRowCount(int rows);
    int ColCount() const { return colCount_; }
    void setColCount(int cols);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int rows);

    QString Cells(int col, int row) const;
    void setCells(int col, int row, const QString& text);

    int DefaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height);
    int ColWidths(int col) const;
    void setColWidths(int col, int width);
    int RowHeights(int row) const;
    void setRowHeights(int row, int height);
    Qt::Alignment ColAlignment(int col) const;
    void setColAlignment(int col, Qt::Alignment alignment);

    // Word wrap of a whole row and of one cell.
    bool RowWordWrap(int row) const;
    void setRowWordWrap(int row, bool on);
    bool CellWordWrap(int col, int row) const;
    void setCellWordWrap(int col, int row, bool on);

    // Text colour of the cells (Windows value).
    int FontColor() const { return fontColor_; }
    void setFontColor(int bgr);

    // The current (selected) row and column.
    int Row() const { return row_; }
    void setRow(int row);
    int Col() const { return col_; }
    void setCol(int col);

    // Number of rows that hold stored cells (may exceed RowCount).
    int StoredRows() const { return static_cast<int>(cells_.size()); }
    // Removes a row from the store: every stored row below moves up by one, all
    // its cells (hidden ones too) with it, and RowCount drops by one. The row
    // left behind at the bottom is empty.
    void DeleteRow(int row);
    // Empties every cell of a row, hidden ones included.
    void ClearRow(int row);

    // y of a row's top edge, title rows included: the heights of the rows above
    // it plus one pixel of line each. The sums are kept between calls (and
    // dropped from a changed row down), so any row costs the same.
    int RowTop(int row) const;
    // The row among first .. last - 1 whose band [RowTop(r), RowTop(r + 1)) holds
    // y, or -1.
    int RowAt(int y, int first, int last) const;

    // Called after every change (the widget repaints and lays itself out), or
    // once at the end of a batch of changes.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

    // The changes made while one of these lives reach the observer once, when
    // the last one ends: a bulk fill lays the grid out once, not once per cell.
    class UpdateBatch {
    public:
        explicit UpdateBatch(GridData& data) : data_(data) { ++data_.batch_; }
        ~UpdateBatch() {
            if (--data_.batch_ == 0 && data_.pending_) {
                data_.pending_ = false;
                data_.changed();
            }
        }
        UpdateBatch(const UpdateBatch&) = delete;
        UpdateBatch& operator=(const UpdateBatch&) = delete;

    private:
        GridData& data_;
    };

private:
    void changed();
    // The kept row tops from `row` + 1 down no longer hold.
    void dropTopsBelow(int row);

    int rowCount_ = 5;
    int colCount_ = 5;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int fontColor_ = 0;
    int row_ = 1;
    int col_ = 0;
    std::vector<std::vector<QString>> cells_; // [row][col]
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    std::vector<Qt::Alignment> colAlignments_;
    std::vector<bool> rowWrap_;
    std::vector<std::vector<bool>> cellWrap_;
    mutable std::vector<int> tops_{0}; // tops_[r] == RowTop(r) for every r held
    std::function<void()> observer_;
    int batch_ = 0;
    bool pending_ = false;
};

// How a cell is being drawn.
struct EstadoCelda {
    bool fija = false;         // title row
    bool seleccionada = false; // in the current row
};

class StringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit StringGrid(QWidget* parent = nullptr);

    GridData& Datos() { return data_; }
    const GridData& Datos() const { return data_; }

    // Shorthands of the model.
    int RowCount() const { return data_.RowCount(); }
    void setRowCount(int rows) { data_.setRowCount(rows); }
    int ColCount() const { return data_.ColCount(); }
    void setColCount(int cols) { data_.setColCount(cols); }
    QString Cells(int col, int row) const { return data_.Cells(col, row); }
    void setCells(int col, int row, const QString& text) { data_.setCells(col, row, text); }
    int Row() const { return data_.Row(); }
    void setRow(int row) { data_.setRow(row); }

    // Owner drawing: return true when the cell was drawn, false for the default.
    std::function<bool(QPainter& painter, int col, int row, const QRect& rect,
                       const EstadoCelda& estado)>
        OnDrawCell;
    // The current cell changed through the mouse or the keyboard.
    std::function<void(int col, int row)> OnSelectCell;
    std::function<void()> OnDblClick;

    // The rectangle of a cell in viewport coordinates (empty when not shown).
    QRect CellRect(int col, int row) const;
    // The cell at a viewport point; false when there is none.
    bool MouseToCell(const QPoint& point, int& col, int& row) const;

    // Draws a cell the default way (owner drawing may call it and add to it).
    void DrawCellDefault(QPainter& painter, int col, int row, const QRect& rect,
                         const EstadoCelda& estado) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Scrolls the least that shows the whole row.
    void ensureVisible(int row);

private:
    void actualizar();
    // While the grid has the focus: a dotted frame inside the current row (inside
    // the whole view when there is none), over whatever the owner drew.
    void dibujarFoco(QPainter& painter) const;
    int fixedHeight() const;
    int dataTop(int row) const; // y of a data row in content coordinates
    void select(int col, int row);

    GridData data_;
};

} // namespace praxa
