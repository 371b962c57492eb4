/*
 * Builds a form's widgets from a flat list of component descriptions, then lays them out page by
 * page. construirFormulario first creates each widget under its named container; page controls,
 * pages and scroll-box contents are registered as they appear, so a parent must be described
 * before its children. A second pass resolves the names components give each other, once all of
 * them exist. A third pass runs a Maquetador on each scroll box's contents to place its controls
 * in titled sections and chain the tab order, hiding any control of that box left unplaced. The
 * tab bar, tab widget and scroll area subclasses make the keys and the wheel skip hidden pages and
 * mark a focused page.
 */
#include "form/window/FormBuilder.h"

#include "form/application/Indicators.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/CodPuntos.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/controls/UFuncion.h"
#include "form/grid/StringGrid.h"
#include "foundation/text/Errors.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace {

using T = TipoComponente;
using E = ElementoPagina::Tipo;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Width of the label column in field grids, also used for the indicator labels.
constexpr int kAnchoEtiqueta = 300;
constexpr int kAnchoPregunta = 760;   // the question column of the declarations
constexpr int kColumnasRespuesta = 3; // more boxes than this go on rows of their own

// A label that ticks its check box when clicked: the statement of a one-box
// declaration reads as the box's own text but wraps.
class EtiquetaCasilla : public QLabel {
public:
    // setBuddy lets the label's mnemonic move the focus to the box.
    EtiquetaCasilla(const QString& text, QAbstractButton* box, QWidget* parent)
        : QLabel(text, parent), box_(box) {
        setWordWrap(true);
        setBuddy(box);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        QLabel::mouseReleaseEvent(event);
        // Only a left-button release on an enabled box clicks it. click() toggles the box and
        // emits its signals, just as a click on the box itself would.
        if (event->button() == Qt::LeftButton && box_->isEnabled()) {
            box_->click();
        }
    }

private:
    QAbstractButton* box_;
};

// The page tabs: their keys and the wheel move only among the pages shown, so a
// hidden page (one never shown, or a declaration's while its box is not ticked)
// is never opened by them.
int paginaSiguiente(const QTabBar* bar, int paso, bool circular) {
    // Steps from the current tab by paso, skipping tabs that are hidden or disabled. At most n
    // steps are taken, so the loop ends even when no tab qualifies, and it returns -1 in that
    // case. Without circular, it also returns -1 on passing either end. Example: with 4 tabs,
    // current tab 3, paso 1 and circular on, i becomes 4 and wraps to 0. With no tabs, n is 0 and
    // the result is -1.
    const int n = bar->count();
    int i = bar->currentIndex();
    for (int vuelta = 0; vuelta < n; ++vuelta) {
        i += paso;
        if (i < 0 || i >= n) {
            if (!circular) {
                return -1;
            }
            // Since paso is always ±1 here, this maps -1 to n-1 and n to 0.
            i = (i + n) % n;
        }
        if (bar->isTabVisible(i) && bar->isTabEnabled(i)) {
            return i;
        }
    }
    return -1;
}

class BarraPaginas : public QTabBar {
public:
    explicit BarraPaginas(QWidget* parent) : QTabBar(parent) {
        // The arrows a narrow window shows beside the tabs are for the mouse: the
        // keys scroll the tabs already, and as stops they would stand between the
        // page tabs and the inner tabs.
        for (QToolButton* flecha : findChildren<QToolButton*>()) {
            flecha->setFocusPolicy(Qt::NoFocus);
        }
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool izquierda = event->key() == Qt::Key_Left;
        if (!izquierda && event->key() != Qt::Key_Right) {
            QTabBar::keyPressEvent(event);
            return;
        }
        // Left goes back and Right goes forward, swapped in a right-to-left layout. Example: Left
        // in a right-to-left layout gives true != true, which is false, so paso is 1.
        const int paso = izquierda != isRightToLeft() ? -1 : 1;
        ir(paginaSiguiente(this, paso, false));
    }
    void wheelEvent(QWheelEvent* event) override {
        // If the style does not allow the wheel to change tabs, the default handling applies
        // unchanged.
        if (!style()->styleHint(QStyle::SH_TabBar_AllowWheelScrolling, nullptr, this)) {
            QTabBar::wheelEvent(event);
            return;
        }
        const QPoint d = event->angleDelta();
        // Whichever axis moved more supplies the delta, so a horizontal scroll also turns pages.
        rueda_ += std::abs(d.y()) > std::abs(d.x()) ? d.y() : d.x();
        // One page a notch (a touch pad's small steps add up to one).
        while (std::abs(rueda_) >= QWheelEvent::DefaultDeltasPerStep) {
            // A positive delta (wheel up) moves one page back, and what is left carries over to
            // later events. Example: with rueda_ at 150 and 120 units a step, one page back leaves
            // 30.
            const int paso = rueda_ > 0 ? -1 : 1;
            rueda_ += paso * QWheelEvent::DefaultDeltasPerStep;
            ir(paginaSiguiente(this, paso, false));
        }
        event->accept();
    }

private:
    // An index of -1 from paginaSiguiente leaves the current page as it is.
    void ir(int index) {
        if (index >= 0) {
            setCurrentIndex(index);
        }
    }
    int rueda_ = 0;
};

class ControlPaginas : public QTabWidget {
public:
    explicit ControlPaginas(QWidget* parent) : QTabWidget(parent) {
        // The tab bar is replaced in the constructor, before any tab exists, so every page added
        // later lives on this bar.
        setTabBar(new BarraPaginas(this));
    }

protected:
    // Ctrl+Tab and Ctrl+Shift+Tab go round the pages shown.
    void keyPressEvent(QKeyEvent* event) override {
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        // Keys other than Tab, and Tab without Ctrl, keep QTabWidget's handling.
        if (!tab || !(event->modifiers() & Qt::ControlModifier)) {
            QTabWidget::keyPressEvent(event);
            return;
        }
        // Shift+Tab can arrive as Backtab or as Tab with Shift held, so both forms count as going
        // back.
        const bool atras =
            event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        const int index = paginaSiguiente(tabBar(), atras ? -1 : 1, true);
        if (index >= 0) {
            setCurrentIndex(index);
        }
        // The event is accepted even when no other page is shown, so the key does not reach parent
        // widgets.
        event->accept();
    }
};

// A page's scroll area is a stop of Tab (the arrow keys then scroll the page):
// while it has the focus, a band in the highlight colour runs round the page.
class AreaPagina : public QScrollArea {
public:
    explicit AreaPagina(QWidget* parent) : QScrollArea(parent) {
        // The margins leave a kBandaFoco-wide strip round the viewport, where the focus band is
        // painted.
        setViewportMargins(kBandaFoco, kBandaFoco, kBandaFoco, kBandaFoco);
    }

protected:
    bool event(QEvent* event) override {
        // The base paints first and the band goes on top. The band is the viewport grown by
        // kBandaFoco on every side, minus the viewport itself: a ring that the region splits into
        // rectangles.
        const bool hecho = QScrollArea::event(event);
        if (event->type() == QEvent::Paint && hasFocus()) {
            QPainter p(this);
            const QRect vista = viewport()->geometry();
            const QRegion banda =
                QRegion(vista.adjusted(-kBandaFoco, -kBandaFoco, kBandaFoco, kBandaFoco)) -
                QRegion(vista);
            for (const QRect& r : banda) {
                p.fillRect(r, palette().color(QPalette::Highlight));
            }
        }
        return hecho;
    }
    void focusInEvent(QFocusEvent* event) override {
        QScrollArea::focusInEvent(event);
        // Repaints so the band appears when focus arrives and disappears when it leaves.
        update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QScrollArea::focusOutEvent(event);
        update();
    }

private:
    static constexpr int kBandaFoco = 2;
};

// Width is the width of '0' times the character count, plus 14. The count is 20 when there is no
// positive maximum length, and otherwise the maximum capped at 60. Example: maxLength 10 with a
// 7-pixel '0' gives 70 + 14 = 84.
int anchoCampo(const QWidget* w, int maxLength) {
    const int chars = maxLength <= 0 ? 20 : std::min(maxLength, 60);
    return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 14;
}

// Common setup shared by the edit, memo and list creators: required flag, field name, focus
// colouring and design colour.
void ponerPropiedadesCampo(praxa::CampoEx& campo, const DescripcionComponente& d) {
    campo.setObligado(d.obligado);
    campo.setNombreCampo(q(d.nombreCampo));
    campo.setColorActivo(!d.sinColorFoco);
    campo.setColor(colorDeDiseno(d));
}

TPBEditEx* crearEdit(const DescripcionComponente& d, QWidget* parent) {
    auto* e = new TPBEditEx(parent);
    ponerPropiedadesCampo(*e, d);
    e->setMaxLength(d.maxLength);
    if (d.mayusculas) {
        e->setCaracteres(tcMayusculas);
    }
    // Right alignment wins when both derecha and centro are set.
    if (d.derecha) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (d.centro) {
        e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    e->setText(q(d.texto));
    e->setFixedWidth(anchoCampo(e, d.maxLength));
    return e;
}

TMemoEx* crearMemo(const DescripcionComponente& d, QWidget* parent) {
    auto* m = new TMemoEx(parent);
    ponerPropiedadesCampo(*m, d);
    m->setMaxLength(d.maxLength);
    m->setText(q(d.texto));
    // Tall enough for every line of a memo whose lines are counted.
    const int alto = d.lineas > 0 ? d.lineas * m->fontMetrics().lineSpacing() + 12 : 90;
    m->setFixedSize(560, std::max(90, alto));
    m->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return m;
}

TComboBoxExt* crearLista(const DescripcionComponente& d, QWidget* parent) {
    auto* c = new TComboBoxExt(parent);
    ponerPropiedadesCampo(*c, d);
    for (const std::string& item : d.items) {
        c->addItem(q(item));
    }
    // The list starts with no item chosen.
    c->setItemIndex(-1);
    return c;
}

praxa::StringGrid* crearGrid(const DescripcionComponente& d, QWidget* parent) {
    auto* g = new praxa::StringGrid(parent);
    g->Datos().Nombre = q(d.nombre);
    // Sized so that a line of a cell holds as many characters as the row-height
    // rule counts (7.2 pixels each): wrapped text is never cut.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    g->setFont(font);
    g->setColCount(d.columnas);
    // Two rows, with row 0 taking the headings that ponerEncabezados writes next.
    g->setRowCount(2);
    ponerEncabezados(g, d);
    // Every column and its separating line, the frame and a vertical scroll bar.
    int width = 2 * g->frameWidth() + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < d.columnas; ++c) {
        width += g->Datos().ColWidths(c) + 1;
    }
    // The minimum is the full width capped at 1240, and the maximum is at least 200. Example:
    // columns adding up to 1500 pixels give a minimum of 1240 and a maximum of 1500.
    g->setMinimumSize(std::min(width, 1240), 140);
    g->setMaximumWidth(std::max(width, 200));
    g->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return g;
}

// Lays the elements of one page out and keeps the order a person reads them in,
// which is also the tab order.
class Maquetador {
public:
    // The constructor installs vertical_ on contenido, so each page's contents gets exactly one
    // Maquetador.
    Maquetador(const FormularioConstruido& built, QWidget* contenido)
        : built_(built), contenido_(contenido), vertical_(new QVBoxLayout(contenido)) {}

    // Sections without a seccion pointer are laid out as header rows. Once everything is placed,
    // consecutive widgets in orden_ are chained pairwise, so the order of colocar calls becomes
    // the tab order.
    void pagina(const std::vector<SeccionPagina>& secciones) {
        for (const SeccionPagina& s : secciones) {
            if (!s.seccion) {
                cabecera(s);
            } else {
                seccion(s);
            }
        }
        // The final stretch keeps the content packed at the top of the page.
        vertical_->addStretch();
        for (std::size_t i = 1; i < orden_.size(); ++i) {
            QWidget::setTabOrder(orden_[i - 1], orden_[i]);
        }
    }
    const QSet<QWidget*>& colocados() const { return colocados_; }

private:
    // Finds the built widget with the description's name, and throws if none exists or the object
    // is not a widget.
    QWidget* w(const DescripcionComponente* d) const {
        auto* widget = qobject_cast<QWidget*>(built_.buscar(q(d->nombre)));
        if (!widget) {
            throw std::runtime_error("form description: no widget for " + d->nombre);
        }
        return widget;
    }
    // Each placed widget is recorded twice: in colocados_ for construirFormulario's hiding pass,
    // and in orden_ for the tab chain.
    QWidget* colocar(const DescripcionComponente* d) {
        QWidget* widget = w(d);
        colocados_.insert(widget);
        orden_.push_back(widget);
        return widget;
    }
    QLabel* etiqueta(const DescripcionComponente* d, QWidget* parent, QWidget* campo) {
        auto* label = new QLabel(q(d->etiqueta), parent);
        label->setWordWrap(true);
        label->setBuddy(campo);
        return label;
    }

    // The code of the application (and its picture), and the page's help buttons.
    void cabecera(const SeccionPagina& s) {
        auto* row = new QHBoxLayout;
        for (const ElementoPagina& e : s.elementos) {
            if (e.tipo == E::Imagen) {
                row->addWidget(colocar(e.componente));
            } else if (e.tipo == E::Campo) {
                QWidget* campo = colocar(e.componente);
                QLabel* label = etiqueta(e.componente, contenido_, campo);
                // In the header the label stays on one line beside its field.
                label->setWordWrap(false);
                row->addWidget(label);
                row->addWidget(campo);
            }
        }
        row->addStretch();
        for (const DescripcionComponente* a : s.ayudas) {
            row->addWidget(colocar(a));
        }
        vertical_->addLayout(row);
    }

    // A bold title over a rule, the help buttons at its right, then the elements.
    // Everything stays a child of the page itself: the stored order of the
    // components is their order among the page's children, and the grid actions
    // put their tool bars right below the grid in the page's layout.
    void seccion(const SeccionPagina& s) {
        vertical_->addSpacing(10);
        auto* head = new QHBoxLayout;
        auto* title = new QLabel(q(s.seccion->titulo), contenido_);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        head->addWidget(title, 1);
        for (const DescripcionComponente* a : s.ayudas) {
            head->addWidget(colocar(a), 0, Qt::AlignBottom);
        }
        vertical_->addLayout(head);
        auto* rule = new QFrame(contenido_);
        rule->setFrameShape(QFrame::HLine);
        rule->setFrameShadow(QFrame::Sunken);
        vertical_->addWidget(rule);
        // Resetting both grids makes every section start its own field and declaration grids.
        campos_ = nullptr;
        declaraciones_ = nullptr;
        for (const ElementoPagina& e : s.elementos) {
            elemento(e);
        }
    }

    void elemento(const ElementoPagina& e) {
        // Consecutive Campo elements share one grid, and so do consecutive Declaracion elements.
        // Any other kind of element ends the run, so a later field starts a new grid below it.
        if (e.tipo != E::Campo) {
            campos_ = nullptr;
        }
        if (e.tipo != E::Declaracion) {
            declaraciones_ = nullptr;
        }
        switch (e.tipo) {
        case E::Campo:
            campo(e);
            break;
        case E::Declaracion:
            declaracion(e);
            break;
        case E::Tabla:
        case E::Imagen:
            // Tables and images sit left-aligned at their own width.
            vertical_->addWidget(colocar(e.componente), 0, Qt::AlignLeft);
            break;
        case E::Indicadores:
            indicadores();
            break;
        case E::Botones: {
            auto* row = new QHBoxLayout;
            for (const DescripcionComponente* b : e.componentes) {
                row->addWidget(colocar(b));
            }
            row->addStretch();
            vertical_->addLayout(row);
            break;
        }
        }
    }

    void campo(const ElementoPagina& e) {
        // The first field of a run creates the grid: a fixed label column plus a field column that
        // takes the spare width.
        if (!campos_) {
            campos_ = new QGridLayout;
            campos_->setColumnMinimumWidth(0, kAnchoEtiqueta);
            campos_->setColumnStretch(1, 1);
            vertical_->addLayout(campos_);
        }
        QWidget* campo = colocar(e.componente);
        QLabel* label = etiqueta(e.componente, contenido_, campo);
        label->setFixedWidth(kAnchoEtiqueta);
        auto* row = new QHBoxLayout;
        row->addWidget(campo);
        if (e.selector) {
            // A picker reads as the field's drop-down button.
            QWidget* picker = colocar(e.selector);
            // The picker is as wide as its text plus 16 pixels, and never narrower than 28.
            picker->setFixedWidth(std::max(28, picker->fontMetrics().horizontalAdvance(
                                                   qobject_cast<QAbstractButton*>(picker)->text()) +
                                                   16));
            row->addWidget(picker);
        }
        row->addStretch();
        // Each field is added on the next free row of the current grid.
        const int r = campos_->rowCount();
        const bool memo = e.componente->tipo == T::Memo;
        // A memo's label is top-aligned, since the memo is taller than one line.
        campos_->addWidget(label, r, 0, memo ? Qt::AlignTop : Qt::AlignVCenter);
        campos_->addLayout(row, r, 1);
    }

    // The question, then its answer boxes on the same row; a one-box declaration is
    // its statement and its box. Long lists of boxes go on rows of their own.
    void declaracion(const ElementoPagina& e) {
        // Three layouts are possible: a single box next to its statement, up to kColumnasRespuesta
        // boxes on the question's row, or a wrapping list of boxes below the question.
        if (!declaraciones_) {
            // The answers stay close to their question, however wide the window.
            declaraciones_ = new QGridLayout;
            declaraciones_->setColumnMinimumWidth(0, kAnchoPregunta);
            // The stretch in the column after the last answer column takes the spare width,
            // keeping the answers beside their question.
            declaraciones_->setColumnStretch(kColumnasRespuesta + 1, 1);
            declaraciones_->setHorizontalSpacing(18);
            vertical_->addLayout(declaraciones_);
        }
        const int r = declaraciones_->rowCount();
        const auto& boxes = e.componentes;
        if (boxes.size() == 1) {
            auto* box = qobject_cast<QAbstractButton*>(colocar(boxes.front()));
            // The box's own text is cleared; its label becomes the accessible name and the
            // wrapping statement beside it.
            box->setText(QString());
            box->setAccessibleName(q(boxes.front()->etiqueta));
            box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            auto* statement = new EtiquetaCasilla(box->accessibleName(), box, contenido_);
            statement->setMaximumWidth(kAnchoPregunta);
            declaraciones_->addWidget(statement, r, 0);
            declaraciones_->addWidget(box, r, 1, Qt::AlignLeft);
            return;
        }
        auto* question = new QLabel(q(e.componente->etiqueta), contenido_);
        question->setWordWrap(true);
        // Example: two boxes go into columns 1 and 2 of the question's row.
        if (boxes.size() <= static_cast<std::size_t>(kColumnasRespuesta)) {
            question->setMaximumWidth(kAnchoPregunta);
            declaraciones_->addWidget(question, r, 0);
            for (std::size_t i = 0; i < boxes.size(); ++i) {
                auto* box = qobject_cast<QAbstractButton*>(colocar(boxes[i]));
                box->setText(q(boxes[i]->etiqueta));
                box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                declaraciones_->addWidget(box, r, static_cast<int>(i) + 1, Qt::AlignLeft);
            }
            return;
        }
        question->setWordWrap(false);
        // A column span of -1 stretches the question to the grid's right edge.
        declaraciones_->addWidget(question, r, 0, 1, -1);
        auto* list = new QGridLayout;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            auto* box = qobject_cast<QAbstractButton*>(colocar(boxes[i]));
            box->setText(q(boxes[i]->etiqueta));
            // Five boxes to a row: box 7 (counting from 0) lands in row 1, column 2.
            list->addWidget(box, static_cast<int>(i / 5), static_cast<int>(i % 5));
        }
        list->setColumnStretch(5, 1);
        // The list takes the row below the question, again across every column.
        declaraciones_->addLayout(list, r + 1, 0, 1, -1);
    }

    // A row of years, then per indicator its yearly values and, below them, their
    // running values.
    void indicadores() {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(4);
        // The year headings fill row 0 from column 1 onward; column 0 holds the labels.
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            auto* year = new QLabel(QString::number(anyo), contenido_);
            year->setAlignment(Qt::AlignCenter);
            grid->addWidget(year, 0, anyo - kPrimerAnyIndicador + 1);
        }
        for (int n = 1; n <= kNumIndicadores; ++n) {
            auto* label =
                new QLabel(QString::number(n) + QStringLiteral(". ") +
                               q(nombreCampoIndicador(n)).section(QStringLiteral(", dins"), 0, 0),
                           contenido_);
            label->setWordWrap(true);
            label->setFixedWidth(kAnchoEtiqueta);
            auto* acumulado = new QLabel(QStringLiteral("Acumulat"), contenido_);
            acumulado->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Each indicator takes two rows: yearly values, then running values. Indicator 1 uses
            // rows 1 and 2; indicator 3 uses rows 5 and 6.
            const int fila = 1 + (n - 1) * 2;
            grid->addWidget(label, fila, 0);
            grid->addWidget(acumulado, fila + 1, 0);
            for (int acum = 0; acum < 2; ++acum) {
                for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
                    // colocar reads only the name of this local description and keeps no pointer
                    // to it, so a temporary is enough.
                    DescripcionComponente d;
                    d.nombre = acum ? nombreAcumuladoIndicador(n, anyo) : nombreIndicador(n, anyo);
                    QWidget* edit = colocar(&d);
                    edit->setFixedWidth(96);
                    grid->addWidget(edit, fila + acum, anyo - kPrimerAnyIndicador + 1);
                }
            }
        }
        // The stretch after the last year column keeps the value boxes packed to the left.
        grid->setColumnStretch(kUltimoAnyIndicador - kPrimerAnyIndicador + 2, 1);
        vertical_->addLayout(grid);
    }

    // Held by reference, so the FormularioConstruido must outlive the Maquetador.
    const FormularioConstruido& built_;
    QWidget* contenido_;
    QVBoxLayout* vertical_;
    QGridLayout* campos_ = nullptr;
    QGridLayout* declaraciones_ = nullptr;
    std::vector<QWidget*> orden_;
    QSet<QWidget*> colocados_;
};

} // namespace

// Computed components, and edits whose name starts with codMELVA_S_ (rfind at position 0 tests for
// a prefix), are white. A disabled component that has an obligadoSi master gets the disabled
// colour; every other component is idle.
int colorDeDiseno(const DescripcionComponente& d) {
    if (d.calculado || (d.tipo == T::Edit && d.nombre.rfind("codMELVA_S_", 0) == 0)) {
        return praxa::kColorWhite;
    }
    if (d.deshabilitado && !d.obligadoSi.empty()) {
        return praxa::kColorDisabled;
    }
    return praxa::kColorIdle;
}

// Writes each heading into row 0. A column's width is set only when that column exists in the
// grid.
void ponerEncabezados(praxa::StringGrid* grid, const DescripcionComponente& d) {
    auto& data = grid->Datos();
    for (std::size_t c = 0; c < d.encabezados.size(); ++c) {
        const int col = static_cast<int>(c);
        data.setCells(col, 0, q(d.encabezados[c].first));
        if (col < data.ColCount()) {
            data.setColWidths(col, d.encabezados[c].second);
        }
    }
}

// out.componentes stores pointers into descripcion, so descripcion must outlive the result.
// Containers are found by names already registered, so a description that names a parent not yet
// built throws.
FormularioConstruido construirFormulario(QWidget* form,
                                         const std::vector<DescripcionComponente>& descripcion,
                                         const std::vector<DescripcionSeccion>& secciones) {
    FormularioConstruido out;
    out.componentes.reserve(descripcion.size());
    QHash<QString, QWidget*> contenedores;
    std::vector<std::pair<std::string, QWidget*>> paginas; // scroll box, its contents
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);

    auto registrar = [&](const DescripcionComponente& d, QObject* o) {
        o->setObjectName(q(d.nombre));
        if (d.calculado) {
            o->setProperty("Tag", 10);
        }
        out.componentes.push_back({&d, o});
        out.porNombre.insert(q(d.nombre), o);
    };
    auto contenedor = [&](const DescripcionComponente& d) -> QWidget* {
        // A component with no parent goes directly onto the form.
        if (d.padre.empty()) {
            return form;
        }
        QWidget* w = contenedores.value(q(d.padre));
        if (!w) {
            throw std::runtime_error("form description: unknown parent " + d.padre);
        }
        return w;
    };

    for (const DescripcionComponente& d : descripcion) {
        QWidget* parent = contenedor(d);
        switch (d.tipo) {
        case T::PageControl: {
            auto* tabs = new ControlPaginas(parent);
            registrar(d, tabs);
            // Only a top-level page control joins the form's layout, gets the bold tab font and
            // becomes AdvPageControl1. A nested page control fills its parent through a new
            // layout.
            if (d.padre.empty()) {
                QFont font(QStringLiteral("Tahoma"));
                font.setPixelSize(13);
                font.setBold(true);
                tabs->tabBar()->setFont(font);
                formLayout->addWidget(tabs);
                out.AdvPageControl1 = tabs;
            } else {
                auto* layout = new QVBoxLayout(parent);
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(tabs);
            }
            contenedores.insert(q(d.nombre), tabs);
            // Containers skip the control creation below.
            continue;
        }
        case T::Page: {
            auto* tabs = qobject_cast<QTabWidget*>(parent);
            if (!tabs) {
                throw std::runtime_error("form description: page outside a page control " +
                                         d.nombre);
            }
            // The page starts with no parent; addTab places it in the tab widget.
            auto* page = new QWidget;
            registrar(d, page);
            const int index = tabs->addTab(page, q(d.texto));
            // A hidden page's tab is hidden too, and the navigation above then skips it.
            tabs->setTabVisible(index, !d.oculto);
            contenedores.insert(q(d.nombre), page);
            continue;
        }
        case T::ScrollBox: {
            auto* scroll = new AreaPagina(parent);
            registrar(d, scroll);
            scroll->setWidgetResizable(true);
            // The scroll area alone fills its parent, through a new layout on that parent.
            auto* layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(scroll);
            auto* contenido = new QWidget;
            scroll->setWidget(contenido);
            contenedores.insert(q(d.nombre), contenido);
            // Recorded for the parent check below and for the layout pass.
            paginas.emplace_back(d.nombre, contenido);
            continue;
        }
        case T::Group: {
            // Groups, point-code blocks and functions are children of the form whatever their
            // padre is, and they are never laid out.
            auto* group = new TGrupoEx(form);
            registrar(d, group);
            group->Nombre = q(d.nombreCampo);
            group->Obligado = d.obligado;
            continue;
        }
        case T::CodPuntos: {
            auto* block = new TCodPuntos(form);
            registrar(d, block);
            block->Nombre = q(d.nombreCampo);
            block->ImagenPDF = q(d.texto);
            continue;
        }
        case T::Funcion:
            registrar(d, new TFuncion(form));
            continue;
        default:
            break;
        }

        // A control of a page (laid out below), or a hidden one of the form itself.
        QWidget* w = nullptr;
        switch (d.tipo) {
        case T::Edit:
            w = crearEdit(d, parent);
            break;
        case T::Memo:
            w = crearMemo(d, parent);
            break;
        case T::List:
            w = crearLista(d, parent);
            break;
        case T::Check:
            w = new TCheckBoxEx(parent);
            static_cast<TCheckBoxEx*>(w)->setText(q(d.etiqueta));
            break;
        case T::Grid:
            w = crearGrid(d, parent);
            break;
        case T::Button:
            w = new QPushButton(q(d.etiqueta), parent);
            break;
        case T::SpeedButton:
            w = new QToolButton(parent);
            break;
        case T::Image:
            w = new QLabel(parent);
            static_cast<QLabel*>(w)->setAlignment(Qt::AlignCenter);
            break;
        default:
            throw std::runtime_error("form description: unexpected kind of " + d.nombre);
        }
        registrar(d, w);
        w->setEnabled(!d.deshabilitado);
        // A top-level or hidden control is hidden. Any other control must have a scroll box's
        // contents as its direct parent; a control whose padre is a page, for example, throws.
        if (d.padre.empty() || d.oculto) {
            w->setVisible(false);
        } else if (std::none_of(paginas.begin(), paginas.end(),
                                [parent](const auto& p) { return p.second == parent; })) {
            throw std::runtime_error("form description: control outside a scroll box " + d.nombre);
        }
    }

    // References, once every component exists.
    for (const ComponenteConstruido& c : out.componentes) {
        const DescripcionComponente& d = *c.descripcion;
        auto resolver = [&](const std::string& nombre) -> QObject* {
            QObject* o = out.buscar(q(nombre));
            if (!o) {
                throw std::runtime_error("form description: " + d.nombre + " names unknown " +
                                         nombre);
            }
            return o;
        };
        if (!d.obligadoSi.empty()) {
            auto* master = qobject_cast<QWidget*>(resolver(d.obligadoSi));
            // dynamic_cast is used for CampoEx, and qobject_cast for check boxes. Other kinds with
            // an obligadoSi name have the name checked but otherwise ignored.
            if (auto* campo = dynamic_cast<praxa::CampoEx*>(c.objeto)) {
                campo->setObligadoSi(master);
            } else if (auto* box = qobject_cast<TCheckBoxEx*>(c.objeto)) {
                box->setObligadoSi(master);
            }
        }
        if (!d.grupo.empty()) {
            auto* group = qobject_cast<TGrupoEx*>(resolver(d.grupo));
            qobject_cast<TCheckBoxEx*>(c.objeto)->setGrupo(group);
        }
        if (!d.compoFoco.empty()) {
            auto* button = qobject_cast<QAbstractButton*>(resolver(d.compoFoco));
            auto* edit = qobject_cast<TPBEditEx*>(c.objeto);
            // Throws unless the picker is a button and its owner an edit.
            if (!button || !edit) {
                throw std::runtime_error("form description: bad picker of " + d.nombre);
            }
            edit->setCompoFoco(button);
        }
    }

    // Each page in its titled sections; a control without a place (a hidden field's
    // picker) is not shown.
    for (const auto& [scroll, contenido] : paginas) {
        Maquetador maquetador(out, contenido);
        // Lays out the sections that disposicionPagina gives for this scroll box's name.
        maquetador.pagina(disposicionPagina(descripcion, secciones, scroll));
        for (const ComponenteConstruido& c : out.componentes) {
            auto* widget = qobject_cast<QWidget*>(c.objeto);
            // Only controls of this scroll box are hidden; those of other boxes are left for their
            // own pass.
            if (widget && c.descripcion->padre == scroll &&
                !maquetador.colocados().contains(widget)) {
                widget->setVisible(false);
            }
        }
    }
    return out;
}

// Throws a PraxaError whose Catalan message names the control.
void FormularioConstruido::faltaComponente(const QString& nombre) {
    throw praxa::PraxaError("El formulari no té el control \"" + nombre.toStdString() +
                            "\" del tipus que s'hi busca.");
}
