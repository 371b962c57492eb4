// The grid of the list pickers (selection list, code lists, months, towns): the
// shared StringGrid plus what those dialogs need of it — Enter reported to the
// dialog, a hook that runs before the wheel scrolls, the top row, a fill that
// does not refresh the grid once per cell, and whether the user chose the
// current row.
#pragma once

#include "form/grid/StringGrid.h"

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
    // Rows the current row never rests on (the headings of a list). A move by key
    // that lands on one goes on in its direction to the nearest other row, or back
    // the other way when there is none; a click on one takes the row below; a
    // double click on one chooses nothing.
    std::function<bool(int row)> FilaBloqueada;

    // Moves the current row off a blocked row: on in `direccion` (+1 down, -1 up),
    // else the other way; stays when every row is blocked. The row is shown.
    void saltarBloqueadas(int direccion);

    // The first data row shown below the title rows.
    int TopRow() const;
    void setTopRow(int row);
    // Makes `row` the current row and the top row.
    void mostrarFila(int row);
    // True while the current row is one the user moved to (a key or a click) since
    // the last olvidarEleccion, which the dialogs call when the search text or the
    // list changes: a search box's Enter then takes that row.
    bool filaElegida() const { return elegida_; }
    void olvidarEleccion() { elegida_ = false; }
    // Width and height that show every column and row without scrolling (frame
    // included).
    int AnchoContenido() const;
    int AltoContenido() const;
    // The first data row (from row 1) whose cell in `col` passes the test, or -1.
    int primeraFila(int col, const std::function<bool(const QString&)>& test) const;

    // Between these two the grid neither repaints nor recomputes its scroll ranges;
    // the end does both once.
    void BeginUpdate();
    void EndUpdate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void refrescar();
    bool suspendido_ = false;
    bool elegida_ = false;
};

} // namespace praxa

class QAbstractButton;
class QAction;
class QBoxLayout;
class QPainter;
class QPushButton;
class QToolBar;

namespace praxa {

// Row colours of the pickers.
QColor colorCrema();      // even data rows: RGB 255, 251, 240
QColor colorFilaActual(); // the current row: RGB 216, 213, 249

// An action of a picker (objectName = name) with a standard picture.
QAction* accionPicker(QWidget* owner, const char* name, const QString& caption, int pixmap);
// A tool bar showing actions as buttons with text beside the picture. The buttons
// are reached with Tab, show their focus, press with Enter or Space, and take their
// caption's mnemonic ("&Accepta": Alt+A) as a shortcut of the dialog; two buttons
// of one letter share it the platform's way (each press focuses the next one).
QToolBar* barraAcciones(QWidget* parent, const char* name, std::initializer_list<QAction*> actions);
// Up, Down, Page Up and Page Down in a picker's search box move the grid's current
// row, as they would in the grid, while the user goes on typing.
void moverDesdeBusqueda(QWidget* busqueda, PickerGrid* grid);

// The accept and cancel actions of a picker: `aceptar` "&Accepta" and `cancelar`
// "&Cancel·la".
struct AccionesPicker {
    QAction* aceptar;
    QAction* cancelar;
};
AccionesPicker accionesAceptarCancelar(QWidget* owner);
// Height of the pickers' bottom panel with the accept and cancel buttons.
constexpr int kAltoPanelBotones = 40;
// The bottom panel `Panel2` (kAltoPanelBotones) appended to the layout, with the tool bars
// `ActionToolBar1` (accept) and `ActionToolBar2` (cancel) centred in it; without
// `barra2` the one tool bar carries both actions.
QWidget* panelAceptarCancelar(QWidget* owner, QBoxLayout* layout, const AccionesPicker& acciones,
                              QToolBar*& barra1, QToolBar** barra2);
// A hidden button that only the actions click (never the dialog's default button).
QPushButton* botonOculto(QWidget* parent, const char* name, const QString& caption);
// Runs the handler behind the exception guard on each trigger or click.
void alActivar(QAction* action, QWidget* owner, std::function<void()> handler);
void alPulsar(QAbstractButton* button, QWidget* owner, std::function<void()> handler);
// The pickers' grid font: Arial 11 px.
QFont fuenteRejilla();
// True when `celda` begins with `texto`, case-insensitively under the user's locale
// (a typed text longer than the cell never matches).
bool empiezaPor(const QString& texto, const QString& celda);

// Routes the grid's double click, Enter and cell painting to the dialog's handlers
// StringGrid1DblClick, StringGrid1KeyPress (#13) and StringGrid1DrawCell.
template <class Dialogo> void conectarRejilla(PickerGrid* grid, Dialogo* dialogo) {
    grid->OnDblClick = [dialogo] { dialogo->StringGrid1DblClick(); };
    grid->OnEnter = [dialogo] {
        QChar key(13);
        dialogo->StringGrid1KeyPress(key);
    };
    grid->OnDrawCell = [dialogo](QPainter& p, int col, int row, const QRect& rect,
                                 const EstadoCelda& estado) {
        return dialogo->StringGrid1DrawCell(p, col, row, rect, estado);
    };
}

// The cell frame the pickers draw: the whole cell black, then the inner rectangle
// (left + 1 for the first column only, right - 1, bottom - 1, top + 1 in the title
// row) that leaves 1-pixel black lines; returns that rectangle.
QRect marcoCelda(QPainter& painter, const QRect& rect, int col, bool titulo);
// A title cell: button face, Tahoma bold black, a blank and the text at
// (inner left + dx, inner top + 2). `puntos` is the font size (0 keeps the size).
void dibujarTitulo(QPainter& painter, const QRect& inner, const QString& text, int dx, int puntos);

} // namespace praxa
