/*
 * Implements the grid model and the scrolling widget that draws it. GridData keeps cells and
 * per-row and per-column settings in sparse vectors that grow on write and fall back to defaults
 * on read. After each change it calls its observer, unless an UpdateBatch defers the call.
 * StringGrid installs actualizar as that observer, so any model change that notifies resets the
 * scroll ranges and repaints. Painting, hit testing and scrolling all map rows to pixels through
 * RowTop's cached sums, with the title rows pinned at the top and the data rows scrolled beneath
 * them.
 */
#include "form/grid/StringGrid.h"

#include "form/controls/FieldBase.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace praxa {

namespace {

// An out-of-range index, negative ones included, reads as the fallback, so an entry past the end
// looks the same as an unset one.
template <class T> T valueAt(const std::vector<T>& v, int index, T fallback) {
    return index >= 0 && index < static_cast<int>(v.size()) ? v[static_cast<size_t>(index)]
                                                            : fallback;
}

// A negative index is ignored. A write past the end fills the gap with `fill`, so the skipped
// entries read as unset.
template <class T> void store(std::vector<T>& v, int index, T value, T fill) {
    if (index < 0) {
        return;
    }
    if (index >= static_cast<int>(v.size())) {
        v.resize(static_cast<size_t>(index) + 1, fill);
    }
    v[static_cast<size_t>(index)] = value;
}

} // namespace

// Inside a batch only the flag is set; the UpdateBatch destructor calls back here once the count
// reaches zero.
void GridData::changed() {
    if (batch_ > 0) {
        pending_ = true;
        return;
    }
    if (observer_) {
        observer_();
    }
}

void GridData::dropTopsBelow(int row) {
    // A row's own top depends only on the rows above it, so tops 0 .. row stay valid. tops_[0] is
    // never dropped because keep is at least 1.
    const size_t keep = static_cast<size_t>(std::max(0, row)) + 1;
    if (tops_.size() > keep) {
        tops_.resize(keep);
    }
}

int GridData::RowTop(int row) const {
    if (row <= 0) {
        return 0;
    }
    // Extends the cache from its last held row: each top is the previous one plus that row's
    // height plus one line pixel. With heights of 24, RowTop(1) is 25 and RowTop(2) is 50.
    for (int r = static_cast<int>(tops_.size()) - 1; r < row; ++r) {
        tops_.push_back(tops_[static_cast<size_t>(r)] + RowHeights(r) + 1);
    }
    return tops_[static_cast<size_t>(row)];
}

int GridData::RowAt(int y, int first, int last) const {
    if (first < 0 || first >= last) {
        return -1;
    }
    RowTop(last); // every top up to the end is held from here on
    const auto begin = tops_.begin() + first;
    const auto end = tops_.begin() + last + 1;
    // Tops grow strictly (each row adds at least its line), so the band is unique.
    const int r = static_cast<int>(std::upper_bound(begin, end, y) - tops_.begin()) - 1;
    // upper_bound finds the first top above y, so r is the last row starting at or before y. With
    // tops 0, 25, 50, first 0 and last 2, y = 30 gives 1, and y = 60 gives 2, which is outside the
    // range, so -1. A y above tops_[first] also gives -1.
    return r >= first && r < last ? r : -1;
}

void GridData::setRowCount(int rows) {
    // At least one row is kept, and the cells of rows cut off stay stored. The current row is
    // clamped into the data rows, or onto the last row when no row lies past the titles.
    rowCount_ = std::max(1, rows);
    row_ = std::clamp(row_, std::min(fixedRows_, rowCount_ - 1), rowCount_ - 1);
    changed();
}

void GridData::setColCount(int cols) {
    colCount_ = std::max(1, cols);
    col_ = std::clamp(col_, 0, colCount_ - 1);
    changed();
}

void GridData::setFixedRows(int rows) {
    fixedRows_ = std::max(0, rows);
    changed();
}

QString GridData::Cells(int col, int row) const {
    // A cell never written reads as empty, whether or not it lies inside RowCount and ColCount.
    if (row < 0 || row >= static_cast<int>(cells_.size())) {
        return {};
    }
    return valueAt(cells_[static_cast<size_t>(row)], col, QString());
}

void GridData::setCells(int col, int row, const QString& text) {
    if (row < 0 || col < 0) {
        return;
    }
    if (row >= static_cast<int>(cells_.size())) {
        // An empty text where nothing is stored grows nothing and does not notify the observer.
        if (text.isEmpty()) {
            return; // nothing to keep
        }
        cells_.resize(static_cast<size_t>(row) + 1);
    }
    auto& line = cells_[static_cast<size_t>(row)];
    if (col >= static_cast<int>(line.size()) && text.isEmpty()) {
        return;
    }
    store(line, col, text, QString());
    changed();
}

void GridData::setDefaultColWidth(int width) {
    defaultColWidth_ = width;
    changed();
}

void GridData::setDefaultRowHeight(int height) {
    defaultRowHeight_ = height;
    // Any row without its own height may move, so only the top of row 0 stays cached.
    dropTopsBelow(0);
    changed();
}

int GridData::ColWidths(int col) const {
    // -1 marks a column without its own width. The setter stores at least 0, so a stored width
    // never reads as unset.
    return valueAt(colWidths_, col, -1) >= 0 ? colWidths_[static_cast<size_t>(col)]
                                             : defaultColWidth_;
}

void GridData::setColWidths(int col, int width) {
    store(colWidths_, col, std::max(0, width), -1);
    changed();
}

int GridData::RowHeights(int row) const {
    return valueAt(rowHeights_, row, -1) >= 0 ? rowHeights_[static_cast<size_t>(row)]
                                              : defaultRowHeight_;
}

void GridData::setRowHeights(int row, int height) {
    store(rowHeights_, row, std::max(0, height), -1);
    dropTopsBelow(row);
    changed();
}

Qt::Alignment GridData::ColAlignment(int col) const {
    return valueAt(colAlignments_, col, Qt::Alignment(Qt::AlignLeft));
}

void GridData::setColAlignment(int col, Qt::Alignment alignment) {
    store(colAlignments_, col, alignment, Qt::Alignment(Qt::AlignLeft));
    changed();
}

bool GridData::RowWordWrap(int row) const {
    return valueAt(rowWrap_, row, false);
}

void GridData::setRowWordWrap(int row, bool on) {
    // The wrap setters do not notify the observer; the change shows at the next repaint.
    store(rowWrap_, row, on, false);
}

bool GridData::CellWordWrap(int col, int row) const {
    if (row < 0 || row >= static_cast<int>(cellWrap_.size())) {
        return false;
    }
    return valueAt(cellWrap_[static_cast<size_t>(row)], col, false);
}

void GridData::setCellWordWrap(int col, int row, bool on) {
    if (row < 0) {
        return;
    }
    if (row >= static_cast<int>(cellWrap_.size())) {
        cellWrap_.resize(static_cast<size_t>(row) + 1);
    }
    store(cellWrap_[static_cast<size_t>(row)], col, on, false);
}

void GridData::setFontColor(int bgr) {
    fontColor_ = bgr;
    changed();
}

void GridData::setRow(int row) {
    // Unlike StringGrid::select, this accepts a title row and neither scrolls nor calls
    // OnSelectCell.
    row_ = std::clamp(row, 0, rowCount_ - 1);
    changed();
}

void GridData::setCol(int col) {
    col_ = std::clamp(col, 0, colCount_ - 1);
    changed();
}

void GridData::DeleteRow(int row) {
    if (row < 0) {
        return;
    }
    // Each per-row store is shortened only where it reaches the row; column settings are
    // untouched. setRowCount then keeps at least one row and clamps the current row.
    if (row < static_cast<int>(cells_.size())) {
        cells_.erase(cells_.begin() + row);
    }
    if (row < static_cast<int>(rowHeights_.size())) {
        rowHeights_.erase(rowHeights_.begin() + row);
    }
    if (row < static_cast<int>(rowWrap_.size())) {
        rowWrap_.erase(rowWrap_.begin() + row);
    }
    if (row < static_cast<int>(cellWrap_.size())) {
        cellWrap_.erase(cellWrap_.begin() + row);
    }
    dropTopsBelow(row);
    setRowCount(rowCount_ - 1);
}

void GridData::ClearRow(int row) {
    // A row with no stored cells is left alone and the observer is not called.
    if (row >= 0 && row < static_cast<int>(cells_.size())) {
        cells_[static_cast<size_t>(row)].clear();
        changed();
    }
}

StringGrid::StringGrid(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Any model change that notifies lays the widget out again. Nombre follows the object name, so
    // rules keyed on the name see renames.
    data_.setObserver([this] { actualizar(); });
    data_.Nombre = objectName();
    connect(this, &QObject::objectNameChanged, this,
            [this](const QString& name) { data_.Nombre = name; });
    actualizar();
}

int StringGrid::fixedHeight() const {
    return data_.RowTop(std::min(data_.FixedRows(), data_.RowCount()));
}

int StringGrid::dataTop(int row) const {
    // A data row's y is counted from the first data row's top, which is where the vertical scroll
    // value starts.
    return row <= data_.FixedRows() ? 0 : data_.RowTop(row) - data_.RowTop(data_.FixedRows());
}

void StringGrid::actualizar() {
    int width = 0;
    for (int c = 0; c < data_.ColCount(); ++c) {
        width += data_.ColWidths(c) + 1;
    }
    const int height = dataTop(data_.RowCount());
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    // The data rows only have the space below the title block. For example, 10 data rows of 24
    // plus their lines make 250 pixels. A 200-pixel view with a 25-pixel title leaves 175, so the
    // range ends at 75.
    verticalScrollBar()->setRange(0, std::max(0, height - (view.height() - fixedHeight())));
    verticalScrollBar()->setPageStep(std::max(1, view.height() - fixedHeight()));
    viewport()->update();
}

void StringGrid::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    actualizar();
}

QRect StringGrid::CellRect(int col, int row) const {
    if (col < 0 || col >= data_.ColCount() || row < 0 || row >= data_.RowCount()) {
        return {};
    }
    int x = -horizontalScrollBar()->value();
    for (int c = 0; c < col; ++c) {
        x += data_.ColWidths(c) + 1;
    }
    // Title rows ignore the vertical scroll; data rows sit below the title block and move up with
    // the scroll.
    const int y = row < data_.FixedRows()
                      ? data_.RowTop(row)
                      : fixedHeight() + dataTop(row) - verticalScrollBar()->value();
    return {x, y, data_.ColWidths(col), data_.RowHeights(row)};
}

bool StringGrid::MouseToCell(const QPoint& point, int& col, int& row) const {
    // A cell takes its rectangle and the line right of it and below it. The title
    // rows stay in place; the data rows scroll and are hidden under the title.
    const int fixed = std::min(data_.FixedRows(), data_.RowCount());
    const int top = fixedHeight();
    // A point under the titles is turned back into content y. With a 25-pixel title and scroll 50,
    // y = 30 looks up 30 - 25 + 50 + 25 = 80, which is row 3 when rows are 24 high (tops 75 and
    // 100).
    const int r = point.y() < top ? data_.RowAt(point.y(), 0, fixed)
                                  : data_.RowAt(point.y() - top + verticalScrollBar()->value() +
                                                    data_.RowTop(data_.FixedRows()),
                                                data_.FixedRows(), data_.RowCount());
    if (r < 0) {
        return false;
    }
    int left = -horizontalScrollBar()->value();
    for (int c = 0; c < data_.ColCount(); ++c) {
        const int right = left + data_.ColWidths(c) + 1;
        if (point.x() >= left && point.x() < right) {
            col = c;
            row = r;
            return true;
        }
        left = right;
    }
    return false;
}

void StringGrid::DrawCellDefault(QPainter& painter, int col, int row, const QRect& rect,
                                 const EstadoCelda& estado) const {
    // Title rows keep their grey; only a selected row that is not a title takes the palette
    // highlight.
    const QColor back = estado.fija           ? QColor(240, 240, 240)
                        : estado.seleccionada ? palette().color(QPalette::Highlight)
                                              : QColor(255, 255, 255);
    painter.fillRect(rect, back);
    painter.setPen(estado.seleccionada && !estado.fija ? palette().color(QPalette::HighlightedText)
                                                       : colorFromWindows(data_.FontColor()));
    int flags = static_cast<int>(data_.ColAlignment(col)) | Qt::AlignVCenter;
    // Wrapped text starts at the top of the cell instead of being centred, and keeps the column's
    // horizontal alignment.
    if (data_.RowWordWrap(row) || data_.CellWordWrap(col, row)) {
        flags = (flags & ~Qt::AlignVCenter) | Qt::AlignTop | Qt::TextWordWrap;
    }
    painter.drawText(rect.adjusted(2, 2, -2, -2), flags, data_.Cells(col, row));
}

void StringGrid::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    p.setFont(font());
    const int top = fixedHeight();
    auto drawRow = [&](int r) {
        for (int c = 0; c < data_.ColCount(); ++c) {
            const QRect rect = CellRect(c, r);
            if (rect.right() < 0 || rect.left() > viewport()->width()) {
                continue;
            }
            EstadoCelda estado;
            estado.fija = r < data_.FixedRows();
            estado.seleccionada = !estado.fija && r == data_.Row();
            // Each cell is clipped to its own rect while the owner or the default draws it, so
            // neither spills into a neighbour. The grey lines right of it and below it are drawn
            // after the clip is lifted, just outside the rect.
            p.save();
            p.setClipRect(rect);
            const bool drawn = OnDrawCell && OnDrawCell(p, c, r, rect, estado);
            if (!drawn) {
                DrawCellDefault(p, c, r, rect, estado);
            }
            p.restore();
            p.setPen(QColor(192, 192, 192));
            p.drawLine(rect.topRight() + QPoint(1, 0), rect.bottomRight() + QPoint(1, 1));
            p.drawLine(rect.bottomLeft() + QPoint(0, 1), rect.bottomRight() + QPoint(1, 1));
        }
    };
    p.save();
    // Data rows are clipped to the area under the title block so that scrolled rows never paint
    // over it. The title rows are drawn after the restore, on top.
    p.setClipRect(QRect(0, top, viewport()->width(), viewport()->height() - top));
    // From the row at the top of the view: the rows above it are not shown.
    const int first = data_.FixedRows();
    const int shown =
        data_.RowAt(verticalScrollBar()->value() + data_.RowTop(first), first, data_.RowCount());
    // Starts one row above the row at the scroll position. When RowAt finds none, the start is the
    // first data row. Rows ending above the titles are skipped, and the loop stops at the first
    // row starting below the view.
    for (int r = std::max(first, shown - 1); r < data_.RowCount(); ++r) {
        const QRect rect = CellRect(0, r);
        if (rect.bottom() < top) {
            continue;
        }
        if (rect.top() > viewport()->height()) {
            break;
        }
        drawRow(r);
    }
    p.restore();
    for (int r = 0; r < std::min(data_.FixedRows(), data_.RowCount()); ++r) {
        drawRow(r);
    }
    if (hasFocus()) {
        dibujarFoco(p);
    }
}

void StringGrid::dibujarFoco(QPainter& painter) const {
    const int row = data_.Row();
    QRect marco = viewport()->rect();
    if (row >= data_.FixedRows() && row < data_.RowCount()) {
        QRect fila;
        for (int c = 0; c < data_.ColCount(); ++c) {
            // Columns of zero width take no part in the frame.
            if (data_.ColWidths(c) > 0) {
                fila = fila.united(CellRect(c, row));
            }
        }
        marco = fila;
    }
    // The title rows stay clear of the frame.
    const int top = fixedHeight();
    painter.save();
    painter.setClipRect(QRect(0, top, viewport()->width(), viewport()->height() - top));
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // Inside the row: the lines between cells, which owner drawing often makes
    // black, would hide it on the row's edges.
    painter.drawRect(marco.adjusted(2, 2, -3, -3));
    painter.restore();
}

void StringGrid::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void StringGrid::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void StringGrid::select(int col, int row) {
    // Title rows and rows past the count cannot be selected; setCol clamps the column.
    if (row < data_.FixedRows() || row >= data_.RowCount()) {
        return;
    }
    data_.setCol(col);
    data_.setRow(row);
    ensureVisible(row);
    if (OnSelectCell) {
        // The handler is copied first so that it stays alive if it replaces OnSelectCell while it
        // runs.
        const auto handler = OnSelectCell;
        runHandler([&] { handler(col, row); }, this);
    }
}

void StringGrid::ensureVisible(int row) {
    const int y = dataTop(row);
    const int h = data_.RowHeights(row);
    const int view = viewport()->height() - fixedHeight();
    QScrollBar* bar = verticalScrollBar();
    // With 175 pixels of data view scrolled to 0, a 24-high row at y 200 scrolls the view to 200 +
    // 24 - 175 = 49. A row above the view is brought to the top.
    if (y < bar->value()) {
        bar->setValue(y);
    } else if (y + h > bar->value() + view) {
        bar->setValue(y + h - view);
    }
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    int col = 0;
    int row = 0;
    if (MouseToCell(event->position().toPoint(), col, row)) {
        select(col, row);
    }
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    // The press selects the cell under the pointer first, so OnDblClick sees it as current.
    mousePressEvent(event);
    runHandler(OnDblClick, this);
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    int row = data_.Row();
    const int first = data_.FixedRows();
    const int last = data_.RowCount() - 1;
    // A page counts rows of the default height under the title block: 175 pixels at 24 gives 7.
    // Rows with their own heights are not measured.
    const int page =
        std::max(1, (viewport()->height() - fixedHeight()) / std::max(1, data_.DefaultRowHeight()));
    switch (event->key()) {
    case Qt::Key_Up:
        row = std::max(first, row - 1);
        break;
    case Qt::Key_Down:
        row = std::min(last, row + 1);
        break;
    case Qt::Key_PageUp:
        row = std::max(first, row - page);
        break;
    case Qt::Key_PageDown:
        row = std::min(last, row + page);
        break;
    case Qt::Key_Home:
        row = first;
        break;
    case Qt::Key_End:
        row = last;
        break;
    default:
        // Left, Right and every other unlisted key go to the base class, so the column never
        // changes here.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // select rejects the row when it lands on a title row, as happens when there are no data rows.
    select(data_.Col(), row);
}

} // namespace praxa
