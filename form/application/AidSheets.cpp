/*
 * Drives the two aid annex sheets of a TFVDRKCoop form: pages pagina5 and pagina6, with their
 * grids mem2_5 and mem2_6. The constructor wires the controls. The declaration check boxes go to
 * sol1Click and sol3Click, which both run conmutar with a Hoja naming one sheet's components. The
 * buttons, tool bar actions and double clicks go to Anadir, Eliminar and Editar, each run inside
 * guarded. Anadir, Eliminar and VaciarGrid call AjustarAltos, and all three row actions end in
 * Totales, so the sheet's total fields follow each change. Each method tells the two grids apart
 * by object name, so the same code serves both.
 */
#include "form/application/AidSheets.h"

#include "form/application/GridActions.h"
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/Uoperaciones_grids.h"
#include "form/rows/DialogoFila.h"
#include "form/rows/UFmem2_5.h"
#include "form/rows/UFmem2_6.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QTabWidget>
#include <QToolBar>

namespace praxa {

// Names one sheet's components for conmutar, so sol1Click and sol3Click differ only in the Hoja
// they pass.
struct AidSheets::Hoja {
    const char* si; // the yes-box
    // Object name of the tab page that conmutar shows or hides.
    const char* pagina;
    const char* marca; // page marker on the first page
    // Object name of the StringGrid that is emptied when the sheet is dropped.
    const char* grid;
    int ayuda; // help number of the yes-box
    // Text of the Yes/No box asked before the sheet is hidden; read with QString::fromUtf8 because
    // it holds non-ASCII letters.
    const char* pregunta;
};

namespace {

const char kPregunta5[] =
    "Ha modificat la declaració de les ajudes rebudes/sol·licitades per a les mateixes "
    "despeses, això pot afectar a les dades descrites al full adjunt, desitja continuar?";
const char kPregunta6[] =
    "Ha modificat la declaració de les ajudes rebudes/sol·licitades en concepte de mínimis, "
    "això pot afectar a les dades descrites al full adjunt, desitja continuar?";

// Any grid not named mem2_5 is handled as mem2_6.
bool esMem2_5(const StringGrid* grid) {
    return grid->objectName() == QLatin1String("mem2_5");
}

// The column whose cell decides whether a row holds data: 2 on mem2_5, 1 on mem2_6. Row 1 with an
// empty key cell is the placeholder row of an empty grid.
int columnaClave(const StringGrid* grid) {
    return esMem2_5(grid) ? 2 : 1;
}

} // namespace

AidSheets::AidSheets(TFVDRKCoop* form) : QObject(form), form_(form) {
    setObjectName(QStringLiteral("AidSheets"));
    // Either box of a pair calls the same handler with itself, so the handler knows which box was
    // clicked.
    for (const char* name : {"sol1", "sol2"}) {
        auto* box = form->Componente<TCheckBoxEx>(QString::fromLatin1(name));
        box->OnClick = [this, box] { sol1Click(box); };
    }
    for (const char* name : {"sol3", "sol4"}) {
        auto* box = form->Componente<TCheckBoxEx>(QString::fromLatin1(name));
        box->OnClick = [this, box] { sol3Click(box); };
    }

    auto* mem5 = form->Componente<StringGrid>(QStringLiteral("mem2_5"));
    auto* mem6 = form->Componente<StringGrid>(QStringLiteral("mem2_6"));
    using Op = void (AidSheets::*)(StringGrid*);
    // Indexed alike with textos, the SpeedButtonN and btnActionN buttons and the three tool bar
    // actions: index 0 adds, 1 deletes, 2 edits.
    const Op ops[] = {&AidSheets::Anadir, &AidSheets::Eliminar, &AidSheets::Editar};
    const char* const textos[] = {"&Afegir", "&Eliminar", "E&ditar"};
    // The row buttons of each page; pagina5 fires its hidden speed buttons from
    // the tool bar M_mateixes, pagina6 shows its buttons (M_minimis stays hidden).
    QList<QAbstractButton*> botones6;
    for (int i = 0; i < 3; ++i) {
        const Op op = ops[i];
        // Hidden, but its clicked signal still runs the operation on mem2_5, and the M_mateixes
        // actions below click it.
        auto* speed = form->Componente<QAbstractButton>(QStringLiteral("SpeedButton%1").arg(i + 1));
        speed->hide();
        connect(speed, &QAbstractButton::clicked, this,
                [this, op, mem5] { guarded([&] { (this->*op)(mem5); }); });
        // Visible button for mem2_6; the & in its text marks the shortcut letter.
        auto* button = form->Componente<QAbstractButton>(QStringLiteral("btnAction%1").arg(i + 1));
        button->setText(QString::fromLatin1(textos[i]));
        connect(button, &QAbstractButton::clicked, this,
                [this, op, mem6] { guarded([&] { (this->*op)(mem6); }); });
        botones6 << button;
    }
    LetrasDeTabla(this, mem6, botones6);
    const struct {
        StringGrid* grid;
        const char* barra;
        const char* acciones[3];
    } barras[] = {{mem5, "M_mateixes", {"nuevomateixes", "eliminarmateixes", "editarmateixes"}},
                  {mem6, "M_minimis", {"nuevominimis", "eliminarminimis", "editarminimis"}}};
    for (const auto& b : barras) {
        QToolBar* bar =
            BarraFilas(b.grid, QString::fromLatin1(b.barra),
                       {QString::fromLatin1(b.acciones[0]), QString::fromLatin1(b.acciones[1]),
                        QString::fromLatin1(b.acciones[2])});
        for (int i = 0; i < 3; ++i) {
            QAction* action = bar->actions().value(i);
            StringGrid* grid = b.grid;
            // For mem2_5 the action clicks the hidden speed button, so action and button share one
            // path to the operation; for mem2_6 the action calls the operation itself.
            if (grid == mem5) {
                auto* speed =
                    form->Componente<QAbstractButton>(QStringLiteral("SpeedButton%1").arg(i + 1));
                connect(action, &QAction::triggered, speed, &QAbstractButton::click);
            } else {
                const Op op = ops[i];
                connect(action, &QAction::triggered, this,
                        [this, op, grid] { guarded([&] { (this->*op)(grid); }); });
            }
        }
        // Only the M_mateixes bar is shown; mem2_6 is worked through its visible btnAction
        // buttons.
        bar->setVisible(b.grid == mem5);
    }

    // Column indexes per grid for centred and right-aligned cells; the two lists of one grid share
    // no column.
    DibujoGrid estilo5;
    estilo5.fuente = QStringLiteral("Arial");
    estilo5.colorSeleccion = kColorFoco;
    estilo5.centro = {3, 5};
    estilo5.derecha = {4, 6, 7, 8, 9};
    DibujoGrid estilo6;
    estilo6.fuente = QStringLiteral("Courier New");
    estilo6.tituloCentrado = false;
    estilo6.colorSeleccion = kColorFoco;
    estilo6.derecha = {3, 4, 5, 6};
    estilo6.centro = {7, 8};
    estilo6.margenScrollDerecha = 20;
    estilo6.margenScrollCentro = 5;
    for (const auto& [grid, estilo] : {std::pair{mem5, estilo5}, std::pair{mem6, estilo6}}) {
        StringGrid* g = grid;
        // Copies of the loop bindings, which name elements of a temporary initializer list; the
        // lambda captures these copies by value.
        const DibujoGrid e = estilo;
        g->OnDrawCell = [g, e](QPainter& p, int c, int r, const QRect& rect,
                               const EstadoCelda& state) {
            DibujarCelda(*g, e, p, c, r, rect, state);
            return true;
        };
        // A double click edits the selected row; Editar ignores the title row and an empty row.
        g->OnDblClick = [this, g] { guarded([&] { Editar(g); }); };
    }

    auto* ayuda5 = form->Componente<QAbstractButton>(QStringLiteral("BtnMateixes"));
    // Each help button opens its own help file through principal().
    connect(ayuda5, &QAbstractButton::clicked, this,
            [] { principal().MostrarAyuda(QStringLiteral("Ajuda28.rvf"), 410, 450); });
    auto* ayuda6 = form->Componente<QAbstractButton>(QStringLiteral("btnBtnMinimis"));
    connect(ayuda6, &QAbstractButton::clicked, this,
            [] { principal().MostrarAyuda(QStringLiteral("Ajuda29.rvf"), 400, 500); });
}

// True only when the page is one of AdvPageControl1's tabs and that tab is shown; indexOf gives -1
// for a widget that is no tab.
bool AidSheets::paginaVisible(const char* pagina) const {
    QTabWidget* tabs = form_->Componentes().AdvPageControl1;
    const int index = tabs->indexOf(form_->Componente<QWidget>(QString::fromLatin1(pagina)));
    return index >= 0 && tabs->isTabVisible(index);
}

void AidSheets::sol1Click(TCheckBoxEx* box) {
    conmutar({"sol2", "pagina5", "C_152", "mem2_5", 56, kPregunta5}, box);
}

void AidSheets::sol3Click(TCheckBoxEx* box) {
    conmutar({"sol4", "pagina6", "C_153", "mem2_6", 37, kPregunta6}, box);
}

// Shows or hides one sheet from the state of its yes-box, whichever box of the pair was clicked.
// Example: sol3Click runs after sol4 is unticked while pagina6 shows. The user is asked
// kPregunta6. Yes hides pagina6, clears C_153 and empties mem2_6. No ticks sol4 again, so the last
// block shows pagina6 and writes "1" into C_153.
void AidSheets::conmutar(const Hoja& hoja, TCheckBoxEx* box) {
    auto* si = form_->Componente<TCheckBoxEx>(QString::fromLatin1(hoja.si));
    const QString pagina = QString::fromLatin1(hoja.pagina);
    auto* marca = form_->Componente<TPBEditEx>(QString::fromLatin1(hoja.marca));
    // Read before the loop below unchecks the other members of the group, which can include the
    // yes-box.
    const bool eraSi = si->isChecked();
    // A checked box unchecks the rest of its group, leaving only itself checked there.
    if (box->isChecked() && box->Grupo()) {
        for (TCheckBoxEx* other : box->Grupo()->Miembros()) {
            if (other != box) {
                other->setChecked(false);
            }
        }
    }
    // Hiding is considered only when the yes-box is off and the page still shows; a page already
    // hidden asks nothing.
    if (!eraSi && paginaVisible(hoja.pagina)) {
        // While Abriendo is set, pagina6 is hidden without asking; pagina5 is asked about in any
        // case.
        if (pagina == QLatin1String("pagina6") && Abriendo) {
            form_->MostrarPagina(pagina, false);
        } else if (ui().messageBox(QString(), QString::fromUtf8(hoja.pregunta),
                                   MsgIcon::Information, MsgButtons::YesNo, MsgButton::None,
                                   form_) == MsgButton::Yes) {
            form_->MostrarPagina(pagina, false);
            marca->clear();
            auto* grid = form_->Componente<StringGrid>(QString::fromLatin1(hoja.grid));
            VaciarGrid(grid);
        } else {
            // Refusing ticks the yes-box back, so the block below keeps the page shown.
            si->setChecked(true);
        }
    }
    if (si->isChecked()) {
        // The yes-box's help (ajuda56.rvf for pagina5, ajuda37.rvf for pagina6) opens only when
        // the page is about to appear and Abriendo is not set; an ayuda of 0 skips it.
        if (hoja.ayuda != 0 && !paginaVisible(hoja.pagina) && !Abriendo) {
            principal().MostrarAyuda(QStringLiteral("ajuda%1.rvf").arg(hoja.ayuda), 200, 350);
        }
        form_->MostrarPagina(pagina, true);
        // The marker field holds "1" while the sheet shows and is cleared when the sheet is
        // dropped.
        marca->setText(QStringLiteral("1"));
    }
}

void AidSheets::VaciarGrid(StringGrid* grid) {
    form_->VaciarGrid(grid); // with the totals
    AjustarAltos(grid);
}

// Each pair hands PonerTotal a form field name and a grid column: mem2_5 uses columns 4 and 6 to 9
// (not 5), mem2_6 columns 3 to 6.
void AidSheets::Totales(StringGrid* grid) {
    if (esMem2_5(grid)) {
        for (const auto& [campo, columna] :
             {std::pair{"mem2_5_11_4", 4}, std::pair{"mem2_5_11_6", 6}, std::pair{"mem2_5_11_7", 7},
              std::pair{"mem2_5_11_8", 8}, std::pair{"mem2_5_11_9", 9}}) {
            PonerTotal(form_, campo, grid, columna);
        }
    } else {
        for (const auto& [campo, columna] :
             {std::pair{"mem2_6_11_2", 3}, std::pair{"mem2_6_11_3", 4}, std::pair{"mem2_6_11_4", 5},
              std::pair{"mem2_6_11_5", 6}}) {
            PonerTotal(form_, campo, grid, columna);
        }
    }
}

// An empty grid's placeholder row is reused; otherwise a cleared row is appended. Example: a title
// row plus one filled row gives RowCount 2, which becomes 3 with row 2 selected. A cancelled
// dialog takes RowCount back to 2. A cancelled add on the placeholder leaves that row, since
// RowCount is then 2.
void AidSheets::Anadir(StringGrid* grid) {
    if (!grid->Cells(columnaClave(grid), 1).isEmpty()) {
        grid->setRowCount(grid->RowCount() + 1);
        grid->Datos().ClearRow(grid->RowCount() - 1);
    }
    // The dialog is opened with the new or reused last row selected.
    grid->setRow(grid->RowCount() - 1);
    bool aceptado = false;
    if (esMem2_5(grid)) {
        TFmem2_5 dialogo(form_);
        aceptado = dialogo.Anadir();
    } else {
        TFmem2_6 dialogo(form_);
        dialogo.Grid = grid;
        aceptado = dialogo.Anadir();
    }
    // Rows 0 and 1 are never removed, so the grid keeps its title row and one data row.
    if (!aceptado && grid->RowCount() > 2) {
        grid->setRowCount(grid->RowCount() - 1);
    }
    AjustarAltos(grid);
    Totales(grid);
}

void AidSheets::Eliminar(StringGrid* grid) {
    // With two or more data rows the selected row is deleted; row 0, the title, never is. The last
    // data row is only cleared, keeping the placeholder row that Anadir and Editar expect.
    if (grid->RowCount() > 2 && grid->Row() > 0) {
        grid->Datos().DeleteRow(grid->Row());
    } else if (grid->RowCount() == 2 && !grid->Cells(columnaClave(grid), 1).isEmpty()) {
        grid->Datos().ClearRow(1);
    }
    AjustarAltos(grid);
    Totales(grid);
}

void AidSheets::Editar(StringGrid* grid) {
    const int row = grid->Row();
    // Only a selected data row with a key is edited; Totales runs either way.
    if (row > 0 && !grid->Cells(columnaClave(grid), row).isEmpty()) {
        if (esMem2_5(grid)) {
            TFmem2_5 dialogo(form_);
            dialogo.Modificar();
        } else {
            TFmem2_6 dialogo(form_);
            dialogo.Grid = grid;
            dialogo.Modificar();
        }
    }
    Totales(grid);
}

} // namespace praxa
