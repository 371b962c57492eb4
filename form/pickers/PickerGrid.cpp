/*
 * Extends the shared string grid for the list pickers and supplies the helpers their dialogs build
 * on. The grid watches its data model and refreshes itself after each change unless BeginUpdate
 * has suspended that. Its key, click and double-click handlers move the current row off rows the
 * FilaBloqueada test rejects, and record in elegida_ whether the user chose the current row. The
 * top-row and content-size methods turn row heights and column widths into scroll offsets and
 * window sizes, counting one pixel of grid line per row or column. The free functions build the
 * actions, tool bars, bottom panel, hidden buttons, fonts and cell frames that each picker dialog
 * puts together, and run triggers through the exception guard.
 */
#include "form/pickers/PickerGrid.h"

#include "form/controls/FieldBase.h"
#include "foundation/app/UiServices.h"
#include "foundation/ui/Mnemonico.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

namespace praxa {

PickerGrid::PickerGrid(QWidget* parent) : StringGrid(parent) {
    // The pickers make their windows as wide as their columns. A horizontal bar,
    // once shown by a passing vertical one, would take the height the rows need
    // and keep both bars up.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each change to the grid model calls this observer. While suspendido_ is set the refresh is
    // skipped, so a fill of many cells between BeginUpdate and EndUpdate costs a single refresh.
    Datos().setObserver([this] {
        if (!suspendido_) {
            refrescar();
        }
    });
}

void PickerGrid::refrescar() {
    // The base grid recomputes its scroll ranges and repaints on a resize.
    QResizeEvent same(size(), size());
    StringGrid::resizeEvent(&same);
}

// A plain flag, not a count: a nested BeginUpdate is ended by the first EndUpdate.
void PickerGrid::BeginUpdate() {
    suspendido_ = true;
}

void PickerGrid::EndUpdate() {
    // The refresh runs even when nothing changed, and it covers every change the observer skipped.
    suspendido_ = false;
    refrescar();
}

// Reads the scroll value as a pixel offset into the data rows and walks them, adding each row's
// height and one pixel of grid line, until a row starts at or below that offset. With 18-pixel
// rows below one title row and an offset of 19, row 1 ends at 19, so row 2 is returned. An offset
// past the last row gives the last row, or the first data row when there are no data rows.
int PickerGrid::TopRow() const {
    const GridData& d = Datos();
    const int offset = verticalScrollBar()->value();
    int y = 0;
    for (int r = d.FixedRows(); r < d.RowCount(); ++r) {
        if (y >= offset) {
            return r;
        }
        y += d.RowHeights(r) + 1;
    }
    return std::max(d.FixedRows(), d.RowCount() - 1);
}

// The inverse of TopRow: the pixels above `row` in the data rows become the scroll value. The
// scroll bar keeps the value within its range, so near the end of the list the row may show lower
// than the top.
void PickerGrid::setTopRow(int row) {
    const GridData& d = Datos();
    int y = 0;
    for (int r = d.FixedRows(); r < row && r < d.RowCount(); ++r) {
        y += d.RowHeights(r) + 1;
    }
    verticalScrollBar()->setValue(y);
}

void PickerGrid::mostrarFila(int row) {
    setRow(row);
    setTopRow(row);
}

// Each column adds its width and one pixel of grid line. With the CNAE picker's widths of 64 and
// 655 this comes to 721, plus both frame widths.
int PickerGrid::AnchoContenido() const {
    int ancho = 2 * frameWidth();
    for (int c = 0; c < ColCount(); ++c) {
        ancho += Datos().ColWidths(c) + 1;
    }
    return ancho;
}

int PickerGrid::AltoContenido() const {
    int alto = 2 * frameWidth();
    for (int r = 0; r < RowCount(); ++r) {
        alto += Datos().RowHeights(r) + 1;
    }
    return alto;
}

// Starts at row 1 whatever the fixed rows are, and tests the cells in row order, so the first
// match wins.
int PickerGrid::primeraFila(int col, const std::function<bool(const QString&)>& test) const {
    for (int r = 1; r < RowCount(); ++r) {
        if (test(Cells(col, r))) {
            return r;
        }
    }
    return -1;
}

void PickerGrid::saltarBloqueadas(int direccion) {
    // Nothing moves when there is no test, when the current row is a title row, or when the
    // current row is allowed.
    if (!FilaBloqueada || Row() < Datos().FixedRows() || !FilaBloqueada(Row())) {
        return;
    }
    // The search stops at the first fixed row and at the last row. Example: with rows 1 to 5 and
    // rows 4 and 5 blocked, a move down onto row 4 finds nothing below and settles on row 3.
    for (const int paso : {direccion, -direccion}) {
        for (int r = Row() + paso; r >= Datos().FixedRows() && r < RowCount(); r += paso) {
            if (!FilaBloqueada(r)) {
                setRow(r);
                // A grid not shown yet has no height to scroll by: the caller's top
                // row stands.
                if (isVisible()) {
                    ensureVisible(r);
                }
                return;
            }
        }
    }
}

// Enter and Return never reach the base grid. For other keys, the row before the base handler is
// compared with the row after it: a move up skips blocked rows upward, and anything else, an
// unchanged row included, skips downward.
void PickerGrid::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        runHandler(OnEnter, this);
        return;
    }
    const int antes = Row();
    StringGrid::keyPressEvent(event);
    saltarBloqueadas(Row() < antes ? -1 : 1);
    // Only the navigation keys mark a choice, and only when they leave the current row on a data
    // row; other keys leave elegida_ as it was.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        elegida_ = Row() >= Datos().FixedRows();
        break;
    default:
        break;
    }
}

// The choice is marked from the clicked cell before the base grid moves the current row. A click
// on a blocked row then takes the next allowed row below, or above when there is none.
void PickerGrid::mousePressEvent(QMouseEvent* event) {
    int col = 0;
    int row = 0;
    if (MouseToCell(event->position().toPoint(), col, row) && row >= Datos().FixedRows()) {
        elegida_ = true;
    }
    StringGrid::mousePressEvent(event);
    saltarBloqueadas(1);
}

// On a blocked data row the double click is handled as a single press, so the current row moves
// off it and the base grid's double-click handling never runs.
void PickerGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    int col = 0;
    int row = 0;
    if (FilaBloqueada && MouseToCell(event->position().toPoint(), col, row) &&
        row >= Datos().FixedRows() && FilaBloqueada(row)) {
        mousePressEvent(event);
        return;
    }
    StringGrid::mouseDoubleClickEvent(event);
}

void PickerGrid::wheelEvent(QWheelEvent* event) {
    // Only upward steps run the hook; the grid then scrolls in either direction.
    if (event->angleDelta().y() > 0 && OnMouseWheelUp) {
        runHandler(OnMouseWheelUp, this);
    }
    StringGrid::wheelEvent(event);
}

} // namespace praxa

namespace praxa {

QColor colorCrema() {
    return {255, 251, 240};
}

QColor colorFilaActual() {
    return {216, 213, 249};
}

// The integer is cast to QStyle::StandardPixmap. Adding the action to owner is what lets its
// shortcut work in owner's window.
QAction* accionPicker(QWidget* owner, const char* name, const QString& caption, int pixmap) {
    auto* a = new QAction(
        QApplication::style()->standardIcon(static_cast<QStyle::StandardPixmap>(pixmap)), caption,
        owner);
    a->setObjectName(QString::fromLatin1(name));
    owner->addAction(a);
    return a;
}

namespace {

// Enter on a focused button presses it, as Space does.
class EnterPulsa : public QObject {
public:
    // The filter is parented to the button, so it is deleted with it.
    explicit EnterPulsa(QAbstractButton* boton) : QObject(boton), boton_(boton) {
        boton->installEventFilter(this);
    }

protected:
    // Only a bare Enter or Return, from the keypad or not, clicks the button and is consumed. With
    // Ctrl, Shift or Alt held, the key passes on.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* k = static_cast<QKeyEvent*>(event);
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                boton_->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton* boton_;
};

// The navigation keys of a search box, handed to the grid.
class TeclasBusqueda : public QObject {
public:
    // The filter is parented to the search box, so it lives as long as the box does.
    TeclasBusqueda(QWidget* busqueda, PickerGrid* grid) : QObject(busqueda), grid_(grid) {
        busqueda->installEventFilter(this);
    }

protected:
    // Takes only Up, Down, Page Up and Page Down with no modifiers, the keypad flag aside. A new
    // event with the same key goes to the grid synchronously, so its keyPressEvent moves the row,
    // skips blocked rows and marks the choice. Returning true keeps the key from the box.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        const auto* k = static_cast<QKeyEvent*>(event);
        const bool mueve = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down ||
                           k->key() == Qt::Key_PageUp || k->key() == Qt::Key_PageDown;
        if (!mueve || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            return QObject::eventFilter(watched, event);
        }
        QKeyEvent copia(QEvent::KeyPress, k->key(), k->modifiers());
        QCoreApplication::sendEvent(grid_, &copia);
        return true;
    }

private:
    PickerGrid* grid_;
};

} // namespace

// Each button gets Tab focus and the Enter filter. adjustSize gives the bar its size hint before a
// layout places it.
QToolBar* barraAcciones(QWidget* parent, const char* name,
                        std::initializer_list<QAction*> actions) {
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    bar->setIconSize(QSize(16, 16));
    for (QAction* a : actions) {
        // It follows the caption (the selection lists set theirs after loading).
        mostrarMnemonico(a);
        bar->addAction(a);
        if (auto* boton = qobject_cast<QToolButton*>(bar->widgetForAction(a))) {
            // A tool bar's buttons take no focus of their own.
            boton->setFocusPolicy(Qt::TabFocus);
            new EnterPulsa(boton);
        }
    }
    bar->adjustSize();
    return bar;
}

void moverDesdeBusqueda(QWidget* busqueda, PickerGrid* grid) {
    new TeclasBusqueda(busqueda, grid);
}

AccionesPicker accionesAceptarCancelar(QWidget* owner) {
    return {
        accionPicker(owner, "aceptar", QStringLiteral("&Accepta"), QStyle::SP_DialogApplyButton),
        accionPicker(owner, "cancelar", QStringLiteral("&Cancel\u00b7la"),
                     QStyle::SP_DialogCancelButton)};
}

// Stretches on both sides centre the tool bars. With barra2, each action gets its own bar and the
// bars sit 20 pixels apart. barra1 is set in either case.
QWidget* panelAceptarCancelar(QWidget* owner, QBoxLayout* layout, const AccionesPicker& acciones,
                              QToolBar*& barra1, QToolBar** barra2) {
    auto* panel = new QFrame(owner);
    panel->setObjectName(QStringLiteral("Panel2"));
    panel->setFixedHeight(kAltoPanelBotones);
    auto* fila = new QHBoxLayout(panel);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addStretch();
    if (barra2 != nullptr) {
        barra1 = barraAcciones(panel, "ActionToolBar1", {acciones.aceptar});
        *barra2 = barraAcciones(panel, "ActionToolBar2", {acciones.cancelar});
        fila->addWidget(barra1);
        fila->addSpacing(20);
        fila->addWidget(*barra2);
    } else {
        barra1 = barraAcciones(panel, "ActionToolBar1", {acciones.aceptar, acciones.cancelar});
        fila->addWidget(barra1);
    }
    fila->addStretch();
    layout->addWidget(panel);
    return panel;
}

// With autoDefault off, the button never becomes the dialog's default button when it has focus, so
// Enter in the dialog does not press it.
QPushButton* botonOculto(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->hide();
    return b;
}

// Using owner as the connection context drops the connection when owner is destroyed. The handler
// is moved into the lambda and runs through guarded on each trigger.
void alActivar(QAction* action, QWidget* owner, std::function<void()> handler) {
    QObject::connect(action, &QAction::triggered, owner,
                     [owner, handler = std::move(handler)] { guarded(handler, owner); });
}

void alPulsar(QAbstractButton* button, QWidget* owner, std::function<void()> handler) {
    QObject::connect(button, &QAbstractButton::clicked, owner,
                     [owner, handler = std::move(handler)] { guarded(handler, owner); });
}

QFont fuenteRejilla() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    return f;
}

// Compares the first texto.size() characters of the cell, with both sides upper-cased by the
// default locale. An empty texto matches every cell.
bool empiezaPor(const QString& texto, const QString& celda) {
    if (texto.size() > celda.size()) {
        return false;
    }
    const QLocale locale;
    return locale.toUpper(celda.left(texto.size())) == locale.toUpper(texto);
}

// Example: a 64 x 18 data cell at (0,0) in column 0 gives an inner rectangle at (1,0) of 62 x 17,
// which leaves black lines on the left, the right and the bottom. A title cell also loses its top
// line.
QRect marcoCelda(QPainter& painter, const QRect& rect, int col, bool titulo) {
    painter.fillRect(rect, Qt::black);
    return rect.adjusted(col == 0 ? 1 : 0, titulo ? 1 : 0, -1, -1);
}

// The leading blank and a top inset of 2 place the text; TextSingleLine keeps a long title on one
// line.
void dibujarTitulo(QPainter& painter, const QRect& inner, const QString& text, int dx, int puntos) {
    painter.fillRect(inner, QApplication::palette().color(QPalette::Button));
    QFont f(QStringLiteral("Tahoma"));
    if (puntos > 0) {
        f.setPointSize(puntos);
    }
    f.setBold(true);
    painter.setFont(f);
    painter.setPen(Qt::black);
    const QRect textRect = inner.adjusted(dx, 2, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QLatin1Char(' ') + text);
}

} // namespace praxa
