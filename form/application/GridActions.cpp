/*
 * Wires the form's row-edited tables to their tool bars, keys, row dialogs, totals and cell
 * painting. The constructor walks kTablas and, for each table, builds the bar with BarraFilas. It
 * connects the bar's three actions to Nuevo, Eliminar and Editar inside guarded, routes double
 * click and Enter to aepDblClick, and installs a DibujarCelda painter with the style estiloDe
 * returns. GridCapital gets the same treatment, using the form's own push buttons and the Capital…
 * methods. Every table dialog ends in Total, and the OnChange links set last carry those totals
 * into the budget edits and their sum. aepDblClick finds actions again by object name (grid name
 * plus "_nuevo" or "_editar"), so those names must match the ones given to BarraFilas.
 */
#include "form/application/GridActions.h"

#include "form/application/FormNumbers.h"
#include "form/application/UVDRKCoop.h"
#include "form/controls/FieldBase.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/Uoperaciones_grids.h"
#include "form/rows/UFCapital.h"
#include "form/rows/UFGridAssistent.h"
#include "form/rows/UFGridColaboracion.h"
#include "form/rows/UFGridDifAud.h"
#include "form/rows/UFGridPersonalPropi.h"
#include "form/rows/UFGridQuirel.h"
#include "form/window/FormDescription.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Errors.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <memory>

namespace praxa {

namespace {

// One entry per table edited through a tool bar: the grid's object name, the bar's object name,
// the edit that receives the total, the column summed into it, and the dialog caption.
struct TablaGrid {
    const char* grid;
    const char* barra;
    const char* total; // total field, nullptr for none
    int columnaTotal;
    const char* caption; // dialog caption, nullptr keeps the dialog's own
};

// The constructor visits these in this order. tabla matches entries by grid object name. as2 has
// neither total nor caption, so Total skips it and its dialog keeps its own title.
const TablaGrid kTablas[] = {
    {"dpc", "M_2", "Imp2", 6,
     "Desglossament del personal propi i contractat de l'entitat sol·licitant"},
    {"dcd2", "M_3", "Imp3", 5,
     "Desglossament de les despeses de subcontractació i col·laboracions externes de "
     "l'entitat sol·licitant"},
    {"dae", "M_ae", "Imp_ae", 2,
     "Desglossament de les despeses en lloguer d'espais de l'entitat sol·licitant"},
    {"as2", "M_as2", nullptr, 0, nullptr},
    {"dp", "M_dp", "Imp_dp", 2, "Relació de projectes del pla d'actuacions de la comunitat QUIREL"},
};

// Linear search on objectName. A grid not listed, such as GridCapital, gives nullptr, and every
// caller checks for that before use.
const TablaGrid* tabla(const StringGrid* grid) {
    for (const TablaGrid& t : kTablas) {
        if (grid->objectName() == QLatin1String(t.grid)) {
            return &t;
        }
    }
    return nullptr;
}

// Starts from the defaults and then copies the right-aligned and centred column sets from the
// description entry whose name equals the grid's; if several entries match, the last one wins.
// GridCapital then overrides the font, the title alignment and the selection colour, and moves
// right-aligned text 20 px left while its scroll bar shows.
DibujoGrid estiloDe(const QString& grid) {
    DibujoGrid e;
    e.fuente = QStringLiteral("Arial");
    e.colorSeleccion = 16507878;
    // Which columns are amounts is written once, in the form's description,
    // for the screens and the printed pages alike.
    for (const DescripcionComponente& d : descripcionFormulario()) {
        if (QString::fromStdString(d.nombre) == grid) {
            e.derecha = QSet<int>(d.columnasDerecha.begin(), d.columnasDerecha.end());
            e.centro = QSet<int>(d.columnasCentro.begin(), d.columnasCentro.end());
        }
    }
    if (grid == QLatin1String("GridCapital")) {
        e.fuente = QStringLiteral("Courier New");
        e.tituloCentrado = false;
        e.colorSeleccion = kColorFoco;
        e.margenScrollDerecha = 20;
    }
    return e;
}

// A new last row for the next entry, empty also in its hidden cells.
void anadirFilaVacia(StringGrid* grid) {
    // The row count grows first, so that RowCount() - 1 names the new row when it is cleared.
    grid->setRowCount(grid->RowCount() + 1);
    grid->Datos().ClearRow(grid->RowCount() - 1);
}

// A button of a table's tool bar. The caption's mnemonic is shown, but the button
// does not take it as a shortcut of the window (TeclasFilas answers it).
class AccionFila : public QWidgetAction {
public:
    // The text keeps its '&', which both the button caption and TeclasFilas' mnemonic matching
    // read.
    AccionFila(const QString& texto, QObject* parent) : QWidgetAction(parent) { setText(texto); }

protected:
    // Called by the tool bar when it makes the action's button. Clearing the shortcut right after
    // setText drops the mnemonic shortcut the button would otherwise register with the window. The
    // tool tip strips '&', so "E&ditar" shows "Editar". Tab-only focus means a click does not take
    // the focus away from the grid. The click calls trigger, so GridActions' connections run.
    QWidget* createWidget(QWidget* parent) override {
        auto* boton = new QToolButton(parent);
        boton->setText(text());
        boton->setShortcut(QKeySequence());
        boton->setToolTip(QString(text()).remove(QLatin1Char('&')));
        boton->setAutoRaise(true);
        boton->setToolButtonStyle(Qt::ToolButtonTextOnly);
        boton->setFocusPolicy(Qt::TabFocus);
        boton->setEnabled(isEnabled());
        connect(boton, &QToolButton::clicked, this, &QAction::trigger);
        return boton;
    }
};

// The mnemonics of a table's buttons, while the table or one of them has the focus.
class TeclasFilas : public QObject {
public:
    // Parented to owner, so it lives and dies with it. It watches the grid and every button, so it
    // sees keys only while one of them has the focus. QPointer lets a deleted button be skipped.
    TeclasFilas(QObject* owner, QWidget* grid, const QList<QAbstractButton*>& botones)
        : QObject(owner) {
        grid->installEventFilter(this);
        for (QAbstractButton* b : botones) {
            // The caption keeps its underlined letter; the window does not take it.
            b->setShortcut(QKeySequence());
            b->installEventFilter(this);
            botones_ << b;
        }
    }

protected:
    // Alt+letter first arrives as ShortcutOverride. Accepting it stops the window from matching it
    // as a shortcut and makes Qt deliver it as a KeyPress, which then clicks the button. For
    // example, "&Afegir" has the mnemonic Alt+A. Disabled or deleted buttons are passed over, so
    // the key falls through to the base filter and can reach the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
            return QObject::eventFilter(watched, event);
        }
        auto* tecla = static_cast<QKeyEvent*>(event);
        const QKeySequence pulsada(tecla->keyCombination());
        for (const QPointer<QAbstractButton>& b : botones_) {
            if (!b || QKeySequence::mnemonic(b->text()) != pulsada || !b->isEnabled()) {
                continue;
            }
            // Taken here, it is no shortcut of the window; the press then clicks.
            event->accept();
            if (event->type() == QEvent::KeyPress) {
                b->click();
            }
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QAbstractButton>> botones_;
};

} // namespace

// The filter is owned by owner, so nothing needs to be returned or kept.
void LetrasDeTabla(QObject* owner, StringGrid* grid, const QList<QAbstractButton*>& botones) {
    new TeclasFilas(owner, grid, botones);
}

// The bar is a child of the grid's parent widget. It gets three AccionFila actions named from
// acciones; value(i) yields an empty name when fewer than three are given. widgetForAction returns
// the button that createWidget made during addAction. Tab then runs grid → Afegir → Eliminar →
// Editar. The bar is placed right after the grid only when the parent's layout is a box layout;
// any other layout leaves it unplaced.
QToolBar* BarraFilas(StringGrid* grid, const QString& nombre, const QStringList& acciones) {
    auto* bar = new QToolBar(grid->parentWidget());
    bar->setObjectName(nombre);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const char* const textos[] = {"&Afegir", "&Eliminar", "E&ditar"};
    QList<QAbstractButton*> botones;
    QWidget* anterior = grid;
    for (int i = 0; i < 3; ++i) {
        auto* accion = new AccionFila(QString::fromLatin1(textos[i]), bar);
        accion->setObjectName(acciones.value(i));
        bar->addAction(accion);
        auto* boton = qobject_cast<QAbstractButton*>(bar->widgetForAction(accion));
        botones << boton;
        QWidget::setTabOrder(anterior, boton);
        anterior = boton;
    }
    LetrasDeTabla(bar, grid, botones);
    if (auto* box = qobject_cast<QBoxLayout*>(grid->parentWidget()->layout())) {
        box->insertWidget(box->indexOf(grid) + 1, bar, 0, Qt::AlignLeft);
    }
    return bar;
}

// Integer arithmetic, with the 10 px kept free at the right. For example, left 100, width 80 and
// text 30 give amount 40: right-aligned x = 140 - margen, and centred x = 100 + 20 - margen = 120
// - margen.
int xAlineada(int left, int width, int textWidth, bool centrado, int margen) {
    const int amount = width - textWidth - 10;
    return left + (centrado ? amount / 2 : amount) - margen;
}

// The whole rect is painted black and the inner rect is painted over it, so the uncovered pixels
// form the grid lines. save and restore bracket both return paths, so the next cell starts from
// the painter's state before this one.
void DibujarCelda(const StringGrid& grid, const DibujoGrid& estilo, QPainter& painter, int col,
                  int row, const QRect& rect, const EstadoCelda& estado) {
    painter.save();
    painter.fillRect(rect, Qt::black);
    // One black pixel right and below (and left of the first column) separates cells.
    QRect r = rect.adjusted(col == 0 ? 1 : 0, 0, -1, -1);
    const QString text = grid.Cells(col, row);
    QFont font = grid.font();
    painter.setPen(Qt::black);
    // The fixed title row starts one pixel lower and is drawn bold and word-wrapped on a grey
    // fill, aligned by estilo.tituloCentrado.
    if (estado.fija) {
        r.setTop(r.top() + 1);
        // Where Tahoma is missing, a face as narrow, so the heading fits the row
        // height its column width gives it.
        font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
        font.setBold(true);
        painter.setFont(font);
        painter.fillRect(r, colorFromWindows(15790320));
        const Qt::Alignment align = estilo.tituloCentrado ? Qt::AlignHCenter : Qt::AlignLeft;
        painter.drawText(r, static_cast<int>(align | Qt::AlignTop | Qt::TextWordWrap), text);
        painter.restore();
        return;
    }
    font.setFamily(estilo.fuente);
    font.setBold(estado.seleccionada);
    painter.setFont(font);
    painter.fillRect(r, estado.seleccionada ? colorFromWindows(estilo.colorSeleccion)
                                            : QColor(Qt::white));
    // The scroll margins apply only while the vertical bar is visible, because it covers the right
    // edge of the last column.
    const bool scroll = grid.verticalScrollBar() && grid.verticalScrollBar()->isVisible();
    const bool derecha = estilo.derecha.contains(col);
    const bool centro = estilo.centro.contains(col);
    // Aligned text is drawn at a computed baseline (top + 2 + ascent), not inside a rect, so it
    // never wraps. The clip keeps long text within the cell, and a blank is put before it. Other
    // columns wrap from the top left.
    if (derecha || centro) {
        const int w = painter.fontMetrics().horizontalAdvance(text);
        const int margen =
            scroll ? (derecha ? estilo.margenScrollDerecha : estilo.margenScrollCentro) : 0;
        const int x = xAlineada(r.left(), r.width(), w, centro, margen);
        painter.setClipRect(r);
        painter.drawText(QPoint(x, r.top() + 2 + painter.fontMetrics().ascent()),
                         QStringLiteral(" ") + text);
    } else {
        painter.drawText(r, static_cast<int>(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                         text);
    }
    painter.restore();
}

// Each handler runs inside guarded, except double click on the five tables, which goes through
// aepDblClick and its own catch.
GridActions::GridActions(TFVDRKCoop* form) : QObject(form), form_(form) {
    setObjectName(QStringLiteral("GridActions"));
    for (const TablaGrid& t : kTablas) {
        auto* grid = form->Componente<StringGrid>(QString::fromLatin1(t.grid));
        const QString name = QString::fromLatin1(t.grid);
        QToolBar* bar =
            BarraFilas(grid, QString::fromLatin1(t.barra),
                       {name + QStringLiteral("_nuevo"), name + QStringLiteral("_eliminar"),
                        name + QStringLiteral("_editar")});
        // The actions come back in insertion order from BarraFilas: 0 add, 1 delete, 2 edit.
        QAction* nuevo = bar->actions().value(0);
        QAction* eliminar = bar->actions().value(1);
        QAction* editar = bar->actions().value(2);
        connect(nuevo, &QAction::triggered, this, [this, grid] { guarded([&] { Nuevo(grid); }); });
        connect(eliminar, &QAction::triggered, this,
                [this, grid] { guarded([&] { Eliminar(grid); }); });
        connect(editar, &QAction::triggered, this,
                [this, grid] { guarded([&] { Editar(grid); }); });
        // The event filter installed next sends Return and Enter to the same handler as double
        // click.
        grid->OnDblClick = [this, grid] { aepDblClick(grid); };
        grid->installEventFilter(this);
        // The style is computed once per grid and captured by value, so painting never rereads the
        // form description.
        const DibujoGrid estilo = estiloDe(name);
        grid->OnDrawCell = [grid, estilo](QPainter& p, int c, int r, const QRect& rect,
                                          const EstadoCelda& e) {
            DibujarCelda(*grid, estilo, p, c, r, rect, e);
            return true;
        };
    }

    // GridCapital has no BarraFilas. Its actions are parented to the form, and only buttons that
    // Componente finds are wired and get mnemonic handling.
    auto* capital = form->Componente<StringGrid>(QStringLiteral("GridCapital"));
    const struct {
        const char* boton;
        const char* accion;
        const char* texto;
        void (GridActions::*metodo)();
    } botones[] = {
        {"btnCapitalAfegir", "CapitalAfegir", "&Afegir", &GridActions::CapitalAfegirExecute},
        {"btnCapitalEliminar", "CapitalEliminar", "&Eliminar",
         &GridActions::CapitalEliminarExecute},
        {"btnCapitalEditar", "CapitalEditar", "E&ditar", &GridActions::CapitalEditarExecute},
    };
    QList<QAbstractButton*> botonesCapital;
    for (const auto& b : botones) {
        auto* action = new QAction(QString::fromLatin1(b.texto), form);
        action->setObjectName(QString::fromLatin1(b.accion));
        // The method pointer is copied because b refers into the local array, which ends with the
        // constructor, while the lambda lives on.
        const auto metodo = b.metodo;
        connect(action, &QAction::triggered, this,
                [this, metodo] { guarded([&] { (this->*metodo)(); }); });
        if (auto* button = form->Componente<QPushButton>(QString::fromLatin1(b.boton))) {
            button->setText(action->text());
            connect(button, &QPushButton::clicked, action, &QAction::trigger);
            botonesCapital << button;
        }
    }
    LetrasDeTabla(this, capital, botonesCapital);
    // Unlike the five tables, GridCapital gets no Enter filter, and a double click always asks for
    // edit; CapitalEditarExecute returns early on an empty row.
    capital->OnDblClick = [this] { guarded([this] { CapitalEditarExecute(); }); };
    const DibujoGrid estiloCapital = estiloDe(QStringLiteral("GridCapital"));
    capital->OnDrawCell = [capital, estiloCapital](QPainter& p, int c, int r, const QRect& rect,
                                                   const EstadoCelda& e) {
        DibujarCelda(*capital, estiloCapital, p, c, r, rect, e);
        return true;
    };

    // The chain of totals: each table's total feeds the budget, whose sum is the
    // project cost of the application page.
    const auto edit = [form](const char* name) {
        return form->Componente<TPBEditEx>(QString::fromLatin1(name));
    };
    // Each edit holds a single OnChange, so assigning it here replaces any earlier handler on the
    // source.
    const auto copiar = [edit](const char* from, const char* to) {
        TPBEditEx* source = edit(from);
        TPBEditEx* target = edit(to);
        source->OnChange = [source, target] { target->setText(source->text()); };
    };
    copiar("Imp2", "t_pp");
    copiar("Imp3", "t_cs");
    copiar("Imp_ae", "t_ae");
    copiar("total_costsubv", "solinvpre");
    // Thousands separators are removed before each text is parsed to cents, and the sum is kept in
    // 64 bits. For example, 123450 and 10000 cents give 133450 in total_costsubv, which copiar
    // then passes to solinvpre.
    const auto sumar = [edit] {
        std::int64_t total = 0;
        for (const char* name : {"t_pp", "t_cs", "t_ae"}) {
            total += TextoACentimos(QuitarMiles(edit(name)->text().toStdString()));
        }
        edit("total_costsubv")->setText(QString::fromStdString(CentimosATexto(total)));
    };
    for (const char* name : {"t_pp", "t_cs", "t_ae"}) {
        edit(name)->OnChange = sumar;
    }
}

// This filter is installed only on the kTablas grids, which makes the cast to StringGrid valid.
// Return and keypad Enter are consumed, so the grid itself does not react to them.
bool GridActions::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            aepDblClick(static_cast<StringGrid*>(watched));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// An empty first cell of data row 1 marks the table as empty and selects add; otherwise edit is
// selected. The action is found among the form's descendants by name, and no match does nothing.
void GridActions::aepDblClick(StringGrid* grid) {
    try {
        const QString name =
            grid->objectName() +
            (grid->Cells(0, 1).isEmpty() ? QStringLiteral("_nuevo") : QStringLiteral("_editar"));
        if (auto* action = form_->findChild<QAction*>(name)) {
            action->trigger();
        }
    } catch (...) {
        // Opening a row dialog by mouse or key never reports anything.
        praxa::logSwallowed("GridActions::aepDblClick");
    }
}

// The dialog class is chosen by grid name, and any name not listed falls to TFGridQuirel. modo is
// 0 from Nuevo and 1 from Editar. The total is recomputed after the dialog is destroyed, whether
// or not it was accepted.
void GridActions::abrirDialogo(StringGrid* grid, int modo) {
    const QString name = grid->objectName();
    std::unique_ptr<DialogoFilaGrid> dialogo;
    if (name == QLatin1String("dpc")) {
        dialogo = std::make_unique<TFGridPersonalPropi>(form_);
    } else if (name == QLatin1String("dcd2")) {
        auto d = std::make_unique<TFGridColaboracion>(form_);
        d->Formulario = form_;
        dialogo = std::move(d);
    } else if (name == QLatin1String("dae")) {
        auto d = std::make_unique<TFGridDifAud>(form_);
        d->Formulario = form_;
        dialogo = std::move(d);
    } else if (name == QLatin1String("as2")) {
        dialogo = std::make_unique<TFGridAssistent>(form_);
    } else {
        auto d = std::make_unique<TFGridQuirel>(form_);
        d->Formulario = form_;
        dialogo = std::move(d);
    }
    dialogo->AsignarGrid(grid);
    dialogo->AsignarModo(modo);
    if (const TablaGrid* t = tabla(grid); t && t->caption) {
        dialogo->setWindowTitle(QString::fromUtf8(t->caption));
    }
    praxa::ui().execDialog(*dialogo);
    dialogo.reset();
    Total(grid);
}

// Does nothing for grids outside kTablas and for as2.
void GridActions::Total(StringGrid* grid) {
    const TablaGrid* t = tabla(grid);
    if (t && t->total) {
        PonerTotal(form_, t->total, grid, t->columnaTotal);
    }
}

void GridActions::Nuevo(StringGrid* grid) {
    abrirDialogo(grid, 0);
}

void GridActions::Editar(StringGrid* grid) {
    // Editing needs at least a first data row; otherwise nothing happens.
    if (grid->Cells(0, 1).isEmpty()) {
        return;
    }
    abrirDialogo(grid, 1);
}

void GridActions::Eliminar(StringGrid* grid) {
    // Row 0 is the title row, so no data row is selected.
    if (grid->Row() <= 0) {
        return;
    }
    const bool as2 = grid->objectName() == QLatin1String("as2");
    // For as2, column 1, normally at width 0, is widened to 682 only for the duration of
    // EliminarFila.
    if (as2) {
        grid->Datos().setColWidths(1, 682);
    }
    EliminarFila(grid, grid->Row());
    if (as2) {
        grid->Datos().setColWidths(1, 0);
    }
    Total(grid);
    // Only dp gets NumerarFilas after a deletion.
    if (grid->objectName() == QLatin1String("dp")) {
        NumerarFilas(grid);
    }
}

void GridActions::CapitalAfegirExecute() {
    auto* grid = form_->Componente<StringGrid>(QStringLiteral("GridCapital"));
    // A new row is added only when a filled data row exists; an empty row 1 is reused. For
    // example, RowCount 3 with row 1 filled grows to 4, and cancelling shrinks it back to 3.
    if (grid->RowCount() > 1 && !grid->Cells(1, 1).isEmpty()) {
        anadirFilaVacia(grid);
    }
    grid->setRow(grid->RowCount() - 1);
    bool aceptado = false;
    {
        TFCapital dialogo(form_);
        dialogo.Grid = grid;
        aceptado = dialogo.Anadir();
    }
    // The dialog leaves an empty row ready for the next shareholder.
    if (!aceptado && grid->RowCount() > 2) {
        grid->setRowCount(grid->RowCount() - 1);
    }
}

void GridActions::CapitalEliminarExecute() {
    auto* grid = form_->Componente<StringGrid>(QStringLiteral("GridCapital"));
    if (grid->Row() <= 0) {
        return;
    }
    // With several data rows the selected one is deleted. A lone data row is cleared instead, so
    // the grid always keeps one row beneath the title.
    if (grid->RowCount() > 2) {
        grid->Datos().DeleteRow(grid->Row());
    } else if (grid->RowCount() == 2 && !grid->Cells(1, 1).isEmpty()) {
        grid->Datos().ClearRow(1);
    }
}

void GridActions::CapitalEditarExecute() {
    auto* grid = form_->Componente<StringGrid>(QStringLiteral("GridCapital"));
    // Editing needs a selected data row whose column 1 holds text.
    if (grid->Row() <= 0 || grid->Cells(1, grid->Row()).isEmpty()) {
        return;
    }
    TFCapital dialogo(form_);
    dialogo.Grid = grid;
    dialogo.Modificar();
}

} // namespace praxa
