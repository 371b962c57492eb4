/*
 * Builds the widgets of a form from a list of component descriptions in one pass, then resolves
 * the names they refer to in a second pass. Containers are recorded by name, so each later
 * component finds its parent. Non-visual objects are parented to the form. Each scroll box gets a
 * Pagina that lays out its controls in description order. The second pass links master fields,
 * groups and picker buttons, moves each picker beside its field, then finishes the bottom button
 * rows, stretches and tab order.
 */
#include "FormBuilder.h"

#include "CheckBoxEx.h"
#include "CodPuntos.h"
#include "ComboBoxEx.h"
#include "GrupoEx.h"
#include "Indicators.h"
#include "MemoEx.h"
#include "PBEditEx.h"
#include "StringGrid.h"
#include "UFuncion.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <map>
#include <stdexcept>

namespace {

using T = TipoComponente;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// The inside of one scroll area: field rows, group boxes, grids and, at the
// bottom, the buttons that belong to no field.
struct Pagina {
    // The widget inside the scroll area; labels, group frames and the indicator table are parented
    // to it.
    QWidget* contenido = nullptr;
    QVBoxLayout* vertical = nullptr;
    QFormLayout* filas = nullptr; // the current block of field rows
    QHBoxLayout* botones = nullptr;
    QGridLayout* indicadores = nullptr;
    // One check-box grid per group name, made when the first check box of that group is placed.
    std::map<std::string, QGridLayout*> grupos;
    // Every control placed in this scroll box, hidden ones included, in description order; chained
    // into the tab order at the end.
    std::vector<QWidget*> ordenTab;
    std::vector<QWidget*> botonesSueltos; // placed at the bottom unless a field takes them

    // Returns the open block of rows, or starts a new one at the bottom of the page when the last
    // block was closed. This way rows after a group box, grid or table appear below it and do not
    // join the earlier block.
    QFormLayout* bloqueFilas() {
        if (!filas) {
            filas = new QFormLayout;
            filas->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
            filas->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
            vertical->addLayout(filas);
        }
        return filas;
    }
    // Called before anything that is not a labelled row is added, so the next labelled row opens a
    // fresh block in vertical order.
    void cerrarFilas() { filas = nullptr; }
};

// Shows nombreCampo, or the component name when that is empty, and always shows the name as the
// tooltip. The fixed width gives every row of a block the same label column.
QLabel* etiqueta(const DescripcionComponente& d, QWidget* parent) {
    auto* label = new QLabel(q(d.nombreCampo.empty() ? d.nombre : d.nombreCampo), parent);
    label->setWordWrap(true);
    label->setFixedWidth(320);
    label->setToolTip(q(d.nombre));
    return label;
}

// Width of maxLength '0' digits, capped at 60 characters and taken as 20 when unlimited, plus 14
// pixels; e.g. a 7-pixel zero and maxLength 10 give 7*10+14 = 84.
int anchoCampo(const QWidget* w, int maxLength) {
    const int chars = maxLength <= 0 ? 20 : std::min(maxLength, 60);
    return w->fontMetrics().horizontalAdvance(QLatin1Char('0')) * chars + 14;
}

// Applies the properties that edits, memos and lists share through CampoEx; the colour comes from
// colorDeDiseno.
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
    if (d.derecha) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    m->setFixedSize(560, 90);
    return m;
}

TComboBoxExt* crearLista(const DescripcionComponente& d, QWidget* parent) {
    auto* c = new TComboBoxExt(parent);
    ponerPropiedadesCampo(*c, d);
    for (const std::string& item : d.items) {
        c->addItem(q(item));
    }
    // addItem makes the first item current, so this resets the list to no selection.
    c->setItemIndex(-1);
    return c;
}

praxa::StringGrid* crearGrid(const DescripcionComponente& d, QWidget* parent) {
    auto* g = new praxa::StringGrid(parent);
    g->Datos().Nombre = q(d.nombre);
    g->setColCount(d.columnas);
    // Row 0 holds the headings and row 1 is the single starting data row.
    g->setRowCount(2);
    ponerEncabezados(g, d);
    // Summed after ponerEncabezados because that call sets the column widths. E.g. three 100-pixel
    // columns give 304, so the minimum width is 304 and the maximum is 324; the minimum is capped
    // at 900 and the maximum is never below 200.
    int width = 4;
    for (int c = 0; c < d.columnas; ++c) {
        width += g->Datos().ColWidths(c);
    }
    g->setMinimumSize(std::min(width, 900), 140);
    g->setMaximumWidth(std::max(width + 20, 200));
    return g;
}

// The indicator table: a row of years, then per indicator its yearly values and,
// below them, their running values.
void colocarIndicador(Pagina& p, const DescripcionComponente& d, QWidget* w) {
    // The table is made by the first indicator of the page. Row 0 holds one year label per column
    // from column 1 onwards, and column 0 holds the row labels. Open field rows are closed so that
    // later rows go below the table.
    if (!p.indicadores) {
        p.cerrarFilas();
        p.indicadores = new QGridLayout;
        p.indicadores->setHorizontalSpacing(4);
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            auto* year = new QLabel(QString::number(anyo), p.contenido);
            year->setAlignment(Qt::AlignCenter);
            p.indicadores->addWidget(year, 0, anyo - kPrimerAnyIndicador + 1);
        }
        p.vertical->addLayout(p.indicadores);
    }
    // A name is "ind" or "acumind", then the indicator number, then four characters of year. The
    // number is whatever lies between the prefix and those last four characters.
    const bool acumulado = d.nombre.rfind("acumind", 0) == 0;
    const std::string resto = d.nombre.substr(acumulado ? 7 : 3);
    const int numero = std::stoi(resto.substr(0, resto.size() - 4));
    const int anyo = std::stoi(resto.substr(resto.size() - 4));
    // Each indicator takes two rows: number 1 uses rows 1 (yearly) and 2 (running), number 2 uses
    // rows 3 and 4, and so on.
    const int fila = 1 + (numero - 1) * 2 + (acumulado ? 1 : 0);
    // Only the first year's control adds the row label, so each row gets exactly one. A yearly row
    // shows the number and the field name cut before ", dins"; a running row shows "acumulat".
    if (anyo == kPrimerAnyIndicador) {
        QString texto =
            acumulado ? QStringLiteral("acumulat")
                      : QString::number(numero) + ". " +
                            q(nombreCampoIndicador(numero)).section(QStringLiteral(", dins"), 0, 0);
        auto* label = new QLabel(texto, p.contenido);
        label->setWordWrap(true);
        label->setMaximumWidth(320);
        if (acumulado) {
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        p.indicadores->addWidget(label, fila, 0);
    }
    w->setFixedWidth(96);
    p.indicadores->addWidget(w, fila, anyo - kPrimerAnyIndicador + 1);
}

// The "acumind" prefix alone is enough. An "ind" name needs at least five more characters, all
// digits. Any other edit becomes an ordinary labelled row.
bool esIndicador(const DescripcionComponente& d) {
    return d.tipo == T::Edit &&
           (d.nombre.rfind("acumind", 0) == 0 ||
            (d.nombre.rfind("ind", 0) == 0 && d.nombre.size() > 7 &&
             d.nombre.find_first_not_of("0123456789", 3) == std::string::npos));
}

} // namespace

// The checks run in order, so a computed field that is also disabled stays white. The disabled
// colour applies only to a disabled field that names a master field.
int colorDeDiseno(const DescripcionComponente& d) {
    if (d.calculado || (d.tipo == T::Edit && d.nombre.rfind("codMELVA_S_", 0) == 0)) {
        return praxa::kColorWhite;
    }
    if (d.deshabilitado && !d.obligadoSi.empty()) {
        return praxa::kColorDisabled;
    }
    return praxa::kColorIdle;
}

// Every heading writes its text into row 0. The width is set only for a column that exists, so a
// heading one past the last column gets its text but its width is skipped.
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

FormularioConstruido construirFormulario(QWidget* form,
                                         const std::vector<DescripcionComponente>& descripcion) {
    FormularioConstruido out;
    out.componentes.reserve(descripcion.size());
    std::map<std::string, Pagina> paginas; // by scroll box name
    QHash<QString, QWidget*> contenedores;
    QHash<QWidget*, QHBoxLayout*> filas; // the row of each labelled field
    QSet<QObject*> junto;                // picker buttons placed beside their field
    // Only top-level page controls go into this layout; everything else sits inside them or stays
    // hidden.
    auto* formLayout = new QVBoxLayout(form);
    formLayout->setContentsMargins(0, 0, 0, 0);

    // Sets the object name that lookups use, marks computed components with property Tag = 10, and
    // records each component both in order and by name.
    auto registrar = [&](const DescripcionComponente& d, QObject* o) {
        o->setObjectName(q(d.nombre));
        if (d.calculado) {
            o->setProperty("Tag", 10);
        }
        out.componentes.push_back({&d, o});
        out.porNombre.insert(q(d.nombre), o);
    };
    // An empty padre means the form. Any other parent must be a container described earlier, so a
    // description has to list containers before their children.
    auto contenedor = [&](const DescripcionComponente& d) -> QWidget* {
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
            auto* tabs = new QTabWidget(parent);
            registrar(d, tabs);
            // A top-level page control gets the bold tab font and becomes AdvPageControl1. A
            // nested one fills its parent page through a new layout.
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
            continue;
        }
        case T::Page: {
            auto* tabs = qobject_cast<QTabWidget*>(parent);
            if (!tabs) {
                throw std::runtime_error("form description: page outside a page control " +
                                         d.nombre);
            }
            // Made without a parent; addTab reparents it into the tab widget.
            auto* page = new QWidget;
            registrar(d, page);
            const int index = tabs->addTab(page, q(d.texto));
            // A hidden page keeps its tab in the widget, but the tab is not shown.
            tabs->setTabVisible(index, !d.oculto);
            contenedores.insert(q(d.nombre), page);
            continue;
        }
        case T::ScrollBox: {
            auto* scroll = new QScrollArea(parent);
            registrar(d, scroll);
            scroll->setWidgetResizable(true);
            // The scroll area fills its page. Its inner widget is registered under the scroll box
            // name, so children find both it and the Pagina by that name.
            auto* layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(scroll);
            Pagina& p = paginas[d.nombre];
            p.contenido = new QWidget;
            p.vertical = new QVBoxLayout(p.contenido);
            p.botones = new QHBoxLayout;
            scroll->setWidget(p.contenido);
            contenedores.insert(q(d.nombre), p.contenido);
            continue;
        }
        case T::Group: {
            // Groups, code blocks and functions are non-visual: they are parented to the form,
            // registered, and never laid out.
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

        // A visible control of a page, or a hidden one of the form itself.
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
            // A check box shows its component name as its text.
            static_cast<TCheckBoxEx*>(w)->setText(q(d.nombre));
            break;
        case T::Grid:
            w = crearGrid(d, parent);
            break;
        case T::Button:
            w = new QPushButton(q(d.texto.empty() ? d.nombre : d.texto), parent);
            break;
        case T::SpeedButton:
            w = new QToolButton(parent);
            static_cast<QToolButton*>(w)->setText(q(d.nombre));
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
        // Controls of the form itself are created hidden and go into no layout.
        if (d.padre.empty()) {
            w->setVisible(false);
            continue;
        }
        // A visible control's parent must be a scroll box; naming a page or page control as parent
        // throws here.
        auto pit = paginas.find(d.padre);
        if (pit == paginas.end()) {
            throw std::runtime_error("form description: control outside a scroll box " + d.nombre);
        }
        Pagina& p = pit->second;
        // Hidden controls also join the tab order; that matters for the image and for any hidden
        // control shown later.
        p.ordenTab.push_back(w);
        if (d.oculto) {
            w->setVisible(false);
            // The code picture appears in its place when the form shows a code.
            if (d.tipo == T::Image) {
                p.cerrarFilas();
                p.vertical->addWidget(w, 0, Qt::AlignHCenter);
            }
            continue;
        }
        if (esIndicador(d)) {
            colocarIndicador(p, d, w);
        } else if (d.tipo == T::Check) {
            // A reference into the map, so the grid made below is kept for the later check boxes
            // of the same group.
            QGridLayout*& box = p.grupos[d.grupo];
            if (!box) {
                p.cerrarFilas();
                auto* frame = new QGroupBox(p.contenido);
                auto* v = new QVBoxLayout(frame);
                // The frame title is the group's Nombre when the group was described earlier, and
                // the raw group name otherwise.
                const QObject* group = out.buscar(q(d.grupo));
                auto* title = new QLabel(
                    group ? static_cast<const TGrupoEx*>(group)->Nombre : q(d.grupo), frame);
                title->setWordWrap(true);
                v->addWidget(title);
                box = new QGridLayout;
                // Column 5 absorbs the spare width, keeping the five check-box columns packed at
                // the left.
                box->setColumnStretch(5, 1);
                v->addLayout(box);
                p.vertical->addWidget(frame);
            }
            // Fills five columns left to right: the seventh check box (n = 6) goes to row 1,
            // column 1.
            const int n = box->count();
            w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            box->addWidget(w, n / 5, n % 5);
        } else if (d.tipo == T::Grid) {
            p.cerrarFilas();
            auto* title = new QLabel(q(d.nombre), p.contenido);
            p.vertical->addWidget(title);
            p.vertical->addWidget(w);
        } else if (d.tipo == T::Button || d.tipo == T::SpeedButton) {
            // Held back until the second pass knows which buttons are pickers that sit beside a
            // field.
            p.botonesSueltos.push_back(w);
        } else if (d.tipo == T::Image) {
            p.cerrarFilas();
            p.vertical->addWidget(w);
        } else {
            // A labelled row; the picker buttons of the field join it below.
            auto* row = new QHBoxLayout;
            row->addWidget(w);
            row->addStretch();
            p.bloqueFilas()->addRow(etiqueta(d, p.contenido), row);
            // Records the row so that a picker button can later be inserted right after its field.
            filas.insert(w, row);
        }
    }

    // References, once every component exists.
    for (const ComponenteConstruido& c : out.componentes) {
        const DescripcionComponente& d = *c.descripcion;
        // Throws with the names of both the referring component and the missing one.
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
            // Only fields (CampoEx) and check boxes take a master; for other kinds the name is
            // resolved but not used.
            if (auto* campo = dynamic_cast<praxa::CampoEx*>(c.objeto)) {
                campo->setObligadoSi(master);
            } else if (auto* box = qobject_cast<TCheckBoxEx*>(c.objeto)) {
                box->setObligadoSi(master);
            }
        }
        if (!d.grupo.empty()) {
            // Groups are expected only on check boxes.
            auto* group = qobject_cast<TGrupoEx*>(resolver(d.grupo));
            qobject_cast<TCheckBoxEx*>(c.objeto)->setGrupo(group);
        }
        if (!d.compoFoco.empty()) {
            // A picker must link an edit to a button; any other pairing stops the build.
            auto* button = qobject_cast<QAbstractButton*>(resolver(d.compoFoco));
            auto* edit = qobject_cast<TPBEditEx*>(c.objeto);
            if (!button || !edit) {
                throw std::runtime_error("form description: bad picker of " + d.nombre);
            }
            edit->setCompoFoco(button);
            // The picker sits beside its field (the first field that names it).
            if (QHBoxLayout* row = filas.value(edit); row && !junto.contains(button)) {
                // Index 1 places the button after the field and before the row's stretch.
                row->insertWidget(1, button);
                junto.insert(button);
            }
        }
    }
    // Buttons not placed beside a field form the bottom row. The stretches then push the row left
    // and the page content up.
    for (auto& [name, p] : paginas) {
        for (QWidget* button : p.botonesSueltos) {
            if (!junto.contains(button)) {
                p.botones->addWidget(button);
            }
        }
        p.botones->addStretch();
        p.vertical->addLayout(p.botones);
        p.vertical->addStretch();
        // Links each control to the next, so Tab follows description order within the page.
        for (std::size_t i = 1; i < p.ordenTab.size(); ++i) {
            QWidget::setTabOrder(p.ordenTab[i - 1], p.ordenTab[i]);
        }
    }
    return out;
}
