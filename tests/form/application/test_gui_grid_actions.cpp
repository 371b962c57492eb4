// The row-dialog tables and the aid declaration sheets on the application form:
// which dialog a double click or Enter opens, add/delete/edit with their totals,
// the totals chain up to the project cost, the shareholders' prepared row, the
// declaration boxes that show and hide the annex pages, and the cell drawing.
#include "form/application/AidSheets.h"
#include "form/application/GridActions.h"
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/FieldBase.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "form/rows/DialogoFila.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "tests/support/ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using praxa::DialogoFila;
using praxa::StringGrid;

namespace {

// Reads the literal as UTF-8 so expected texts with accented letters, such as "sol·licitant",
// match the form's strings.
QString u(const char* text) {
    return QString::fromUtf8(text);
}

// Records each help page the form asks for, as "file heightxwidth" with the height first, and
// reports success, so tests can check which pages were asked for and in what order.
class Ayudas : public praxa::PrincipalConstants {
public:
    bool MostrarAyuda(const QString& archivo, int alto, int ancho) override {
        paginas << QStringLiteral("%1 %2x%3").arg(archivo).arg(alto).arg(ancho);
        return true;
    }
    QStringList paginas;
};

// How a dialog looked when the hook received it: its object name, its window title and the text of
// its accept action, which tells an add dialog ("Afegir") from an edit one ("Accepta").
struct Abierto {
    QString dialogo;
    QString caption;
    QString aceptar;
};

class GridActions : public ::testing::Test {
protected:
    // The form is built only after the program folder, the principal and the dialog hook are in
    // place, so everything it does from construction on already goes through them.
    void SetUp() override {
        praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
        praxa::setPrincipal(&principal);
        // Casts every dialog that reaches the hook to DialogoFila, so only row dialogs may be run
        // through it; the script, when set, acts on the dialog while it is shown.
        ui.onDialog = [this](QDialog& d) {
            auto& fila = static_cast<DialogoFila&>(d);
            abiertos.push_back({d.objectName(), d.windowTitle(), fila.Aceptar->text()});
            d.show();
            if (guion) {
                guion(fila);
            }
            // A dialog the script left open (an add dialog stays open after each accept) is
            // rejected here, so the call that ran it returns instead of waiting; with no script
            // this is an immediate cancel.
            if (d.isVisible()) {
                d.reject();
            }
            return d.result();
        };
        form = std::make_unique<TFVDRKCoop>();
    }
    // Tears down in the reverse order of SetUp: the form goes first, while the principal it may
    // still call is set.
    void TearDown() override {
        form.reset();
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }

    StringGrid* grid(const char* name) const {
        return form->Componente<StringGrid>(QString::fromLatin1(name));
    }
    QString texto(const char* name) const {
        return form->Componente<TPBEditEx>(QString::fromLatin1(name))->text();
    }
    // ASSERT_NE inside a void helper ends only this helper on failure; the calling test goes on
    // running.
    void ejecutar(const char* action) const {
        auto* a = form->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // Row 0 is the fixed header row, so data starts at row 1 and the count is one more than the
    // rows given: two rows give RowCount 3. setCells takes the column first, then the row.
    static void filas(StringGrid* g, const std::vector<QStringList>& rows) {
        g->setRowCount(static_cast<int>(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                g->setCells(c, static_cast<int>(r) + 1, rows[r][c]);
            }
        }
    }
    // Moves the dialog's focus to the field before typing, as a user would, then sets its text.
    static void poner(DialogoFila& d, const char* campo, const QString& texto) {
        d.MoverFoco(d.Edit(campo));
        d.Edit(campo)->setText(texto);
    }
    // Looks the page up by object name and asks the tab control whether its tab is shown.
    bool paginaVisible(const char* pagina) const {
        QTabWidget* tabs = form->Componentes().AdvPageControl1;
        return tabs->isTabVisible(tabs->indexOf(form->Componente<QWidget>(pagina)));
    }

    Ayudas principal;
    praxa::test::ScriptedUi ui;
    std::vector<Abierto> abiertos;
    // Script run on each opened dialog; null leaves the dialog to be cancelled by the hook.
    std::function<void(DialogoFila&)> guion;
    std::unique_ptr<TFVDRKCoop> form;
};

// On an empty grid a double click opens the add dialog; once a row exists and is current, Enter
// opens the edit dialog with that row's values loaded into the fields.
TEST_F(GridActions, DoubleClickAndEnterOpenAddOnAnEmptyGridAndEditOnOneWithRows) {
    StringGrid* dpc = grid("dpc");
    dpc->OnDblClick();
    filas(dpc, {{"Anna", "Tècnica", "", "", "1,00", "2,00", "2,00"}});
    dpc->setRow(1);
    QString cargado;
    guion = [&](DialogoFila& d) { cargado = d.Edit("Persona")->text(); };
    // Sent straight to the grid, so the grid's own key handling is what opens the dialog.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dpc, &enter);

    ASSERT_EQ(abiertos.size(), 2u);
    EXPECT_EQ(abiertos[0].dialogo, "FGridPersonalPropi");
    EXPECT_EQ(abiertos[0].caption,
              u("Desglossament del personal propi i contractat de l'entitat sol·licitant"));
    EXPECT_EQ(abiertos[0].aceptar, "Afegir");
    EXPECT_EQ(abiertos[1].aceptar, "Accepta");
    EXPECT_EQ(cargado, "Anna");

    // Every table opens its own dialog; attendees keep the dialog's caption.
    guion = nullptr;
    const std::pair<const char*, const char*> tablas[] = {{"dcd2", "FGridColaboracion"},
                                                          {"dae", "FGridDifAud"},
                                                          {"as2", "FGridAssistent"},
                                                          {"dp", "FGridQuirel"}};
    for (const auto& [g, dialogo] : tablas) {
        grid(g)->OnDblClick();
        EXPECT_EQ(abiertos.back().dialogo, dialogo);
    }
    // The last dialog is that of "dp"; the one before it is that of "as2".
    EXPECT_EQ(abiertos.back().caption,
              u("Relació de projectes del pla d'actuacions de la comunitat QUIREL"));
    EXPECT_EQ(abiertos[abiertos.size() - 2].caption, "Dades altres assistents");
}

// The tool bar under each table shows its buttons' mnemonics and takes the
// keyboard: Tab goes from the table to its buttons, and a mnemonic acts on the
// table that has the focus, never on its neighbour on the same page.
TEST_F(GridActions, TheTableButtonsShowTheirMnemonicsAndWorkFromTheKeyboard) {
    // Each table's tool bar by object name; every button must show the three mnemonics and accept
    // Tab focus.
    const std::pair<const char*, const char*> barras[] = {
        {"dpc", "M_2"}, {"dcd2", "M_3"}, {"dae", "M_ae"}, {"as2", "M_as2"}, {"dp", "M_dp"}};
    for (const auto& [g, nombre] : barras) {
        auto* bar = form->findChild<QToolBar*>(QString::fromLatin1(nombre));
        ASSERT_NE(bar, nullptr) << nombre;
        QStringList textos;
        for (QAction* a : bar->actions()) {
            auto* boton = qobject_cast<QAbstractButton*>(bar->widgetForAction(a));
            ASSERT_NE(boton, nullptr) << nombre;
            textos << boton->text();
            EXPECT_TRUE(boton->focusPolicy() & Qt::TabFocus) << nombre;
        }
        EXPECT_EQ(textos.join(' '), "&Afegir &Eliminar E&ditar") << g;
    }

    // Mnemonic shortcuts and Tab moves need the window shown and active.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    StringGrid* dpc = grid("dpc");
    StringGrid* dcd2 = grid("dcd2");
    filas(dpc, {{"Anna", "T", "", "", "1,00", "2,00", "2,00"},
                {"Berta", "T", "", "", "1,00", "3,00", "3,00"}});
    filas(dcd2, {{"Assessoria", "", "", "", "1", "5,00", "6,05"},
                 {"Disseny", "", "", "", "1", "7,00", "8,47"}});
    // The neighbouring table has a current row too, so a delete sent to the wrong table would
    // remove "Disseny" and drop its row count from 3.
    dcd2->setRow(2);
    form->IrAControlPorNombre(QStringLiteral("dpc"));
    ASSERT_EQ(QApplication::focusWidget(), dpc);
    dpc->setRow(2);
    // Alt+E is "&Eliminar" on dpc's current row 2: Berta goes, and the total falls from 2,00 +
    // 3,00 to Anna's 2,00.
    QTest::keyClick(dpc, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(dpc->RowCount(), 2);
    EXPECT_EQ(dpc->Cells(0, 1), "Anna");
    EXPECT_EQ(texto("Imp2"), "2,00");
    EXPECT_EQ(dcd2->RowCount(), 3);

    // Tab leaves the table for its first button, a second Tab reaches "Eliminar", and Space
    // presses it, removing Anna; the last row is emptied rather than removed, so the total reads
    // 0,00.
    QTest::keyClick(dpc, Qt::Key_Tab);
    auto* bar = form->findChild<QToolBar*>(QStringLiteral("M_2"));
    EXPECT_EQ(QApplication::focusWidget(), bar->widgetForAction(bar->actions().value(0)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* eliminar = bar->widgetForAction(bar->actions().value(1));
    ASSERT_EQ(QApplication::focusWidget(), eliminar);
    QTest::keyClick(eliminar, Qt::Key_Space);
    EXPECT_EQ(dpc->Cells(0, 1), "");
    EXPECT_EQ(texto("Imp2"), "0,00");
    EXPECT_EQ(dcd2->RowCount(), 3);
}

TEST_F(GridActions, TableTotalsFlowIntoTheProjectCostAndFollowADelete) {
    // Both rows are accepted in one add dialog: 10 × 25,5 = 255,00 and 1 × 25,5 = 25,50, summing
    // to 280,50.
    guion = [&](DialogoFila& d) {
        for (const char* horas : {"10", "1"}) {
            poner(d, "Persona", "P");
            poner(d, "Cargo", "C");
            poner(d, "Horas", horas);
            poner(d, "CosteHoras", "25,5");
            d.Aceptar->trigger();
        }
    };
    ejecutar("dpc_nuevo");
    EXPECT_EQ(texto("Imp2"), "280,50");
    EXPECT_EQ(texto("t_pp"), "280,50");

    guion = [&](DialogoFila& d) {
        poner(d, "Descripcio", "Lloguer");
        poner(d, "Importenoiva", "1000");
        poner(d, "Importe", "1210");
        d.Aceptar->trigger();
    };
    // The table total takes the amount without VAT (1000, not 1210), and the cost totals add it to
    // the staff total: 280,50 + 1.000,00 = 1.280,50, with "." for thousands and "," for decimals.
    ejecutar("dae_nuevo");
    EXPECT_EQ(texto("Imp_ae"), "1.000,00");
    EXPECT_EQ(texto("total_costsubv"), "1.280,50");
    EXPECT_EQ(texto("solinvpre"), "1.280,50");

    StringGrid* dae = grid("dae");
    dae->setRow(1);
    // Deleting the only row leaves one empty row, and every total that fed on it drops back to the
    // staff figure.
    ejecutar("dae_eliminar");
    EXPECT_EQ(dae->RowCount(), 2);
    EXPECT_TRUE(dae->Cells(0, 1).isEmpty());
    EXPECT_EQ(texto("Imp_ae"), "0,00");
    EXPECT_EQ(texto("t_ae"), "0,00");
    EXPECT_EQ(texto("solinvpre"), "280,50");
}

// Removing "B" moves "C" up to row 2 and renumbers it to "2"; the total becomes 10,00 + 30,00 =
// 40,00.
TEST_F(GridActions, DeletingAProjectRenumbersTheRest) {
    StringGrid* dp = grid("dp");
    filas(dp, {{"1", "A", "10,00"}, {"2", "B", "20,00"}, {"3", "C", "30,00"}});
    dp->setRow(2);
    ejecutar("dp_eliminar");
    ASSERT_EQ(dp->RowCount(), 3);
    EXPECT_EQ(dp->Cells(0, 1), "1");
    EXPECT_EQ(dp->Cells(0, 2), "2");
    EXPECT_EQ(dp->Cells(1, 2), "C");
    EXPECT_EQ(texto("Imp_dp"), "40,00");
}

TEST_F(GridActions, ShareholderAddKeepsOnlyTheAcceptedRows) {
    StringGrid* capital = grid("GridCapital");
    // With no script the hook cancels the dialog, and the grid keeps only its empty data row.
    ejecutar("CapitalAfegir"); // cancelled at once on an empty grid
    EXPECT_EQ(capital->RowCount(), 2);
    EXPECT_TRUE(capital->Cells(0, 1).isEmpty());

    guion = [&](DialogoFila& d) {
        for (const char* nom : {"A", "B", "C"}) {
            poner(d, "nom", nom);
            poner(d, "plantilla", "2");
            poner(d, "facturacio", "100");
            poner(d, "participacio", "20");
            d.Aceptar->trigger();
        }
    };
    ejecutar("CapitalAfegir");
    ASSERT_EQ(capital->RowCount(), 4);
    EXPECT_EQ(capital->Cells(0, 3), "C");
    // The help pages of the first shareholder's figures.
    EXPECT_EQ(principal.paginas, (QStringList{"ajuda18.rvf 295x350", "ajuda13.rvf 205x328"}));

    // Row 0 is the header, so this delete does nothing; deleting row 2 ("B") then moves "C" up
    // into row 2.
    capital->setRow(0);
    ejecutar("CapitalEliminar");
    EXPECT_EQ(capital->RowCount(), 4);
    capital->setRow(2);
    ejecutar("CapitalEliminar");
    ASSERT_EQ(capital->RowCount(), 3);
    EXPECT_EQ(capital->Cells(0, 2), "C");
}

// Ticking sol2 shows the annex page, marks C_152 and asks for one help page; its grid's total is
// the sum of the amount column.
TEST_F(GridActions, DeclarationBoxShowsAndHidesItsAnnexPage) {
    auto* sol1 = form->Componente<TCheckBoxEx>("sol1");
    auto* sol2 = form->Componente<TCheckBoxEx>("sol2");
    sol2->setChecked(true);
    EXPECT_TRUE(paginaVisible("pagina5"));
    EXPECT_EQ(texto("C_152"), "1");
    EXPECT_EQ(principal.paginas, QStringList{"ajuda56.rvf 200x350"});

    StringGrid* mem = grid("mem2_5");
    filas(mem, {{"Org", "", "Titol", "01/01/2017", "1.000,00"}});
    form->findChild<praxa::AidSheets*>()->Totales(mem);
    EXPECT_EQ(texto("mem2_5_11_4"), "1.000,00");

    // Ticking sol1 while sol2 is ticked asks for confirmation: No puts sol1 back and keeps sol2,
    // the page and the grid data untouched.
    ui.answers.push_back(praxa::MsgButton::No);
    sol1->setChecked(true);
    EXPECT_TRUE(sol2->isChecked());
    EXPECT_FALSE(sol1->isChecked());
    EXPECT_TRUE(paginaVisible("pagina5"));
    EXPECT_EQ(mem->Cells(2, 1), "Titol");

    // Yes unticks sol2, hides its page, clears C_152, empties the grid to one blank row and zeroes
    // its total; two confirmation boxes have been shown, both with the same question.
    ui.answers.push_back(praxa::MsgButton::Yes);
    sol1->setChecked(true);
    EXPECT_FALSE(sol2->isChecked());
    EXPECT_FALSE(paginaVisible("pagina5"));
    EXPECT_TRUE(texto("C_152").isEmpty());
    EXPECT_EQ(mem->RowCount(), 2);
    EXPECT_TRUE(mem->Cells(2, 1).isEmpty());
    EXPECT_EQ(texto("mem2_5_11_4"), "0,00");
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].text,
              u("Ha modificat la declaració de les ajudes rebudes/sol·licitades per a les "
                "mateixes despeses, això pot afectar a les dades descrites al full adjunt, "
                "desitja continuar?"));

    // While an application opens, the de minimis page appears without a help page.
    Abriendo = true;
    form->Componente<TCheckBoxEx>("sol4")->setChecked(true);
    Abriendo = false;
    EXPECT_TRUE(paginaVisible("pagina6"));
    EXPECT_EQ(principal.paginas.size(), 1);
}

// The add dialog of the declaration grid fills the single empty data row instead of appending, so
// the row count stays 2 and the total becomes 300,00.
TEST_F(GridActions, DeclarationGridAddDeleteAndEmptying) {
    StringGrid* mem = grid("mem2_5");
    guion = [&](DialogoFila& d) {
        poner(d, "organisme", "Org");
        poner(d, "titol", "Titol");
        poner(d, "datasol", "01/02/2017");
        poner(d, "costprev", "300");
        d.Aceptar->trigger();
    };
    form->Componente<QAbstractButton>("SpeedButton1")->click();
    EXPECT_EQ(abiertos.back().aceptar, "&Afegir");
    EXPECT_EQ(mem->RowCount(), 2); // the single data row was filled
    EXPECT_EQ(mem->Cells(2, 1), "Titol");
    EXPECT_EQ(texto("mem2_5_11_4"), "300,00");

    mem->setRow(1);
    ejecutar("eliminarmateixes");
    EXPECT_EQ(mem->RowCount(), 2);
    EXPECT_TRUE(mem->Cells(0, 1).isEmpty());
    EXPECT_EQ(texto("mem2_5_11_4"), "0,00");

    // Two rows of 4,00 in the last column give 8,00; VaciarGrid then leaves one empty row and sets
    // every total of the grid to 0,00.
    StringGrid* mem6 = grid("mem2_6");
    filas(mem6, {{"E", "T", "", "1,00", "2,00", "3,00", "4,00"},
                 {"E", "T", "", "1,00", "2,00", "3,00", "4,00"}});
    auto* hojas = form->findChild<praxa::AidSheets*>();
    hojas->Totales(mem6);
    EXPECT_EQ(texto("mem2_6_11_5"), "8,00");
    hojas->VaciarGrid(mem6);
    EXPECT_EQ(mem6->RowCount(), 2);
    for (const char* total : {"mem2_6_11_2", "mem2_6_11_3", "mem2_6_11_4", "mem2_6_11_5"}) {
        EXPECT_EQ(texto(total), "0,00") << total;
    }

    // The form's own emptying (company sections, annex pages) keeps the totals too.
    filas(mem, {{"Org", "", "Titol", "01/01/2017", "1.000,00"}});
    filas(mem6, {{"E", "T", "", "1,00", "2,00", "3,00", "4,00"}});
    hojas->Totales(mem);
    hojas->Totales(mem6);
    form->VaciarGrid(mem);
    form->VaciarGrid(mem6);
    EXPECT_EQ(texto("mem2_5_11_4"), "0,00");
    EXPECT_EQ(texto("mem2_6_11_5"), "0,00");
}

// Drawing a cell leaves a one-pixel black line on its right and bottom edges; the left edge shows
// the background: one colour for the header, white for a data row, another for the current row,
// each given as a Windows colour value.
TEST_F(GridActions, CellsAreSeparatedByABlackPixelAndTheCurrentRowIsColoured) {
    StringGrid* dae = grid("dae");
    filas(dae, {{"Lloguer", "", "1.000,00", "1.210,00"}});
    QImage image(60, 20, QImage::Format_RGB32);
    const QRect rect(0, 0, 60, 20);
    const struct {
        int row;
        bool fija;
        bool seleccionada;
        int color;
    } casos[] = {{0, true, false, 15790320},
                 {1, false, false, praxa::kColorWhite},
                 {1, false, true, 16507878}};
    for (const auto& c : casos) {
        // Refilled with red each time, so any pixel the cell drawing skips stands out.
        image.fill(Qt::red);
        QPainter p(&image);
        praxa::EstadoCelda estado;
        estado.fija = c.fija;
        estado.seleccionada = c.seleccionada;
        dae->OnDrawCell(p, 1, c.row, rect, estado);
        p.end();
        EXPECT_EQ(image.pixelColor(59, 10), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(30, 19), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(0, 10), praxa::colorFromWindows(c.color)) << c.row;
    }
    // Right-aligned numbers keep 10 pixels to the right edge, 20 more beside a scroll bar.
    EXPECT_EQ(praxa::xAlineada(1, 100, 30, false, 0), 61);
    // With a left edge of 1, a cell width of 100 and a text width of 30, 1 + 100 − 30 − 10 gives
    // 61, and the 20 of a scroll bar brings it to 41.
    EXPECT_EQ(praxa::xAlineada(1, 100, 31, true, 0), 30);
    EXPECT_EQ(praxa::xAlineada(1, 100, 30, false, 20), 41);
}

} // namespace
