// The list pickers: the selection-list dialog, the code-list dialog, the months
// dialog and the town chooser, driven through their handlers as the user would,
// and through the application form's rules over the shipped lists.
#include "form/application/UVDRKCoopReglas.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/PBEditEx.h"
#include "form/pickers/UCnae.h"
#include "form/pickers/UFseleccion.h"
#include "form/pickers/UMeses.h"
#include "form/pickers/Upobl.h"
#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "tests/support/FormFixture.h"
#include "tests/support/ScriptedUi.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A selection list of three columns. Codi and Nom are shown; Clau has an empty `oculto` and the
// width "x". The yes/no flags mix upper and lower case. Two data rows share the code A, the third
// row has only two cells, and the second row's third cell is "(vacio)".
const char* kSeleccion = R"(<?xml version="1.0" encoding="UTF-8"?>
<form><config><caption>Prova</caption><idioma>es</idioma><duplicados>n</duplicados>
<columnas>
<columna><nombre>Codi</nombre><tamanyo>60</tamanyo><exportacion>S</exportacion><busqueda>S</busqueda><oculto>N</oculto></columna>
<columna><nombre>Nom</nombre><tamanyo>200</tamanyo><exportacion>n</exportacion><busqueda>s</busqueda><oculto>n</oculto></columna>
<columna><nombre>Clau</nombre><tamanyo>x</tamanyo><exportacion>s</exportacion><busqueda>N</busqueda><oculto></oculto></columna>
</columnas></config>
<datos>
<fila><col>A</col><col>Alfa</col><col>k1</col></fila>
<fila><col>A</col><col>Àmbit</col><col>(vacio)</col></fila>
<fila><col>B</col><col>beta</col></fila>
</datos></form>)";

// Row colours that `ColorFila` reports. Searching by code marks the first row of each group of
// equal codes with cream; searching by name alternates the two.
const QColor kCrema(255, 251, 240);
const QColor kBlanc(255, 255, 255);

} // namespace

// The document decides the caption, the column widths, the export and search columns, and the
// button and label texts. Both "S" and "s" count as yes, so columns 0 and 2 are exported and
// columns 0 and 1 are searchable. Each search column gets a "Por <name>" button, and the label
// names the first one.
TEST(Seleccion, LoadsColumnsColoursAndLayoutFromTheDocument) {
    TFseleccion dlg;
    dlg.CargarSeleccionDeTexto(kSeleccion, "prova");
    EXPECT_EQ(dlg.windowTitle(), "Prova");
    EXPECT_EQ(dlg.width(), 60 + 200 + 25); // the hidden column does not count
    // Clau, with width "x" and an empty `oculto`, ends up with width 0.
    EXPECT_EQ(dlg.StringGrid1->Datos().ColWidths(2), 0);
    EXPECT_EQ(dlg.ColumnasExportacion, (std::vector<int>{0, 2}));
    EXPECT_EQ(dlg.ColumnasBusqueda, (std::vector<int>{0, 1}));
    // Before anything is accepted, the results already hold one entry per exported column.
    EXPECT_EQ(dlg.Resultados.size(), 2);
    EXPECT_EQ(dlg.aceptar->text(), "&Aceptar");
    EXPECT_EQ(dlg.a1->text(), "Por Codi");
    EXPECT_EQ(dlg.a2->text(), "Por Nom");
    EXPECT_EQ(dlg.Label1->text(), "Codi:");
    EXPECT_TRUE(dlg.Panel1->isVisibleTo(&dlg));
    // One title row plus the three data rows.
    EXPECT_EQ(dlg.StringGrid1->RowCount(), 4);
    // Groups of equal codes: the first row of a group cream, the rest white.
    EXPECT_EQ(dlg.ColorFila(1), kCrema);
    // Rows 1 and 2 both have code A, so only row 1 starts a group; row 3 starts the B group.
    EXPECT_EQ(dlg.ColorFila(2), kBlanc);
    EXPECT_EQ(dlg.ColorFila(3), kCrema);
    // The two buttons sit symmetrically about the middle.
    EXPECT_EQ(dlg.width() / 2 - (dlg.ActionToolBar1->x() + dlg.ActionToolBar1->width()),
              dlg.ActionToolBar2->x() - dlg.width() / 2);
}

// Setting the search box's text alone moves the current row; no handler is called by hand. The
// search column follows the chosen column button.
TEST(Seleccion, SearchesTheChosenColumnAndReturnsTheExportedCells) {
    TFseleccion dlg;
    dlg.CargarSeleccionDeTexto(kSeleccion, "prova");
    dlg.abuscar->setText("b");
    // "b" matches code B, in row 3, though the code is upper case.
    EXPECT_EQ(dlg.StringGrid1->Row(), 3);
    dlg.a2->click();
    EXPECT_EQ(dlg.Label1->text(), "Nom:");
    // Once the Nom column is chosen, the label follows it and the grid reports row 1.
    EXPECT_EQ(dlg.StringGrid1->Row(), 1);
    EXPECT_EQ(dlg.ColorFila(1), kBlanc); // alternate colours now
    EXPECT_EQ(dlg.ColorFila(2), kCrema);
    // "àM" finds "Àmbit" in row 2, so the match ignores case, accented letters included.
    dlg.abuscar->setText(QString::fromUtf8("àM"));
    EXPECT_EQ(dlg.StringGrid1->Row(), 2);
    dlg.abuscar->setText(QString::fromUtf8("àMx"));
    EXPECT_EQ(dlg.StringGrid1->Row(), 2); // no match: stays
    dlg.abuscar->clear();
    EXPECT_EQ(dlg.StringGrid1->Row(), 2);

    // Accepting a row returns its exported columns 0 and 2. Both row 2's "(vacio)" and row 3's
    // missing third cell come back as an empty string.
    const struct {
        int row;
        QStringList results;
    } cases[] = {{1, {"A", "k1"}}, {2, {"A", ""}}, {3, {"B", ""}}};
    for (const auto& c : cases) {
        dlg.StringGrid1->setRow(c.row);
        // One dialog can be accepted again and again; each call rewrites `Aceptado` and
        // `Resultados`.
        dlg.aceptarExecute();
        EXPECT_TRUE(dlg.Aceptado);
        EXPECT_EQ(dlg.Resultados, c.results) << c.row;
    }
    // Cancelling after an acceptance clears `Aceptado`.
    dlg.cancelarExecute();
    EXPECT_FALSE(dlg.Aceptado);
}

// `ScriptedUi` records each message the code shows instead of putting it on screen.
TEST(Seleccion, EmptyListReturnsTheHeaderAndLoadErrorsAreShown) {
    praxa::test::ScriptedUi ui;
    {
        TFseleccion dlg;
        // This list has no data rows and no search column. Only the title row is left, with no
        // fixed row, and the search panel is hidden.
        dlg.CargarSeleccionDeTexto(
            "<form><config><columnas><columna><nombre>Codi</nombre><tamanyo>50</tamanyo>"
            "<exportacion>S</exportacion></columna></columnas></config><datos/></form>",
            "buida");
        EXPECT_EQ(dlg.StringGrid1->RowCount(), 1);
        EXPECT_EQ(dlg.StringGrid1->Datos().FixedRows(), 0);
        EXPECT_FALSE(dlg.Panel1->isVisibleTo(&dlg));
        dlg.aceptarExecute();
        // With no data row, accepting returns the title row's exported cell.
        EXPECT_EQ(dlg.Resultados, QStringList{"Codi"});
    }
    // Loading an empty list is not an error.
    EXPECT_TRUE(ui.shown.empty());
    {
        TFseleccion dlg;
        // Here the shown column Nom has the width "ample". Loading stops with one message that
        // quotes the bad value, and what was read before it stays in place.
        dlg.CargarSeleccionDeTexto(
            "<form><config><caption>Mal</caption><columnas>"
            "<columna><nombre>Codi</nombre><tamanyo>50</tamanyo><oculto>N</oculto></columna>"
            "<columna><nombre>Nom</nombre><tamanyo>ample</tamanyo><oculto>N</oculto></columna>"
            "</columnas></config></form>",
            "mal");
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.lastText().contains("ample"));
        EXPECT_EQ(dlg.windowTitle(), "Mal"); // what was filled stays
        EXPECT_EQ(dlg.StringGrid1->Cells(0, 0), "Codi");
    }
    TFseleccion dlg;
    // A list file that does not exist shows a second message.
    dlg.CargarSeleccion("/no/such/list.xml");
    EXPECT_EQ(ui.shown.size(), 2u);
}

// `AjustarAltura` takes the caller's height as a ceiling. Three rows fit in under 200 pixels and
// need no scroll bar. Sixty rows fill the full 500 and the grid scrolls.
TEST(Seleccion, OpensAsHighAsItsRowsUpToTheCallersHeight) {
    for (const int rows : {3, 60}) {
        std::string doc = "<form><config><columnas><columna><nombre>Nom</nombre><tamanyo>200"
                          "</tamanyo><oculto>N</oculto></columna></columnas></config><datos>";
        for (int r = 0; r < rows; ++r) {
            doc += "<fila><col>fila " + std::to_string(r) + "</col></fila>";
        }
        TFseleccion dlg;
        dlg.CargarSeleccionDeTexto(doc + "</datos></form>", "files");
        dlg.AjustarAltura(500);
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        // A vertical scroll bar whose maximum is above zero means the rows do not fit in the
        // viewport.
        const bool scrolls = dlg.StringGrid1->verticalScrollBar()->maximum() > 0;
        if (rows == 3) {
            EXPECT_LT(dlg.height(), 200);
            EXPECT_FALSE(scrolls);
        } else {
            EXPECT_EQ(dlg.height(), 500);
            EXPECT_TRUE(scrolls);
        }
    }
}

// The encrypted list shipped with the program is read from `PRAXA_PROGRAM_DIR`.
TEST(Seleccion, ShippedCompanyTypesShowOneColumn) {
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    TFseleccion dlg;
    dlg.CargarSeleccionCifrada(praxa::AppPaths::file("Llistats/TipoEmpresa.bd"));
    // The program directory is reset straight away, so later tests do not resolve files against
    // the shipped one.
    praxa::AppPaths::setProgramDir({});
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("Entitat jurídica"));
    EXPECT_GT(dlg.StringGrid1->RowCount(), 5);
    // Of the shipped list's columns, column 1 is hidden and only column 0 is exported.
    EXPECT_EQ(dlg.StringGrid1->Datos().ColWidths(1), 0);
    EXPECT_EQ(dlg.ColumnasExportacion, std::vector<int>{0});
}

namespace {

// Each "paraula " has 8 characters, so 19 of them make the 152-character description used below to
// force a wrapped row.
std::string paraules(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += "paraula ";
    }
    return s;
}

// Eight code and description pairs, each ending in a blank. In this order the one-digit codes fall
// in rows 1, 5 and 7, which are the section headings. "671.1" carries the long description.
L_registros iae() {
    return {{"1 ", "ACTIVITATS EMPRESARIALS "},  {"641 ", "Comerç al detall de fruites "},
            {"671 ", "Serveis en restaurants "}, {"671.1 ", paraules(19)},
            {"2 ", "ACTIVITATS PROFESSIONALS "}, {"731 ", "Advocats "},
            {"3 ", "ACTIVITATS ARTÍSTIQUES "},   {"011 ", "Directors de cinema "}};
}

} // namespace

// With `true`, the title row plus 8 entries make 9 rows. The first current row is 2, because a
// heading cannot be current.
TEST(CodiIAE, SectionHeadingsNeverStayCurrent) {
    const L_registros lista = iae();
    TFCnae dlg;
    dlg.CargarLista(lista, true);
    EXPECT_EQ(dlg.StringGrid1->RowCount(), 9);
    EXPECT_EQ(dlg.StringGrid1->Row(), 2); // row 1 is a section
    // Typing "2" matches the heading in row 5, and the current row becomes 6, the entry below it.
    dlg.abuscar->setText("2");
    dlg.abuscarChange();
    EXPECT_EQ(dlg.StringGrid1->Row(), 6);
    // The wheel upwards steps over the section above.
    dlg.StringGrid1MouseWheelUp();
    EXPECT_EQ(dlg.FilaSeleccionada, 6);
    EXPECT_EQ(dlg.StringGrid1->Row(), 4);
    // Rows as high as their wrapped description: 152 characters, 92 a line.
    EXPECT_EQ(dlg.StringGrid1->Datos().RowHeights(4), 36);
    EXPECT_EQ(dlg.StringGrid1->Datos().RowHeights(3), 18);
    dlg.StringGrid1->setRow(6);
    // The accepted code and description come back without their trailing blanks.
    dlg.aceptarExecute();
    EXPECT_TRUE(dlg.Aceptado);
    EXPECT_EQ(dlg.Codigo, "731");
    EXPECT_EQ(dlg.Descripcion, "Advocats");
}

// The headings are in rows 1, 5 and 7. From 6, three Ups go 4, 3, 2. Down from 4 and from 6 jumps
// over 5 and 7. Home and End stop at the first and last entries, 2 and 8.
TEST(CodiIAE, KeysAndClicksPassOverSectionHeadings) {
    const L_registros lista = iae(); // headings in rows 1, 5 and 7
    TFCnae dlg;
    dlg.CargarLista(lista, true);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    praxa::PickerGrid* grid = dlg.StringGrid1;
    const struct {
        int from;
        std::vector<Qt::Key> keys;
        int to;
    } moves[] = {
        {6, {Qt::Key_Up}, 4},   {6, {Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}, 2},
        {2, {Qt::Key_Up}, 2}, // nothing above but the first heading
        {4, {Qt::Key_Down}, 6}, {6, {Qt::Key_Down}, 8},
        {8, {Qt::Key_Home}, 2}, {2, {Qt::Key_End}, 8},
    };
    // Each move starts from a row set directly, so the cases do not depend on each other.
    for (const auto& m : moves) {
        grid->setRow(m.from);
        for (const Qt::Key key : m.keys) {
            QTest::keyClick(grid, key);
        }
        EXPECT_EQ(grid->Row(), m.to) << "from " << m.from;
    }
    // A click on a heading takes the row below; a double click on one picks nothing.
    const QPoint heading = grid->CellRect(1, 5).center();
    // A click on heading 5 makes row 6 current.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, heading);
    EXPECT_EQ(grid->Row(), 6);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, heading);
    EXPECT_FALSE(dlg.Aceptado);
    grid->setRow(5); // even when the program puts the row there
    // Accepting while a heading is current is refused, whoever put the row there.
    dlg.aceptarExecute();
    EXPECT_FALSE(dlg.Aceptado);
}

// The filter keeps the entries that match, each with its section heading above it, and makes the
// first entry current. When only headings match, row 1 is current and nothing can be accepted.
// `ui.shown` stays empty: a filter that leaves only headings raises no message.
TEST(CodiIAE, FilterNeverOffersAHeadingButShowsTheSectionOfWhatItFinds) {
    praxa::test::ScriptedUi ui;
    const L_registros lista = iae();
    TFCnae dlg;
    dlg.CargarLista(lista, true);
    const struct {
        const char* typed;
        QStringList codes;
        int current;
        const char* accepted; // empty: nothing can be accepted
    } cases[] = {
        {"advoc", {"2 ", "731 "}, 2, "731"},
        {"direct", {"3 ", "011 "}, 2, "011"},
        {"restaurants", {"1 ", "671 "}, 2, "671"},
        // A heading's own text shows the heading, which cannot be chosen.
        {"ACTIVITATS PROFESSIONALS", {"2 "}, 1, ""},
        {"activitats", {"1 ", "2 ", "3 "}, 1, ""},
    };
    for (const auto& c : cases) {
        dlg.abuscar->setText(QString::fromUtf8(c.typed));
        dlg.Button1Click();
        QStringList codes;
        for (int r = 1; r < dlg.StringGrid1->RowCount(); ++r) {
            codes << dlg.StringGrid1->Cells(0, r);
        }
        EXPECT_EQ(codes, c.codes) << c.typed;
        EXPECT_EQ(dlg.StringGrid1->Row(), c.current) << c.typed;
        // `Codigo` is cleared before each acceptance, so a refused acceptance reads as empty and
        // not as the last case's code.
        dlg.Codigo.clear();
        dlg.aceptarExecute();
        EXPECT_EQ(dlg.Codigo, c.accepted) << c.typed;
    }
    EXPECT_TRUE(ui.shown.empty());
}

// With `false`, typing preselects the first row whose code starts with the text. The filter
// instead matches any part of the code or description, ignoring case: "31" finds 731 and "comerç"
// finds "Comerç". An empty filter brings back all eight rows.
TEST(CodiCNAE, PreselectsByCodePrefixAndFiltersByAnyPart) {
    praxa::test::ScriptedUi ui;
    const L_registros lista = iae();
    TFCnae dlg;
    dlg.CargarLista(lista, false);
    auto codes = [&] {
        QStringList out;
        for (int r = 1; r < dlg.StringGrid1->RowCount(); ++r) {
            out << dlg.StringGrid1->Cells(0, r);
        }
        return out;
    };
    const struct {
        const char* typed;
        int row;
    } preselect[] = {{"67", 3}, {"9", 1}, {"671.", 4}};
    for (const auto& p : preselect) {
        // Row 1 is set before each case, so "9", which no code starts with, shows that the row
        // stays where it was.
        dlg.StringGrid1->setRow(1);
        dlg.abuscar->setText(p.typed);
        dlg.abuscarChange();
        EXPECT_EQ(dlg.StringGrid1->Row(), p.row) << p.typed;
    }

    const struct {
        const char* typed;
        QStringList codes;
    } filters[] = {{"RESTAUR", {"671 "}},
                   {"31", {"731 "}},
                   {"comerç", {"641 "}},
                   {"", {"1 ", "641 ", "671 ", "671.1 ", "2 ", "731 ", "3 ", "011 "}}};
    for (const auto& f : filters) {
        dlg.abuscar->setText(QString::fromUtf8(f.typed));
        dlg.Button1Click();
        EXPECT_EQ(codes(), f.codes) << f.typed;
    }
    EXPECT_TRUE(ui.shown.empty());
    // A filter that finds nothing keeps all eight rows and shows the message checked below.
    dlg.abuscar->setText("zzz");
    dlg.busca->trigger();
    EXPECT_EQ(codes().size(), 8);
    EXPECT_EQ(ui.lastText(), QString::fromUtf8("No s'ha trobat cap codi amb aquesta numeració."));
}

// The first line is replaced by the title "Mesos" and the last line is dropped. Of four lines, "1
// Gener" and "2 " remain as rows 1 and 2. Each text and value is returned with a trailing blank,
// so a month without a name reads " ".
TEST(Mesos, EveryLineButTheLastIsAMonthWithItsBlank) {
    TFMeses dlg;
    dlg.CargarLineas({"Valor\tMes", "1\tGener", "2\t", "3\tMarç"});
    EXPECT_EQ(dlg.StringGrid1->RowCount(), 3);
    EXPECT_EQ(dlg.StringGrid1->Cells(0, 0), "Mesos");
    // Accepting without moving takes row 1.
    dlg.bttAceptF2Click(); // without moving: the first row
    EXPECT_EQ(dlg.TextoSeleccionado, "Gener ");
    EXPECT_EQ(dlg.ValorSeleccionado, "1 ");
    dlg.StringGrid1->setRow(2);
    // The accept action also closes the dialog as accepted.
    dlg.aceptar->trigger();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.TextoSeleccionado, " ");

    // The shipped months give 13 rows, the title plus twelve, with the month name in column 0.
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    TFMeses shipped;
    shipped.cargarDatosMeses();
    EXPECT_EQ(shipped.StringGrid1->RowCount(), 13);
    EXPECT_EQ(shipped.StringGrid1->Cells(0, 12), "Desembre ");
    // When the months file is missing from the program directory, loading throws `PraxaError`
    // instead of leaving an empty list.
    QTemporaryDir empty;
    praxa::AppPaths::setProgramDir(empty.path().toStdString());
    TFMeses missing;
    EXPECT_THROW(missing.cargarDatosMeses(), praxa::PraxaError);
    // The program directory is reset for the tests that follow.
    praxa::AppPaths::setProgramDir({});
}

// Postal code 08880 lists "8880 Olius" and "08880 àger", so the leading zero is not needed to
// match. The last line, "Última", is not listed. The search leaves `town` and `county` untouched
// and answers through the global chooser `Fpobl`.
TEST(Municipis, SeveralTownsAreChosenInTheChooserWhichKeepsItsSearchUntilAccepted) {
    praxa::test::ScriptedUi ui;
    const std::vector<std::string> cp = {"CP\tMunicipi\tComarca", "25280\tSolsona\tSolsonès",
                                         "8880\tOlius\tSolsonès", "08880\tàger\tNoguera",
                                         "08880\tÚltima\tNo"};
    QStringList rows;
    auto choose = [&](const char* typed, bool accept) {
        // The timer fires only once an event loop runs. It therefore acts on the chooser that the
        // next search call opens: it reads its rows, types, then accepts or cancels.
        QTimer::singleShot(0, [&rows, typed, accept] {
            rows.clear();
            for (int r = 1; r < Fpobl->StringGrid1->RowCount(); ++r) {
                rows << Fpobl->StringGrid1->Cells(0, r) + " " + Fpobl->StringGrid1->Cells(1, r);
            }
            if (typed != nullptr) {
                Fpobl->Edit1->setText(QString::fromUtf8(typed));
            }
            accept ? Fpobl->aceptar->trigger() : Fpobl->cancelar->trigger();
        });
    };
    QString town;
    QString county;
    choose("OL", true);
    BuscarMunicipioEnLineas(cp, "08880", town, county);
    EXPECT_EQ(NumCoincidencias, 2);
    EXPECT_EQ(rows, (QStringList{"8880 Olius", QString::fromUtf8("08880 àger")}));
    EXPECT_TRUE(town.isEmpty()); // the caller reads the chooser
    EXPECT_EQ(Fpobl->Municipio, "Olius");
    EXPECT_EQ(Fpobl->Comarca, QString::fromUtf8("Solsonès"));
    // Accepting empties the search box.
    EXPECT_TRUE(Fpobl->Edit1->text().isEmpty());

    // Accepting without typing anything takes the first listed row.
    choose(nullptr, true); // accepting without moving takes the first row
    BuscarMunicipioEnLineas(cp, "08880", town, county);
    EXPECT_EQ(Fpobl->Municipio, "Olius");

    choose("àg", false);
    BuscarMunicipioEnLineas(cp, "08880", town, county);
    // A cancel keeps the earlier `Municipio` and leaves the typed search in the box.
    EXPECT_TRUE(Fpobl->Cancelado);
    EXPECT_EQ(Fpobl->Municipio, "Olius"); // the earlier choice
    EXPECT_EQ(Fpobl->Edit1->text(), QString::fromUtf8("àg"));

    // Deleting the chooser sets the global pointer back to null.
    delete Fpobl;
    EXPECT_EQ(Fpobl, nullptr);
}

// The town column is wider than the longest name drawn in the bold font of the current row, and
// the comarca column still ends inside the viewport.
TEST(Municipis, LongTownNamesShowInFull) {
    const QString llarg = QString::fromUtf8("Cruïlles, Monells i Sant Sadurní de l'Heura");
    TFpobl dlg;
    dlg.CodigoPostal = "17121";
    dlg.CargarMunicipios({"CP\tMunicipi\tComarca", "17121\tCorçà\tBaix Empordà",
                          "17121\t" + llarg.toStdString() + "\tBaix Empordà", ""});
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    QFont negreta = dlg.font();
    negreta.setBold(true); // the current row's
    EXPECT_GT(dlg.StringGrid1->CellRect(1, 2).width(),
              QFontMetrics(negreta).horizontalAdvance(llarg));
    EXPECT_LE(dlg.StringGrid1->CellRect(2, 2).right(), dlg.StringGrid1->viewport()->width());
}

namespace {

// The application form with the shipped postal codes and territorial sizes, and
// the pickers the program installs.
class PickersDelFormulario : public praxa::test::FormFixture {
protected:
    // Each test starts from a fresh form with the default rule services. Only the postal-code and
    // territorial-size lists are copied into its program directory, and any chooser left from
    // before is deleted.
    void SetUp() override {
        FormFixture::SetUp();
        serviciosReglas() = serviciosPorDefecto();
        ASSERT_TRUE(QDir(program.path()).mkdir("Llistats"));
        for (const char* list : {"cp.bd", "dimensio.bd"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(PRAXA_PROGRAM_DIR "/Llistats/") + list,
                                    program.filePath(QStringLiteral("Llistats/") + list)));
        }
        delete Fpobl; // a chooser that has not been used yet
    }
    void TearDown() override {
        delete Fpobl;
        FormFixture::TearDown();
    }
    // Looks up an edit field of the form by its name.
    TPBEditEx* c(const char* name) const {
        return form->Componente<TPBEditEx>(QString::fromLatin1(name));
    }
    // Leaves a postal-code field holding `code` while the towns window, when it
    // opens, is answered by typing `typed` and accepting, or by cancelling
    // (nullptr). Returns the towns it listed.
    QStringList salirCodigoPostal(const char* field, const char* code, const char* typed) {
        // With a single matching town no chooser is shown. The timer then returns without acting,
        // and the returned list stays empty.
        QStringList towns;
        QTimer::singleShot(0, [&towns, typed] {
            if (Fpobl == nullptr || !Fpobl->isVisible()) {
                return;
            }
            for (int r = 1; r < Fpobl->StringGrid1->RowCount(); ++r) {
                towns << Fpobl->StringGrid1->Cells(1, r);
            }
            if (typed != nullptr) {
                Fpobl->Edit1->setText(QString::fromUtf8(typed));
                Fpobl->aceptar->trigger();
            } else {
                Fpobl->cancelar->trigger();
            }
        });
        // Setting the text and then calling `OnExit` acts as leaving the field, which starts the
        // postal-code lookup.
        c(field)->setText(QString::fromLatin1(code));
        c(field)->OnExit();
        return towns;
    }
    // The texts of a town field and its comarca field, in that order.
    QStringList lugar(const char* town, const char* comarca) const {
        return {c(town)->text(), c(comarca)->text()};
    }
};

} // namespace

TEST_F(PickersDelFormulario, CancellingTheTownsWindowLeavesTownAndComarcaAsTheyWere) {
    // A town typed by hand survives a cancel before anything was ever chosen.
    c("dadesmunici")->setText("Vila escrita");
    c("dadescomarca")->setText("Comarca escrita");
    // For 17469 the chooser lists five towns. Cancelling before anything was ever chosen keeps the
    // hand-typed town and comarca.
    EXPECT_EQ(salirCodigoPostal("dadescp", "17469", nullptr),
              QString::fromUtf8("Fortià|Riumors|Siurana|Vilamalla|el Far d'Empordà").split('|'));
    EXPECT_EQ(lugar("dadesmunici", "dadescomarca"),
              QStringList({"Vila escrita", "Comarca escrita"}));

    // A choice made for one address is never written into another by a cancel.
    salirCodigoPostal("dadesgcp", "17469", "riu");
    EXPECT_EQ(lugar("dadesgmunicipi", "dadesgcomarca"),
              QStringList({"Riumors", QString::fromUtf8("Alt Empordà")}));
    salirCodigoPostal("dadescp", "25280", "ol");
    EXPECT_EQ(lugar("dadesmunici", "dadescomarca"),
              QStringList({"Olius", QString::fromUtf8("Solsonès")}));
    // This cancel comes after Olius was chosen for the other address, yet it leaves Riumors in
    // this one.
    salirCodigoPostal("dadesgcp", "25280", nullptr);
    EXPECT_EQ(lugar("dadesgmunicipi", "dadesgcomarca"),
              QStringList({"Riumors", QString::fromUtf8("Alt Empordà")}));

    // One town: filled without asking.
    salirCodigoPostal("dadescp_1", "25530", nullptr);
    // Postal code 25530 has one town, which is written in with no window and no message.
    EXPECT_EQ(lugar("dadesmunici_1", "dadescomarca_1"), QStringList({"Vielha e Mijaran", "Aran"}));
    EXPECT_TRUE(ui.shown.empty());
}

// The `onDialog` hook counts any dialog that opens and rejects it, so `dialogs` staying 0 shows
// that the picker never opened. Each list is damaged in two ways. One copy keeps only the plain
// text before its last "</fila>", encrypted again. Four more copies each flip one bit of the
// stored bytes.
TEST_F(PickersDelFormulario, ADamagedSelectionListIsNamedAndLeavesTheFieldAlone) {
    form->Componente<TCheckBoxEx>("pj2")->setChecked(true); // enables the company pickers
    int dialogs = 0;
    ui.onDialog = [&dialogs](QDialog&) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    const struct {
        const char* list;
        const char* button;
        const char* field;
    } pickers[] = {{"TipoEmpresa.bd", "Bentitat_jur", "entitat_jur"},
                   {"AmbitSectorial.bd", "Bambit_sec", "ambit_sec"},
                   {"dimensio.bd", "Bdadesgdimensio", "dadesgdimensio"}};
    TCrypto crypto;
    for (const auto& p : pickers) {
        const std::string shipped = std::string(PRAXA_PROGRAM_DIR "/Llistats/") + p.list;
        const std::string stored = praxa::readFileBytes(shipped);
        const std::string plain = crypto.LeerArchivoCifrado(shipped);
        // Cut inside its rows (no whole XML), and one bit flipped in a few places.
        std::vector<std::string> damaged = {
            crypto.CifrarStream(plain.substr(0, plain.rfind("</fila>")))};
        for (const std::size_t i :
             {std::size_t{8}, std::size_t{24}, stored.size() / 2, stored.size() - 1}) {
            damaged.push_back(stored);
            // The flipped bit is `i % 8`; at offsets 8 and 24 that is bit 0.
            damaged.back()[i] = static_cast<char>(stored[i] ^ (1 << (i % 8)));
        }
        for (std::size_t k = 0; k < damaged.size(); ++k) {
            SCOPED_TRACE(std::string(p.list) + " #" + std::to_string(k));
            // The damaged copy overwrites the list in the fixture's program directory. Clicking
            // must show exactly one message naming the file and keep "Escrit" in the field.
            praxa::writeFileAtomic(
                program.filePath(QStringLiteral("Llistats/") + p.list).toStdString(), damaged[k]);
            c(p.field)->setText("Escrit");
            ui.shown.clear();
            dialogs = 0;
            form->Componente<QAbstractButton>(p.button)->click();
            EXPECT_EQ(dialogs, 0);
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_TRUE(ui.lastText().contains(p.list)) << ui.lastText().toStdString();
            EXPECT_EQ(c(p.field)->text(), "Escrit");
        }
    }
}

// The timer takes the modal dialog the button opens, waits until it is exposed, and records its
// height and scroll state. It then accepts row 3, whose text the field must receive.
TEST_F(PickersDelFormulario, TheTerritorialSizesOpenAsHighAsTheirThreeRows) {
    form->Componente<TCheckBoxEx>("pj2")->setChecked(true); // enables the company pickers
    int height = 0;
    bool scrolls = true;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TFseleccion*>(QApplication::activeModalWidget());
        if (dlg == nullptr) {
            return;
        }
        // The scroll bars settle once the shown dialog has been laid out.
        if (!QTest::qWaitForWindowExposed(dlg, 60000)) {
            return;
        }
        // Pending layout requests are delivered so the grid's scroll range reflects the dialog's
        // final size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        height = dlg->height();
        scrolls = dlg->StringGrid1->verticalScrollBar()->maximum() > 0;
        dlg->StringGrid1->setRow(3);
        dlg->aceptar->trigger();
    });
    form->Componente<QAbstractButton>("Bdadesgdimensio")->click();
    EXPECT_GT(height, 0);
    EXPECT_LT(height, 200);
    EXPECT_FALSE(scrolls);
    EXPECT_EQ(c("dadesgdimensio")->text(), "Zones rurals (poc poblades)");
}

namespace {

// One step of the user at the keyboard: text typed, or a key with its modifiers.
struct Paso {
    // A step uses `texto` when it is not empty, and otherwise the key with `mod`.
    QString texto;
    Qt::Key tecla = Qt::Key_unknown;
    Qt::KeyboardModifiers mod = Qt::NoModifier;
};
Paso escriu(const char* t) {
    return {QString::fromUtf8(t)};
}
Paso tecla(Qt::Key k) {
    return {{}, k};
}
Paso alt(Qt::Key k) {
    return {{}, k, Qt::AltModifier};
}

// How a scenario must end: accepted, cancelled, or with the dialog still open.
enum class Final { Acepta, Cancela, Obert };

struct CasTeclat {
    const char* nom;
    std::vector<Paso> passos;
    Final final;
    int fila;          // the current row at the end
    const char* cerca; // the search box at the end (nullptr: the picker has none)
};

// The focused widget by name; a tool bar's button by its action's name.
QString nomFocus() {
    // A tool bar button reads as its action's name, the name used in the tab chains below.
    QWidget* w = QApplication::focusWidget();
    if (auto* b = qobject_cast<QToolButton*>(w); b != nullptr && b->defaultAction() != nullptr) {
        return b->defaultAction()->objectName();
    }
    return w != nullptr ? w->objectName() : QString();
}

// The picker as the user meets it: shown, active, the focus where it opens.
struct Picker {
    // The dialog is owned here, while `grid` and `cerca` point into it. `acceptat` reads whichever
    // accepted state the picker keeps.
    std::unique_ptr<QDialog> dlg;
    praxa::PickerGrid* grid;
    QLineEdit* cerca; // nullptr: no search box
    std::function<bool()> acceptat;
};

// The test waits until the window is active, so the key events that follow reach its focused
// widget.
void obrir(QDialog& dlg) {
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
}

// The step goes to whichever widget holds the focus. Pending events are then processed so its
// effects happen before the next step.
void prem(const Paso& p) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    if (!p.texto.isEmpty()) {
        QTest::keyClicks(w, p.texto);
    } else {
        QTest::keyClick(w, p.tecla, p.mod);
    }
    QCoreApplication::processEvents();
}

// Each scenario gets a freshly built dialog. At the end it checks whether the dialog closed and
// how, its own accepted flag, the current row, and the search box when there is one.
void provarTeclat(const std::function<Picker()>& crear, const std::vector<CasTeclat>& casos) {
    for (const CasTeclat& c : casos) {
        SCOPED_TRACE(c.nom);
        Picker p = crear();
        obrir(*p.dlg);
        for (const Paso& pas : c.passos) {
            prem(pas);
        }
        if (c.final == Final::Obert) {
            QTest::qWait(300); // a button pressed by its mnemonic clicks after a moment
            EXPECT_TRUE(p.dlg->isVisible());
        } else {
            // A closing dialog has up to two seconds to hide.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !p.dlg->isVisible(); }, 2000));
            EXPECT_EQ(p.dlg->result(),
                      c.final == Final::Acepta ? QDialog::Accepted : QDialog::Rejected);
            EXPECT_EQ(p.acceptat(), c.final == Final::Acepta);
        }
        EXPECT_EQ(p.grid->Row(), c.fila);
        if (c.cerca != nullptr) {
            EXPECT_EQ(p.cerca->text(), QString::fromUtf8(c.cerca));
        }
    }
}

// Tab from where the picker opens visits `cadena` in order and comes back; each
// stop shows that it has the focus (it looks different once the focus moves on).
void provarTab(const std::function<Picker()>& crear, const QStringList& cadena) {
    // After as many Tabs as `cadena` has names, the focus must be back on the first one. For
    // example, five names give six visits, the last equal to the first. Before each Tab the
    // focused widget is grabbed, and grabbed again after the focus leaves; the two images must
    // differ.
    Picker p = crear();
    obrir(*p.dlg);
    QStringList visitats{nomFocus()};
    for (qsizetype i = 1; i <= cadena.size(); ++i) {
        QWidget* abans = QApplication::focusWidget();
        const QImage ambFocus = abans->grab().toImage();
        prem(tecla(Qt::Key_Tab));
        visitats << nomFocus();
        EXPECT_NE(abans->grab().toImage(), ambFocus) << visitats[i - 1].toStdString();
    }
    EXPECT_EQ(visitats.join(' ').toStdString(),
              (cadena + QStringList{cadena.first()}).join(' ').toStdString());
}

} // namespace

// Every picker can be finished by keyboard alone, from wherever it opens: the
// search box moves the highlight and accepts with Enter (the code lists run
// their filter), a button's mnemonic acts and never types a letter, Esc cancels.
TEST(TeclatPickers, Seleccio) {
    // The selection picker opens with the focus in its search box.
    auto crear = [] {
        auto* dlg = new TFseleccion;
        dlg->CargarSeleccionDeTexto(kSeleccion, "prova");
        return Picker{std::unique_ptr<QDialog>(dlg), dlg->StringGrid1, dlg->abuscar,
                      [dlg] { return dlg->Aceptado; }};
    };
    // "Space on the cancel button" works because Backtab from the search box wraps round to the
    // cancel button. In "page up", PageUp after PageDown returns to row 1.
    provarTeclat(
        crear,
        {
            {"Enter accepts the row found",
             {escriu("b"), tecla(Qt::Key_Return)},
             Final::Acepta,
             3,
             "b"},
            {"arrows move",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Down), tecla(Qt::Key_Up), tecla(Qt::Key_Enter)},
             Final::Acepta,
             2,
             ""},
            {"page down", {tecla(Qt::Key_PageDown), tecla(Qt::Key_Return)}, Final::Acepta, 3, ""},
            {"page up",
             {tecla(Qt::Key_PageDown), tecla(Qt::Key_PageUp), alt(Qt::Key_A)},
             Final::Acepta,
             1,
             ""},
            // An "a" typed would jump back to the first row ("A").
            {"Alt+A accepts",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Down), alt(Qt::Key_A)},
             Final::Acepta,
             3,
             ""},
            {"Alt+C cancels", {escriu("b"), alt(Qt::Key_C)}, Final::Cancela, 3, "b"},
            {"Esc cancels", {tecla(Qt::Key_Down), tecla(Qt::Key_Escape)}, Final::Cancela, 2, ""},
            {"Enter in the grid",
             {tecla(Qt::Key_Tab), tecla(Qt::Key_Tab), tecla(Qt::Key_Down), tecla(Qt::Key_Return)},
             Final::Acepta,
             2,
             ""},
            {"Alt+A in the grid",
             {tecla(Qt::Key_Tab), tecla(Qt::Key_Tab), tecla(Qt::Key_End), alt(Qt::Key_A)},
             Final::Acepta,
             3,
             ""},
            {"Enter on the accept button",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Tab), tecla(Qt::Key_Tab), tecla(Qt::Key_Tab),
              tecla(Qt::Key_Return)},
             Final::Acepta,
             2,
             ""},
            {"Space on the cancel button",
             {tecla(Qt::Key_Backtab), tecla(Qt::Key_Space)},
             Final::Cancela,
             1,
             ""},
            // A text no row begins with chooses nothing: the row still highlighted
            // is not the user's choice.
            {"Enter with no match", {escriu("xyz"), tecla(Qt::Key_Return)}, Final::Obert, 1, "xyz"},
            {"no match, then a row moved to",
             {escriu("xyz"), tecla(Qt::Key_Down), tecla(Qt::Key_Return)},
             Final::Acepta,
             2,
             "xyz"},
        });
    // Of the two column buttons, only `a1` is a stop in the chain.
    provarTab(crear, {"abuscar", "a1", "StringGrid1", "aceptar", "cancelar"});
}

TEST(TeclatPickers, Municipis) {
    // Three towns share 08880; the trailing empty line is dropped. Accepted means an accepted
    // result with `Cancelado` false.
    auto crear = [] {
        auto* dlg = new TFpobl;
        dlg->CodigoPostal = "08880";
        dlg->CargarMunicipios({"CP\tMunicipi\tComarca", "08880\tOlius\tSolsonès",
                               "08880\tAvià\tBerguedà", "08880\tBerga\tBerguedà", ""});
        return Picker{std::unique_ptr<QDialog>(dlg), dlg->StringGrid1, dlg->Edit1,
                      [dlg] { return dlg->result() == QDialog::Accepted && !dlg->Cancelado; }};
    };
    provarTeclat(
        crear,
        {
            // Accepting clears the search box.
            {"Enter accepts the row found",
             {escriu("av"), tecla(Qt::Key_Return)},
             Final::Acepta,
             2,
             ""},
            {"arrows move",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Down), tecla(Qt::Key_Up), tecla(Qt::Key_Enter)},
             Final::Acepta,
             2,
             ""},
            {"page down", {tecla(Qt::Key_PageDown), tecla(Qt::Key_Return)}, Final::Acepta, 3, ""},
            // An "a" typed would jump to "Avià".
            {"Alt+A accepts",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Down), alt(Qt::Key_A)},
             Final::Acepta,
             3,
             ""},
            {"Alt+C cancels", {escriu("b"), alt(Qt::Key_C)}, Final::Cancela, 3, "b"},
            {"Esc cancels", {tecla(Qt::Key_Escape)}, Final::Cancela, 1, ""},
            {"Enter in the grid",
             {tecla(Qt::Key_Tab), tecla(Qt::Key_End), tecla(Qt::Key_Return)},
             Final::Acepta,
             3,
             ""},
            {"Enter on the cancel button",
             {tecla(Qt::Key_Tab), tecla(Qt::Key_Tab), tecla(Qt::Key_Tab), tecla(Qt::Key_Return)},
             Final::Cancela,
             1,
             ""},
        });
    provarTab(crear, {"Edit1", "StringGrid1", "aceptar", "cancelar"});
}

TEST(TeclatPickers, Mesos) {
    auto crear = [] {
        // The months picker has no search box, so the focus and the tab chain start at the grid.
        // With the empty last line dropped, End reaches row 3.
        auto* dlg = new TFMeses;
        dlg->CargarLineas({"Valor\tMes", "1\tGener", "2\tFebrer", "3\tMarç", ""});
        return Picker{std::unique_ptr<QDialog>(dlg), dlg->StringGrid1, nullptr,
                      [dlg] { return dlg->result() == QDialog::Accepted; }};
    };
    provarTeclat(
        crear,
        {
            {"Enter accepts",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Return)},
             Final::Acepta,
             2,
             nullptr},
            {"Alt+A accepts", {tecla(Qt::Key_End), alt(Qt::Key_A)}, Final::Acepta, 3, nullptr},
            {"Alt+C cancels", {tecla(Qt::Key_Down), alt(Qt::Key_C)}, Final::Cancela, 2, nullptr},
            {"Esc cancels", {tecla(Qt::Key_Escape)}, Final::Cancela, 1, nullptr},
            {"Enter on the accept button",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Tab), tecla(Qt::Key_Return)},
             Final::Acepta,
             2,
             nullptr},
            {"Enter on the cancel button",
             {tecla(Qt::Key_Backtab), tecla(Qt::Key_Return)},
             Final::Cancela,
             1,
             nullptr},
        });
    provarTab(crear, {"StringGrid1", "aceptar", "cancelar"});
}

TEST(TeclatPickers, CodisCNAE) {
    // Down from 2 goes 3, 4, then 6 over heading 5. Typing a name that no code starts with leaves
    // the row as it was. Enter runs the filter only for text typed after the last move.
    const L_registros lista = iae();
    auto crear = [&lista] {
        auto* dlg = new TFCnae;
        dlg->CargarLista(lista, true); // headings in rows 1, 5 and 7
        return Picker{std::unique_ptr<QDialog>(dlg), dlg->StringGrid1, dlg->abuscar,
                      [dlg] { return dlg->Aceptado; }};
    };
    praxa::test::ScriptedUi ui;
    provarTeclat(
        crear,
        {
            // Enter in the search box runs the filter; Alt+A then takes its entry.
            {"Enter filters", {escriu("advoc"), tecla(Qt::Key_Return)}, Final::Obert, 2, "advoc"},
            {"filter then Alt+A",
             {escriu("advoc"), tecla(Qt::Key_Return), alt(Qt::Key_A)},
             Final::Acepta,
             2,
             "advoc"},
            {"arrows pass the headings",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Down), tecla(Qt::Key_Down), alt(Qt::Key_A)},
             Final::Acepta,
             6,
             ""},
            {"page down", {tecla(Qt::Key_PageDown), alt(Qt::Key_A)}, Final::Acepta, 8, ""},
            {"page up",
             {tecla(Qt::Key_PageDown), tecla(Qt::Key_PageUp), alt(Qt::Key_A)},
             Final::Acepta,
             2,
             ""},
            {"Esc cancels", {tecla(Qt::Key_Down), tecla(Qt::Key_Escape)}, Final::Cancela, 3, ""},
            {"Enter in the grid",
             {tecla(Qt::Key_Tab), tecla(Qt::Key_Tab), tecla(Qt::Key_Down), tecla(Qt::Key_Return)},
             Final::Acepta,
             3,
             ""},
            {"Enter on the cancel button",
             {tecla(Qt::Key_Backtab), tecla(Qt::Key_Return)},
             Final::Cancela,
             2,
             ""},
            // A row the user moved to is the choice, typed text or not; the filter
            // runs only for a text typed since.
            {"Down then Enter takes the row",
             {tecla(Qt::Key_Down), tecla(Qt::Key_Down), tecla(Qt::Key_Return)},
             Final::Acepta,
             4,
             ""},
            {"typed, Down, Enter takes the row",
             {escriu("advoc"), tecla(Qt::Key_Down), tecla(Qt::Key_Return)},
             Final::Acepta,
             3,
             "advoc"},
            {"moved, then typed: Enter filters",
             {tecla(Qt::Key_Down), escriu("advoc"), tecla(Qt::Key_Return)},
             Final::Obert,
             2,
             "advoc"},
            {"Alt+C cancels", {tecla(Qt::Key_Down), alt(Qt::Key_C)}, Final::Cancela, 3, ""},
            {"Alt+E filters",
             {tecla(Qt::Key_Down), escriu("advoc"), alt(Qt::Key_E)},
             Final::Obert,
             2,
             "advoc"},
        });
    // No keyboard scenario raised a message.
    EXPECT_TRUE(ui.shown.empty());
    provarTab(crear, {"abuscar", "busca", "StringGrid1", "aceptar", "cancelar"});

    // The code the field holds preselects its row; Down then Enter takes the next.
    Picker p = crear();
    // `crear` builds a `TFCnae`, so the cast is exact.
    auto* dlg = static_cast<TFCnae*>(p.dlg.get());
    // "641" preselects row 2; Down then moves to 3, the entry 671.
    dlg->abuscar->setText("641");
    dlg->abuscarChange();
    obrir(*p.dlg);
    prem(tecla(Qt::Key_Down));
    prem(tecla(Qt::Key_Return));
    EXPECT_TRUE(dlg->Aceptado);
    EXPECT_EQ(dlg->Codigo, "671");
}

// No two buttons of a picker answer to one letter.
TEST(TeclatPickers, EachMnemonicIsItsOwn) {
    // Loaded with `false`, so the code picker shows its ordinary layout.
    const L_registros lista = iae();
    TFCnae cnae;
    cnae.CargarLista(lista, false);
    TFseleccion seleccio;
    seleccio.CargarSeleccionDeTexto(kSeleccion, "prova");
    for (QDialog* dlg : std::initializer_list<QDialog*>{&cnae, &seleccio}) {
        QStringList lletres;
        for (const QAbstractButton* b : dlg->findChildren<QAbstractButton*>()) {
            // `mnemonic` gives the Alt shortcut marked by "&" in the text, or an empty sequence
            // when there is none.
            const QKeySequence k = QKeySequence::mnemonic(b->text());
            // Only buttons visible in the dialog count.
            if (b->isVisibleTo(dlg) && !k.isEmpty()) {
                EXPECT_FALSE(lletres.contains(k.toString())) << b->text().toStdString();
                lletres << k.toString();
            }
        }
        EXPECT_GE(lletres.size(), 2) << dlg->objectName().toStdString();
    }
}
