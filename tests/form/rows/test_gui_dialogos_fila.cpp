// The grid row dialogs on their own grids: adding and modifying rows, the
// mandatory, amount, date, VAT and percentage rules, numbering, and the keys.
#include "form/controls/CheckBoxEx.h"
#include "form/controls/PBEditEx.h"
#include "form/rows/DialogoFila.h"
#include "form/rows/UFCapital.h"
#include "form/rows/UFGridAssistent.h"
#include "form/rows/UFGridColaboracion.h"
#include "form/rows/UFGridDifAud.h"
#include "form/rows/UFGridPersonalPropi.h"
#include "form/rows/UFGridQuirel.h"
#include "form/rows/UFmem2_5.h"
#include "form/rows/UFmem2_6.h"
#include "foundation/app/AppPaths.h"
#include "foundation/text/UMenErr.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/TextoEntero.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using praxa::DialogoFila;
using praxa::StringGrid;

namespace {

QString u(const char* text) {
    return QString::fromUtf8(text);
}

QString mensaje(const char* numero) {
    return QString::fromStdString(UMenErr::ObtenerMensaje(numero, "cat"));
}

// Builds a grid whose row 0 is left for headers and whose data rows start at 1. It always has at
// least one data row, so an empty grid gets 2 rows and two given rows make 3. Each given row fills
// its cells from column 0.
std::unique_ptr<StringGrid> nuevoGrid(const char* name, int cols,
                                      const std::vector<QStringList>& rows = {}) {
    auto grid = std::make_unique<StringGrid>();
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColCount(cols);
    // Example: with no rows this is max(0,1)+1 = 2, so a dialog in add mode finds an empty row 1
    // to write into.
    grid->setRowCount(static_cast<int>(std::max<std::size_t>(rows.size(), 1)) + 1);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            grid->setCells(c, static_cast<int>(r) + 1, rows[r][c]);
        }
    }
    return grid;
}

class Dialogos : public ::testing::Test {
protected:
    // Every test that runs a dialog through praxa::ui().execDialog reaches the script set in guion
    // by way of this hook. The program directory is set first so the dialogs can find their files,
    // and TearDown clears it again.
    void SetUp() override {
        praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
        // The script drives the shown dialog; what it leaves open is closed like
        // the close box does.
        ui.onDialog = [this](QDialog& d) {
            d.show();
            QApplication::setActiveWindow(&d);
            guion(static_cast<DialogoFila&>(d));
            if (d.isVisible()) {
                d.reject();
            }
            return d.result();
        };
    }
    void TearDown() override { praxa::AppPaths::setProgramDir({}); }

    // Types into a field the way a user does: focus it (the previous field's exit
    // rule runs), then its text.
    static void poner(DialogoFila& d, const char* campo, const QString& texto) {
        // A null edit is only reported, not asserted, so a wrong field name fails the test and the
        // crash follows on the next line.
        TPBEditEx* e = d.Edit(campo);
        EXPECT_NE(e, nullptr) << campo;
        // Focus moves before the text is set, so the exit rule that runs is the previous field's,
        // and the new text is checked only when this field is left in turn.
        d.MoverFoco(e);
        e->setText(texto);
    }
    // Leaves the current field (its exit rule runs).
    static void salir(DialogoFila& d) { d.MoverFoco(d.GroupBox1); }
    // Only a key press is sent, with no release, which is enough for the dialog's Return and
    // Escape handling to act.
    static void tecla(QWidget* w, Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }

    // Each test sets this script before it opens its dialog, and the script runs inside the
    // dialog's modal loop.
    std::function<void(DialogoFila&)> guion;
    praxa::test::ScriptedUi ui;
};

// In add mode, Aceptar writes a row and leaves the dialog open, so one opening adds three people.
// Their amount is hours times cost per hour: 10 × 25,5 = 255,00. A cleared hours field gives 0,00,
// and the final Cancel does not remove the rows already written.
TEST_F(Dialogos, StaffRowsAddedInOneOpeningStayAfterCancelAndAmountIsHoursTimesCost) {
    auto grid = nuevoGrid("dpc", 7);
    QStringList importes;
    guion = [&](DialogoFila& d) {
        for (const char* nombre : {"Anna", "Pere", "Joan"}) {
            poner(d, "Persona", u(nombre));
            poner(d, "Cargo", "Tècnica");
            poner(d, "Horas", "10");
            poner(d, "CosteHoras", "25,5");
            salir(d);
            importes << d.Edit("Importe")->text();
            d.Aceptar->trigger();
        }
        // Cost and hours are set and then hours is emptied, to show that the amount is worked out
        // again from the current fields and not kept from an earlier pair.
        poner(d, "Horas", "10");
        poner(d, "CosteHoras", "2");
        poner(d, "Horas", "");
        salir(d);
        importes << d.Edit("Importe")->text();
        d.Cancelar->trigger();
    };
    TFGridPersonalPropi d(nullptr);
    d.AsignarGrid(grid.get());
    d.AsignarModo(0);
    EXPECT_EQ(d.Aceptar->text(), "Afegir");
    praxa::ui().execDialog(d);

    EXPECT_EQ(importes, (QStringList{"255,00", "255,00", "255,00", "0,00"}));
    EXPECT_TRUE(ui.shown.empty());
    // Four rows means the header plus the three accepted people; the cancelled fourth entry adds
    // none.
    ASSERT_EQ(grid->RowCount(), 4);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(grid->Cells(4, r), "10,00");
        EXPECT_EQ(grid->Cells(5, r), "25,50");
        EXPECT_EQ(grid->Cells(6, r), "255,00");
    }
    EXPECT_EQ(grid->Cells(0, 3), "Joan");
}

// Modify mode fills the fields from the grid's current row, labels the button "Accepta", and
// closes after one accept. It overwrites only the cells it edits and adds no row.
TEST_F(Dialogos, ModifyLoadsTheCurrentRowKeepsHiddenCellsAndCloses) {
    auto grid = nuevoGrid("dcd2", 7,
                          {{"Despesa", "Proveidor", "Entitat", "Act", "5,00", "100,00", "121,00"},
                           {"Altra", "", "", "", "1,00", "10,00", "12,10"}});
    // Row 1 is selected so that Modificar works on the first data row and not on row 2.
    grid->setRow(1);
    bool visibleDespres = true;
    guion = [&](DialogoFila& d) {
        EXPECT_EQ(d.Edit("Entidad")->text(), "Despesa");
        EXPECT_EQ(d.Aceptar->text(), "Accepta");
        poner(d, "Entidad", "Canviada");
        d.Aceptar->trigger();
        visibleDespres = d.isVisible();
    };
    TFGridColaboracion d(nullptr);
    d.AsignarGrid(grid.get());
    d.AsignarModo(1);
    praxa::ui().execDialog(d);

    EXPECT_FALSE(visibleDespres);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->Cells(0, 1), "Canviada");
    EXPECT_EQ(grid->Cells(1, 1), "Proveidor");
    EXPECT_EQ(grid->Cells(6, 1), "121,00");
    // Column 7 lies past the grid's seven columns, so this checks that nothing was written beyond
    // them.
    EXPECT_EQ(grid->Cells(7, 1), ""); // the ID column stays empty
    EXPECT_EQ(grid->Cells(0, 2), "Altra");
}

// A stored row's amount is judged when it is left without editing, with the
// rule's text, and stays for the user to mend; the largest amount the field
// takes shows whole.
TEST_F(Dialogos, AStoredRowsAmountIsJudgedWhenLeftUneditedAndTheLargestShowsWhole) {
    // The stored amount in column 2 is longer than the field allows, and column 3 holds the
    // largest accepted value.
    auto grid = nuevoGrid("dae", 4, {{"Lloguer", "", "99999999999", "9.999.999.999,99"}});
    grid->setRow(1);
    TFGridDifAud d(nullptr);
    d.AsignarGrid(grid.get());
    d.AsignarModo(1);
    d.show();
    QApplication::setActiveWindow(&d);
    TPBEditEx* sense = d.Edit("Importenoiva");
    TPBEditEx* amb = d.Edit("Importe");
    // The largest amount the field accepts must fit in the edit's width. The width is printed if
    // it does not.
    EXPECT_TRUE(praxa::test::muestraEntero(amb)) << amb->width();
    // Entering the field without typing sets up the case where leaving it unedited must still run
    // the range check.
    d.MoverFoco(sense);
    ui.shown.clear();
    // Leaving the unedited field shows exactly one warning with the range text. The text stays in
    // place and is not cleared, and the dispatcher's current field afterwards is the amount with
    // VAT.
    d.MoverFoco(amb);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.lastText(), u("El valor introduït ha de ser menor o igual que 9.999.999.999,99."));
    EXPECT_EQ(sense->text(), "99999999999");
    EXPECT_EQ(d.Dispatcher().actual(), amb);
}

// Each case runs on both dialogs. A pre-tax amount above the amount with VAT is refused, equal
// amounts are accepted, and an empty description is refused with the dialog's own label for that
// field. A refused row writes nothing, and focus goes to the field that has to be mended.
TEST_F(Dialogos, MandatoryFieldsAndVatAreCheckedBeforeARowIsWritten) {
    struct Caso {
        const char* sinIva;
        const char* conIva;
        const char* descripcion;
        QString aviso; // empty: accepted
    };
    const Caso casos[] = {
        {"121", "100", "Lloguer", u("L'import sense IVA no pot ser superior a l'import amb IVA")},
        {"100", "100", "Lloguer", QString()},
        {"100", "121", "", u("El camp \"<camp>\" no pot estar buit.")},
    };
    for (const Caso& c : casos) {
        for (int dialogo = 0; dialogo < 2; ++dialogo) {
            SCOPED_TRACE(std::string(c.sinIva) + "/" + c.conIva + " dialog " +
                         std::to_string(dialogo));
            auto grid = nuevoGrid(dialogo == 0 ? "dae" : "dcd2", dialogo == 0 ? 4 : 7);
            ui.shown.clear();
            QWidget* foco = nullptr;
            guion = [&](DialogoFila& d) {
                poner(d, dialogo == 0 ? "Descripcio" : "Entidad", u(c.descripcion));
                // The second dialog needs hours filled in as well, or its own mandatory check
                // would fire first and hide the one under test.
                if (dialogo == 1) {
                    poner(d, "Horas", "1");
                }
                poner(d, "Importenoiva", c.sinIva);
                poner(d, "Importe", c.conIva);
                d.Aceptar->trigger();
                // Focus is read inside the script, while the dialog is still open, because it
                // closes when the script ends.
                foco = d.Dispatcher().actual();
            };
            std::unique_ptr<praxa::DialogoFilaGrid> d;
            if (dialogo == 0) {
                d = std::make_unique<TFGridDifAud>(nullptr);
            } else {
                d = std::make_unique<TFGridColaboracion>(nullptr);
            }
            d->AsignarGrid(grid.get());
            d->AsignarModo(0);
            praxa::ui().execDialog(*d);
            if (c.aviso.isEmpty()) {
                EXPECT_TRUE(ui.shown.empty());
                EXPECT_FALSE(grid->Cells(0, 1).isEmpty());
            } else {
                const QString campo =
                    dialogo == 0 ? u("Descripció de la despesa") : u("Descripció despesa");
                ASSERT_EQ(ui.shown.size(), 1u);
                EXPECT_EQ(ui.lastText(), QString(c.aviso).replace("<camp>", campo));
                // Columns 0 and 3 being empty shows that neither the description nor the amount
                // was written for a refused row.
                EXPECT_TRUE(grid->Cells(0, 1).isEmpty() && grid->Cells(3, 1).isEmpty());
                // An empty description is reported before the amounts are compared, so focus goes
                // to the description even though the amounts in that case would be accepted.
                if (QString(c.descripcion).isEmpty()) {
                    EXPECT_EQ(foco, d->Edit(dialogo == 0 ? "Descripcio" : "Entidad"));
                } else {
                    EXPECT_EQ(foco, d->Edit("Importenoiva"));
                }
            }
        }
    }
}

TEST_F(Dialogos, AmountFieldsFilterKeysValidateAndRespectTheirLength) {
    auto grid = nuevoGrid("dae", 4);
    TFGridDifAud d(nullptr);
    d.AsignarGrid(grid.get());
    d.AsignarModo(0);
    d.show();
    TPBEditEx* e = d.Edit("Importe"); // MaxLength 13

    d.MoverFoco(e);
    // The minus sign, the letter and the second comma are dropped, leaving 12,34. The two keys
    // sent next each add one digit.
    QTest::keyClicks(e, "-1a2,3,4");
    // Another script's digit and a full-width one are read as their value.
    for (const char16_t digit : {u'\u0663', u'\uFF17'}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(digit)));
        QApplication::sendEvent(e, &press);
    }
    EXPECT_EQ(e->text(), "12,3437");

    struct Caso {
        const char* escrito;
        const char* queda;
        QString aviso;
    };
    const Caso casos[] = {
        {"1234,5", "1.234,50", QString()},
        {"9999999999,99", "9.999.999.999,99", QString()},
        {"12345678901", "", u("El valor introduït ha de ser menor o igual que 9.999.999.999,99.")},
        {",", "", mensaje("2013")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.escrito);
        ui.shown.clear();
        poner(d, "Importe", c.escrito);
        salir(d);
        EXPECT_EQ(e->text(), c.queda);
        if (c.aviso.isEmpty()) {
            EXPECT_TRUE(ui.shown.empty());
        } else {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.lastText(), c.aviso);
            EXPECT_EQ(d.Dispatcher().actual(), e);
        }
    }
    // Entering the field again drops the grouping and a ",00" ending.
    e->setText("1.234,00");
    d.MoverFoco(d.Edit("Descripcio"));
    d.MoverFoco(e);
    EXPECT_EQ(e->text(), "1234");

    // Typed over the whole amount the field selects on entry, a comma starts the new one.
    e->setText("0,50");
    d.MoverFoco(d.Edit("Descripcio"));
    d.MoverFoco(e);
    ASSERT_EQ(e->selectedText(), "0,50");
    QTest::keyClicks(e, ",75");
    salir(d);
    EXPECT_EQ(e->text(), "0,75");
}

// What is pasted into an amount goes through the filter of typed keys: a decimal
// digit of any script is read as its value; a superscript, a sign, a point or a
// second comma is left out. Nothing half taken is then emptied with a box.
TEST_F(Dialogos, PastingIntoAnAmountTakesWhatTypingTakes) {
    // Each offered string is tried first as typed keys and then as a paste, and both must leave
    // the same text in the field. Pasting uses the system clipboard, so the window has to be
    // active.
    auto grid = nuevoGrid("dpc", 7);
    TFGridPersonalPropi d(nullptr);
    d.AsignarGrid(grid.get());
    d.AsignarModo(0);
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    TPBEditEx* e = d.Edit("CosteHoras"); // MaxLength 8
    struct Caso {
        const char *ofrecido, *queda, *sale;
    };
    const Caso casos[] = {
        {"3\u0663\uFF13\u00B9", "333", "333,00"},
        {"-1.25,5,7", "125,57", "125,57"},
        {"\uFF11\uFF12\uFF13\uFF14\uFF15\uFF16\uFF17\uFF18\uFF19", "12345678", ""},
    };
    for (const bool pegado : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(pegado ? "pasted " : "typed ") + c.ofrecido);
            // Focus is moved away before the field is cleared, so the previous case's exit rule
            // runs on that case's text and not on the empty field.
            d.MoverFoco(d.Edit("Horas"));
            e->clear();
            d.MoverFoco(e);
            ui.shown.clear();
            if (pegado) {
                QApplication::clipboard()->setText(QString::fromUtf8(c.ofrecido));
                e->paste();
            } else {
                // The string is split into code points, so a character outside the basic plane
                // would arrive as one key event and not as two halves.
                for (const char32_t cp : QString::fromUtf8(c.ofrecido).toUcs4()) {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier,
                                    QString::fromUcs4(&cp, 1));
                    QApplication::sendEvent(e, &press);
                }
            }
            EXPECT_EQ(e->text().toStdString(), c.queda);
            salir(d);
            // An empty expected result marks the case that must be refused with a warning.
            if (*c.sale) {
                EXPECT_EQ(e->text().toStdString(), c.sale);
                EXPECT_TRUE(ui.shown.empty()) << ui.lastText().toStdString();
            } else {
                // Eight digits are more than the field's 99.999,99.
                EXPECT_EQ(ui.shown.size(), 1u);
                EXPECT_EQ(ui.lastText().toStdString(),
                          "El valor introduït ha de ser menor o igual que 99.999,99.");
            }
        }
    }
}

// In the row-number dialog, a new row's number is one more than the existing data rows: 3 after
// two rows, and 4 after the third is added. Return moves from the description to the amount, and
// in the last field it accepts. Escape closes the dialog, and stored numbers are never changed.
TEST_F(Dialogos, EnterMovesOnAndAcceptsInTheLastFieldEscCancels) {
    auto grid = nuevoGrid("dp", 3, {{"1", "Primer", "10,00"}, {"2", "Segon", "20,00"}});
    QStringList numeros;
    bool visibleDespresEsc = true;
    guion = [&](DialogoFila& d) {
        numeros << d.Edit("num")->text();
        // The number field is not where focus starts; the description is.
        EXPECT_EQ(d.Dispatcher().actual(), d.Edit("descripcio"));
        d.Edit("descripcio")->setText("Tercer");
        tecla(d.Edit("descripcio"), Qt::Key_Return);
        EXPECT_EQ(d.Dispatcher().actual(), d.Edit("importe"));
        d.Edit("importe")->setText("30");
        tecla(d.Edit("importe"), Qt::Key_Return);
        numeros << d.Edit("num")->text();
        // Escape is sent to the description field because, after the accept, focus has gone back
        // to the first editable field.
        tecla(d.Edit("descripcio"), Qt::Key_Escape);
        visibleDespresEsc = d.isVisible();
    };
    TFGridQuirel d(nullptr);
    d.AsignarGrid(grid.get());
    d.AsignarModo(0);
    praxa::ui().execDialog(d);

    EXPECT_EQ(numeros, (QStringList{"3", "4"}));
    EXPECT_FALSE(visibleDespresEsc);
    ASSERT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->Cells(0, 3), "3");
    EXPECT_EQ(grid->Cells(1, 3), "Tercer");
    EXPECT_EQ(grid->Cells(2, 3), "30,00");
    EXPECT_EQ(grid->Cells(0, 1), "1"); // existing rows are not renumbered

    // Modify shows the row's stored number.
    grid->setRow(2);
    guion = [&](DialogoFila& dm) { numeros << dm.Edit("num")->text(); };
    TFGridQuirel m(nullptr);
    m.AsignarGrid(grid.get());
    m.AsignarModo(1);
    praxa::ui().execDialog(m);
    EXPECT_EQ(numeros.last(), "2");
}

// The first accept is refused because no session is ticked. After two boxes are ticked the row is
// written, with each tick box stored as "S" or "N" in the columns after the two text cells. A zero
// column width set by the caller is kept.
TEST_F(Dialogos, AttendeeNeedsASessionAndStoresTicksAsSN) {
    auto grid = nuevoGrid("as2", 8);
    // Column 1 has zero width here, and the final check shows that writing the row does not
    // restore that width.
    grid->Datos().setColWidths(0, 682);
    grid->Datos().setColWidths(1, 0);
    guion = [&](DialogoFila& d) {
        poner(d, "as2_1", "Marta");
        poner(d, "as2_2", "Gerent");
        d.Aceptar->trigger();
        d.findChild<TCheckBoxEx*>("as2_3")->setChecked(true);
        d.findChild<TCheckBoxEx*>("as2_6")->setChecked(true);
        d.Aceptar->trigger();
    };
    TFGridAssistent d(nullptr);
    d.AsignarGrid(grid.get());
    d.AsignarModo(0);
    praxa::ui().execDialog(d);

    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.lastText(),
              u("El camp \"A quina jornada col·lectiva assistirà?\" no pot estar buit."));
    QStringList fila;
    for (int c = 0; c < 8; ++c) {
        fila << grid->Cells(c, 1);
    }
    EXPECT_EQ(fila, (QStringList{"Marta", "Gerent", "S", "N", "N", "S", "N", "N"}));
    EXPECT_EQ(grid->Datos().ColWidths(1), 0);
}

// The shares already held are 60 + 30 = 90. Adding 10 reaches exactly 100 and is accepted, and
// adding 10,01 would exceed it. Modifying the 60 to 70 is judged against the other rows only: 70 +
// 30 = 100, so it is accepted.
TEST_F(Dialogos, ShareholderParticipationsMayNotExceedOneHundred) {
    struct Caso {
        bool modificar;
        const char* valor;
        bool aceptado;
    };
    const Caso casos[] = {{false, "10", true}, {false, "10,01", false}, {true, "70", true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        auto g = nuevoGrid("GridCapital", 4,
                           {{"A", "10,00", "1.000,00", "60,00"}, {"B", "5,00", "500,00", "30,00"}});
        if (!c.modificar) {
            // In add mode the dialog writes into a row the caller has already appended, so the
            // grid grows to 4 and row 3 becomes the current row.
            g->setRowCount(4); // the caller's prepared row
        }
        g->setRow(c.modificar ? 1 : 3);
        ui.shown.clear();
        QString queda;
        guion = [&](DialogoFila& d) {
            if (!c.modificar) {
                poner(d, "nom", "C");
                poner(d, "plantilla", "1");
                poner(d, "facturacio", "2");
            }
            poner(d, "participacio", c.valor);
            salir(d);
            queda = d.Edit("participacio")->text();
        };
        TFCapital d(nullptr);
        // This dialog takes its grid through the Grid member, and Anadir and Modificar run the
        // dialog themselves, without execDialog.
        d.Grid = g.get();
        if (c.modificar) {
            d.Modificar();
        } else {
            d.Anadir();
        }
        if (c.aceptado) {
            EXPECT_TRUE(ui.shown.empty());
            EXPECT_FALSE(queda.isEmpty());
        } else {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.lastText(), u("No pot superar el 100% de la participació."));
            // A refused share is emptied on exit, so the field holds nothing afterwards.
            EXPECT_TRUE(queda.isEmpty());
        }
    }
}

// Each add writes the current row and then prepares a new empty one, moving the current row down.
// Anadir returns false because the script ends and the dialog is closed as with the close box.
// Modificar returns true after one accept.
TEST_F(Dialogos, ShareholderAddStaysOpenWithANewEmptyRowAndModifyReportsTrue) {
    auto grid = nuevoGrid("GridCapital", 4);
    guion = [&](DialogoFila& d) {
        for (const char* nom : {"A", "B"}) {
            poner(d, "nom", nom);
            poner(d, "plantilla", "3");
            poner(d, "facturacio", "1000");
            poner(d, "participacio", "40");
            d.Aceptar->trigger();
        }
    };
    TFCapital d(nullptr);
    d.Grid = grid.get();
    EXPECT_FALSE(d.Anadir());
    // Four rows are the header, the two shareholders and the empty row left current for a third.
    ASSERT_EQ(grid->RowCount(), 4); // two shareholders and the row prepared for a third
    EXPECT_EQ(grid->Cells(2, 1), "1.000,00");
    EXPECT_EQ(grid->Cells(3, 2), "40,00");
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_TRUE(grid->Cells(0, 3).isEmpty());

    grid->setRow(1);
    guion = [&](DialogoFila& dm) {
        EXPECT_EQ(dm.Aceptar->text(), "Modificar");
        EXPECT_EQ(dm.Edit("nom")->text(), "A");
        poner(dm, "nom", "A2");
        dm.Aceptar->trigger();
    };
    TFCapital m(nullptr);
    m.Grid = grid.get();
    EXPECT_TRUE(m.Modificar());
    EXPECT_EQ(grid->Cells(0, 1), "A2");
}

// A stand-in for the form: the declaration grids and their total fields.
struct Propietario {
    QWidget w;
    StringGrid* mem5 = new StringGrid(&w);
    StringGrid* mem6 = new StringGrid(&w);
    Propietario() {
        mem5->setObjectName("mem2_5");
        mem6->setObjectName("mem2_6");
        for (StringGrid* g : {mem5, mem6}) {
            g->setColCount(11);
            g->setRowCount(2);
        }
        for (const char* n : {"mem2_5_11_4", "mem2_5_11_6", "mem2_5_11_7", "mem2_5_11_8",
                              "mem2_5_11_9", "mem2_6_11_2", "mem2_6_11_3"}) {
            (new TPBEditEx(&w))->setObjectName(n);
        }
    }
    // Reads the text of a total edit by its name, so the tests can check the totals the dialog
    // writes back.
    QString total(const char* n) const { return w.findChild<TPBEditEx*>(n)->text(); }
};

// The first declaration has no grant date, so it is accepted with its granted amounts left empty.
// The second has a grant date, so its empty granted cost is refused. Only the first row is written
// and counted in the totals.
TEST_F(Dialogos, SameExpensesDeclarationAsksForGrantedAmountsOnlyWithAGrantDate) {
    Propietario p;
    guion = [&](DialogoFila& d) {
        poner(d, "organisme", "ACC1O");
        poner(d, "titol", "Projecte");
        // The request date is stored as typed, 31/12/1999, and the amount is formatted as
        // 1.000,00.
        poner(d, "datasol", "31/12/1999");
        poner(d, "costprev", "1000");
        d.Aceptar->trigger(); // no grant date: accepted with the granted amounts empty
        poner(d, "organisme", "CDTI");
        poner(d, "titol", "Segon");
        poner(d, "datasol", "1-2-2017");
        poner(d, "costprev", "500");
        poner(d, "datacon", "01/03/2017");
        d.Aceptar->trigger();
    };
    TFmem2_5 d(&p.w);
    EXPECT_FALSE(d.Anadir());

    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.lastText(),
              u("El camp \"cost subvencionable atorgat del full adjunt de la declaració d'ajuts "
                "per a les mateixes despeses\" no pot estar buit"));
    EXPECT_EQ(p.mem5->Cells(3, 1), "31/12/1999");
    EXPECT_EQ(p.mem5->Cells(4, 1), "1.000,00");
    EXPECT_EQ(p.mem5->Cells(6, 1), "");
    // Three rows are the header, the accepted declaration and an empty row prepared for the next
    // one, whose column 2 stays empty because the second entry was refused.
    EXPECT_EQ(p.mem5->RowCount(), 3); // the prepared row for the next declaration
    EXPECT_TRUE(p.mem5->Cells(2, 2).isEmpty());
    EXPECT_EQ(p.total("mem2_5_11_4"), "1.000,00");
    EXPECT_EQ(p.total("mem2_5_11_6"), "0,00");
}

// "&Afegir" of the declaration dialogs shows its letter and answers to it.
TEST_F(Dialogos, TheDeclarationsAddButtonAnswersToItsLetter) {
    Propietario p;
    QString text;
    int premuts = 0;
    guion = [&](DialogoFila& d) {
        // The window has to be active, or there would be no focus widget to send Alt+A to. A
        // failed ASSERT here ends only the script, after which the dialog is closed as usual.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        text = qobject_cast<QToolButton*>(d.ToolBar1->widgetForAction(d.Aceptar))->text();
        QSignalSpy spy(d.Aceptar, &QAction::triggered);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() > 0; }, 2000));
        premuts = static_cast<int>(spy.count());
    };
    TFmem2_5 d(&p.w);
    d.Anadir();
    EXPECT_EQ(text.toStdString(), "&Afegir");
    EXPECT_EQ(premuts, 1);
}

// A request date before 2000 is emptied with a warning. A short date such as 5/6/2016 is stored
// zero-padded, the hidden aid type in column 2 is kept, and the totals are worked out again from
// the rows after the change.
TEST_F(Dialogos, DeMinimisDatesStartIn2000AndTotalsFollowTheRows) {
    Propietario p;
    p.mem6->setCells(2, 1, "tipus");
    guion = [&](DialogoFila& d) {
        poner(d, "datasol", "31/12/1999");
        salir(d);
        EXPECT_TRUE(d.Edit("datasol")->text().isEmpty());
        poner(d, "datasol", "5/6/2016");
        poner(d, "titol", "Projecte");
        poner(d, "organisme", "Ajuntament");
        poner(d, "cost", "1.500");
        poner(d, "import", "200,5");
        d.Aceptar->trigger();
    };
    p.mem6->setRow(1);
    TFmem2_6 d(&p.w);
    d.Grid = p.mem6;
    // Modificar reports true because the row was accepted even though the earlier date was
    // refused.
    EXPECT_TRUE(d.Modificar());

    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.lastText(), "La data ha de ser posterior a 01/01/2000");
    EXPECT_EQ(p.mem6->Cells(7, 1), "05/06/2016");
    EXPECT_EQ(p.mem6->Cells(2, 1), "tipus"); // hidden aid type carried through
    EXPECT_EQ(p.total("mem2_6_11_2"), "1.500,00");
    EXPECT_EQ(p.total("mem2_6_11_3"), "200,50");
}

} // namespace
