// The grid of the list pickers (selection list, code lists, months, towns): the
// shared StringGrid plus what those dialogs need of it — Enter reported to the
// dialog, a hook that runs before the wheel scrolls, the top row, and a fill
// that does not refresh the grid once per cell.
#pragma once

#include "StringGrid.h"

#include <QColor>
#include <QRect>
#include <functional>
#include <initializer_list>

namespace praxa {

class PickerGrid : public StringGrid {
    Q_OBJECT
public:
    explicit PickerGrid(QWidget* parent = nullptr);

    // Enter or Return in the grid (the key is consumed).
    std::function<void()> OnEnter;
    // A wheel step upwards, before the grid's own scrolling.
    std::function<void()> OnMouseWheelUp;

    // The first data row shown below the title rows.
    int TopRow() const;
    void setTopRow(int row);
    // Makes `row` the current row and the top row.
    void mostrarFila(int row);

    // Between these two the grid neither repaints nor recomputes its scroll ranges;
    // the end does both once.
    void BeginUpdate();
    void EndUpdate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void refrescar();
    bool suspendido_ = false;
};

} // namespace praxa

class QAction;
class QPainter;
class QToolBar;

namespace praxa {

// Row colours of the pickers.
QColor colorCrema();      // even data rows: RGB 255, 251, 240
QColor colorFilaActual(); // the current row: RGB 216, 213, 249

// An action of a picker (objectName = name) with a standard picture.
QAction* accionPicker(QWidget* owner, const char* name, const QString& caption, int pixmap);
// A tool bar showing actions as buttons with text beside the picture.
QToolBar* barraAcciones(QWidget* parent, const char* name, std::initializer_list<QAction*> actions);

// The cell frame the pickers draw: the whole cell black, then the inner rectangle
// (left + 1 for the first column only, right - 1, bottom - 1, top + 1 in the title
// row) that leaves 1-pixel black lines; returns that rectangle.
QRect marcoCelda(QPainter& painter, const QRect& rect, int col, bool titulo);
// A title cell: button face, Tahoma bold black, a blank and the text at
// (inner left + dx, inner top + 2). `puntos` is the font size (0 keeps the size).
void dibujarTitulo(QPainter& painter, const QRect& inner, const QString& text, int dx, int puntos);

} // namespace praxa
