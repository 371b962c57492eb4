// Field rules of the application form: exit checks, key filters, dates, postal
// codes, the company lookup, radio-like boxes, company sections, pickers, help
// buttons and the page rules of the validation.
#include "form/application/UVDRKCoop.h"
#include "form/application/UVDRKCoopReglas.h"
#include "form/company/DatosEmpresa.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/text/UMenErr.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/Teclado.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Test principal whose help display only records each request as file, height and width, in call
// order, and reports success, so tests can compare the help pages that buttons and ticks ask for
// without opening any window.
struct PrincipalAyuda : praxa::PrincipalConstants {
    bool MostrarAyuda(const QString& archivo, int alto, int ancho) override {
        ayudas.emplace_back(archivo, alto, ancho);
        return true;
    }
    std::vector<std::tuple<QString, int, int>> ayudas;
};

// Each test gets a fresh form opened on a newly created application file, with the scripted UI
// recording every box and notice the rules show.
class Reglas : public ::testing::Test {
protected:
    // The order matters: the program folder must exist, and the principal must be installed before
    // its applications folder is asked for the file path and before the form is built.
    void SetUp() override {
        ASSERT_TRUE(program.ok());
        praxa::setPrincipal(&principal);
        // Creates "app.mlv" in the principal's applications folder; the form opens it below by the
        // name without the extension.
        FicheroDatos::createApplicationFile(
            (principal.ObtenerRutaSolicitudes() + "app.mlv").toStdString());
        form = std::make_unique<TFVDRKCoop>();
        ASSERT_TRUE(form->Abrir("app"));
        // Boxes shown while the form opened are dropped, so each test counts only the boxes its
        // own steps cause.
        ui.shown.clear();
    }
    // The form is destroyed while the principal is still installed; the rule services are put back
    // to their defaults so a lookup or picker stub set by one test cannot answer in the next.
    void TearDown() override {
        form.reset();
        serviciosReglas() = serviciosPorDefecto();
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }
    // Looks up a named component of type W on the form; a missing name is reported with that name
    // through a non-fatal expectation.
    template <typename W = TPBEditEx> W* c(const char* name) const {
        W* w = form->Componente<W>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Sets the text and calls the field's exit handler directly, without moving the focus, so the
    // exit rule runs on exactly the typed value.
    void salir(const char* name, const QString& texto) {
        c(name)->setText(texto);
        c(name)->OnExit();
    }
    // The catalogue message with that number, as UMenErr gives it for "cat", so expectations
    // follow the catalogue's wording.
    static QString cat(const char* numero) {
        return QString::fromStdString(UMenErr::ObtenerMensaje(numero, "cat"));
    }
    // Clicks through QAbstractButton, so it works for any named button type of the form.
    void click(const char* name) { c<QAbstractButton>(name)->click(); }

    // Temporary program folder; SetUp stops at once if it could not be made.
    praxa::test::ProgramFolder program;
    PrincipalAyuda principal;
    // Stands in for message boxes: tests read the boxes from shown, queue the replies in answers
    // and read paste notices from notices.
    praxa::test::ScriptedUi ui;
    std::unique_ptr<TFVDRKCoop> form;
};

// Each case types a value, runs the exit rule and checks both the text the field keeps (empty when
// the rule refused it) and the one box shown.
TEST_F(Reglas, ExitChecks) {
    // A default box is a null QString, which marks "no box"; an empty but non-null text would
    // still demand one.
    struct Case {
        const char *field, *typed, *kept;
        QString box; // null: no box; "*": the validator's own text
    };
    const QString prefix = QString::fromUtf8("El codi postal ha de començar per 08, 17, 25 o 43.");
    // Catalogue message 2018 carries a "#año" placeholder that the form fills with the year; the
    // assertion catches a catalogue text without it, where replace would change nothing.
    const QString anyf = cat("2018").replace(QString::fromUtf8("#año"), "2018.");
    ASSERT_TRUE(anyf.contains("2018.")) << anyf.toStdString();
    // Reformat examples traced by the cases: "1234567L" is padded to eight digits, "01234567L";
    // "12,5" gets two decimals, "12,50"; "1234,5" also gets a thousands point, "1.234,50";
    // "1/2/2019" becomes "01/02/2019".
    for (const Case& k : {
             Case{"soldni", "1234567L", "01234567L", {}}, // padded, then judged
             Case{"soldni", "1234567Z", "", cat("2005")},
             Case{"dadescp", "28001", "", prefix},
             Case{"dadescp", "0800", "", cat("2010")},
             Case{"dadescorreo", "a@b.cat", "a@b.cat", {}},
             Case{"dadescorreo", "nope", "", cat("2009")},
             Case{"dadesexertanc", "2015", "", QString::fromUtf8("L'any haurà de ser 2016 o 2017")},
             Case{"dadesexertanc", "2017", "2017", {}},
             Case{"anyf", "2019", "", anyf},
             Case{"dadesplantilla", "0", "",
                  QString::fromUtf8("El camp plantilla ha de ser més gran que zero.")},
             Case{"dadesplantilla", "12,5", "12,50", {}},
             Case{"dadesporccapital", "50", "50,00", {}},
             Case{"dadesfac", "1234,5", "1.234,50", {}},
             Case{"despesa2019", "-3", "", cat("2013")},
             Case{"solimport", "99999999999", "", "*"},
             Case{"dginiral", "15/03/2021", "",
                  QString::fromUtf8("La data d'inici ha de ser de l'any 2018, 2019 o 2020")},
             Case{"dginiral", "1/2/2019", "01/02/2019", {}},
             Case{"dgfinral", "31/12/2024", "31/12/2024", {}},
             Case{"dgfinral_2", "31/12/2024", "",
                  QString::fromUtf8("La data de fi ha de ser de l'any 2018, 2019, 2020 o 2021")},
             Case{"dginiral_2", "30/02/2019", "", cat("2008")},
         }) {
        SCOPED_TRACE(std::string(k.field) + " " + k.typed);
        // Cleared per case so a box from an earlier case is never counted here.
        ui.shown.clear();
        salir(k.field, QString::fromUtf8(k.typed));
        EXPECT_EQ(c(k.field)->text(), QString::fromUtf8(k.kept));
        if (k.box.isNull()) {
            EXPECT_TRUE(ui.shown.empty()) << ui.lastText().toStdString();
        } else {
            // A refusal shows exactly one box; with "*" only that count is checked, because the
            // text comes from the validator.
            ASSERT_EQ(ui.shown.size(), 1u);
            if (k.box != "*") {
                EXPECT_EQ(ui.shown[0].text, k.box);
            }
        }
    }
    // The signature day against its month of 2018.
    c("solmesf")->setText("Febrer ");
    // The month field holds "Febrer " with a trailing space, as stored; against it day 30 is
    // emptied with catalogue message 1002.
    salir("soldiaf", "30");
    EXPECT_EQ(c("soldiaf")->text(), "");
    EXPECT_EQ(ui.lastText(), cat("1002"));
}

// Unlike salir, this leaves the field through the dispatcher's focus move, so the exit rule is
// triggered by the focus change itself.
TEST_F(Reglas, ExitRulesRunWhenTheFocusLeavesTheField) {
    form->show();
    auto* dni = c("soldni");
    form->Dispatcher().enfocar(dni);
    dni->setText("1234567Z");
    // Moving to solemp runs soldni's rule: the refused DNI shows one box, is emptied and keeps the
    // focus.
    form->Dispatcher().enfocar(c("solemp"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(dni->text(), "");
    EXPECT_EQ(form->focusWidget(), dni);
    // The form cannot commit its editing while a field refuses its value.
    dni->setText("X");
    // Committing runs the rule again on "X"; it refuses, so the commit fails and a second box
    // appears.
    EXPECT_FALSE(form->ConfirmarEdicion());
    EXPECT_EQ(ui.shown.size(), 2u);
}

// A box of the desktop: once it closes, the window is activated again and the
// focus handed back to the widget that had it when the box opened.
struct DesktopBox : praxa::test::ScriptedUi {
    // Records the widget holding the focus when the box opens, queues a zero-delay timer and then
    // answers through the scripted UI; the timer fires only once the event loop runs again, after
    // the form has reacted to the answer.
    praxa::MsgButton messageBox(const QString& title, const QString& text, praxa::MsgIcon icon,
                                praxa::MsgButtons buttons, praxa::MsgButton defaultButton,
                                QWidget* parent) override {
        // QPointer turns null if that widget is destroyed before the timer fires, so the restore
        // then only clears the focus.
        QPointer<QWidget> had = QApplication::focusWidget();
        QTimer::singleShot(0, [had] {
            if (QWidget* now = QApplication::focusWidget()) {
                now->clearFocus();
            }
            if (had) {
                had->setFocus(Qt::ActiveWindowFocusReason);
            }
        });
        return ScriptedUi::messageBox(title, text, icon, buttons, defaultButton, parent);
    }
};

// Uses real activation and a Tab key, so focus moves through Qt's own chain while the desktop-like
// box hands the focus back to whatever held it when it opened.
TEST_F(Reglas, ARefusedValueKeepsTheFocusAfterTheDesktopsBox) {
    DesktopBox box;
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // The company fields used below are only live while pj1 is ticked.
    c<TCheckBoxEx>("pj1")->setChecked(true);
    struct Case {
        const char *field, *refused, *next, *nextText, *nextAfter;
    };
    // The town goes with its refused postal code.
    for (const Case& k : {Case{"dadescp", "28001", "dadesmunici", "Girona", ""},
                          Case{"dadescorreo", "nope", "dadestel", "931234567", "931234567"},
                          Case{"dginiral", "15/03/2021", "dgfinral", "01/03/2020", "01/03/2020"}}) {
        SCOPED_TRACE(k.field);
        auto* field = c(k.field);
        auto* next = c(k.next);
        next->setText(k.nextText);
        form->Dispatcher().enfocar(field);
        field->setText(k.refused);
        box.shown.clear();
        // Tab leaves the field through Qt's focus chain, so the refusal must work without the
        // dispatcher's move.
        QTest::keyClick(field, Qt::Key_Tab);
        ASSERT_EQ(box.shown.size(), 1u);
        // Runs DesktopBox's queued restore; focus ends on the refused field only if it held the
        // focus when the box opened.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), field);
        // A selection left in the next field would mean it was entered and took the focus before
        // the box.
        EXPECT_FALSE(next->hasSelectedText());
        // The correction goes into the refused field.
        QTest::keyClicks(QApplication::focusWidget(), "1");
        EXPECT_EQ(field->text(), "1");
        EXPECT_EQ(next->text(), k.nextAfter);
        field->clear();
    }
}

// Start 01/03/2019 and end 01/03/2020 give a duration of "1", and the end date is copied into
// dgfinral_2.
TEST_F(Reglas, ProjectDatesAndDuration) {
    salir("dginiral", "01/03/2019");
    salir("dgfinral", "01/03/2020");
    EXPECT_EQ(c("projdurada")->text(), "1");
    EXPECT_EQ(c("dgfinral_2")->text(), "01/03/2020");
    // An end before the start is emptied; the duration and copies stay.
    salir("dgfinral", "01/01/2019");
    // The refused end is emptied with its own message, while the duration and the copy keep the
    // values from the last accepted end.
    EXPECT_EQ(c("dgfinral")->text(), "");
    EXPECT_EQ(ui.lastText(),
              QString::fromUtf8("La data d'acabament ha de ser posterior a la data d'inici."));
    EXPECT_EQ(c("projdurada")->text(), "1");
    EXPECT_EQ(c("dgfinral_2")->text(), "01/03/2020");
    // Emptying the start clears the duration and the start's copy in dginiral_2.
    salir("dginiral", "");
    EXPECT_EQ(c("projdurada")->text(), "");
    EXPECT_EQ(c("dginiral_2")->text(), "");
}

TEST_F(Reglas, PostalCodesLookUpTheirTown) {
    std::vector<QString> looked;
    MunicipioEncontrado answer{1, "Girona", QString::fromUtf8("Gironès")};
    // The stub captures answer by reference, so each later assignment changes what the next lookup
    // returns.
    serviciosReglas().municipio = [&](QWidget*, const QString& cp) {
        looked.push_back(cp);
        return answer;
    };
    salir("dadesgcp", "17001");
    EXPECT_EQ(c("dadesgmunicipi")->text(), "Girona");
    EXPECT_EQ(c("dadesgcomarca")->text(), QString::fromUtf8("Gironès"));
    EXPECT_TRUE(ui.shown.empty());
    // A default answer counts as "not found": a box is shown and the town stays empty.
    answer = {};
    salir("dadescp_1", "08999");
    EXPECT_EQ(ui.lastText(), QString::fromUtf8("No s'ha trobat cap codi amb aquesta numeració"));
    EXPECT_EQ(c("dadesmunici_1")->text(), "");
    // Codes with the wrong prefix or too few digits are refused before any lookup, so looked ends
    // with only the two valid codes.
    salir("dadescp", "28001");
    salir("dadescp_1", "0800");
    EXPECT_EQ(looked, (std::vector<QString>{"17001", "08999"}));

    // A refused code empties the town and comarca the previous code filled in.
    answer = {1, "Girona", QString::fromUtf8("Gironès")};
    // Both kinds of refusal, wrong prefix and four digits, must undo the town and comarca the
    // valid code had filled in.
    for (const char* refused : {"28001", "1700"}) {
        SCOPED_TRACE(refused);
        salir("dadesgcp", "17001");
        ASSERT_EQ(c("dadesgmunicipi")->text(), "Girona");
        salir("dadesgcp", refused);
        EXPECT_EQ(c("dadesgcp")->text(), "");
        EXPECT_EQ(c("dadesgmunicipi")->text(), "");
        EXPECT_EQ(c("dadesgcomarca")->text(), "");
    }
}

TEST_F(Reglas, ChangedNifOffersTheCompanyDataOnce) {
    std::vector<QString> asked;
    int filled = 0;
    // The load stub records the NIF and reports success; the fill stub only counts calls.
    serviciosReglas().cargarDatosEmpresa = [&](const QString& nif, std::function<void()>&) {
        asked.push_back(nif);
        return true;
    };
    serviciosReglas().rellenarDatosEmpresa = [&](TFVDRKCoop&) { ++filled; };
    auto* nif = c("solnif");
    nif->setText("A58818501");
    // Entering records the value the exit compares against; leaving with the same text asks
    // nothing.
    nif->OnEnter();
    nif->OnExit(); // unchanged
    EXPECT_TRUE(asked.empty());
    ui.answers.push_back(praxa::MsgButton::Yes);
    // salir calls no OnEnter, so the new NIF is compared against "A58818501" from the last entry;
    // the queued Yes answers the question box.
    salir("solnif", "B12345674");
    EXPECT_EQ(asked, std::vector<QString>{"B12345674"});
    EXPECT_EQ(ui.lastText(), "Vol carregar les dades de l'empresa amb NIF B12345674?");
    EXPECT_EQ(filled, 1);
    // The fill stub writes nothing, so the NIF copied into dadesdni comes from the form itself.
    EXPECT_EQ(c("dadesdni")->text(), "B12345674");
}

using praxa::test::teclear;

// Typed and pasted text go through one filter: a decimal digit of any script is
// read as its value (Arabic-Indic, full-width, Devanagari), a superscript or
// any other character is left out; the comma only while the text holds none.
TEST_F(Reglas, KeyFiltersTakeTypedAndPastedTextAlike) {
    // The window must be active for clipboard pasting and the synthetic key presses to reach the
    // fields.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    c<TCheckBoxEx>("pj1")->setChecked(true); // opens the company page
    struct Case {
        const char* field;
        const char* text;
        int selStart, selLength; // the input replaces this part; length 0: at the end
        const char* input;
        const char* result;
    };
    // Selection examples: "10,50" with ",50" selected takes "," and gives "10,"; with "10"
    // selected the comma is refused because ",50" still holds one; "0,50" all selected gives ",".
    for (const Case& k : {
             Case{"solimport", "12", 0, 0, ",", "12,"},
             Case{"solimport", "1,2", 0, 0, ",", "1,2"},
             Case{"despesa2019", "0,50", 0, 4, ",", ","}, // all selected
             Case{"despesa2019", "10,50", 2, 3, ",", "10,"},
             Case{"despesa2019", "10,50", 0, 2, ",", "10,50"},
             Case{"ind82020", "", 0, 0, ",", ","},
             Case{"ind32020", "5", 0, 0, "a", "5"},
             Case{"ind12020", "", 0, 0, "7", "7"},
             Case{"dadescp", "0", 0, 0, "x", "0"},
             Case{"dadescp", "0", 0, 0, "8", "08"},
             Case{"dadescp", "", 0, 0, "08\u0663\uFF120", "08320"},
             Case{"dadescp", "", 0, 0, "08 020", "08020"},
             Case{"solimport", "", 0, 0, "3\u0663\uFF13\u00B9", "333"},
             Case{"solimport", "", 0, 0, "-1.234,5,6", "1234,56"},
             Case{"ind52020", "", 0, 0, "\u0967\u0968", "12"}, // Devanagari
             Case{"ind12020", "", 0, 0, "\u00B9", ""},
         }) {
        // Each case runs typed and pasted, and both must give the same text.
        for (const bool pasted : {false, true}) {
            SCOPED_TRACE(std::string(k.field) + " " + k.text + (pasted ? " pasted " : " typed ") +
                         k.input);
            auto* e = c(k.field);
            form->Dispatcher().enfocar(e);
            e->setText(k.text);
            // Moves the cursor to the end without selecting, so a case with selection length 0
            // appends its input.
            e->end(false);
            if (k.selLength > 0) {
                e->setSelection(k.selStart, k.selLength);
            }
            if (pasted) {
                QApplication::clipboard()->setText(QString::fromUtf8(k.input));
                e->paste();
            } else {
                teclear(e, QString::fromUtf8(k.input));
            }
            EXPECT_EQ(e->text().toStdString(), k.result);
            e->clear();
        }
    }
    // No filtering case may open a box; what a paste leaves out is reported only as a notice.
    EXPECT_TRUE(ui.shown.empty()) << ui.lastText().toStdString();
    // A paste says what it left out and which digits it read as others.
    auto* e = c("solimport");
    form->Dispatcher().enfocar(e);
    ui.notices.clear();
    // The space is dropped without being named in the notice; only "¹" and "x" are listed as left
    // out, and the Arabic-Indic three as replaced.
    QApplication::clipboard()->setText(QString::fromUtf8("3\u0663\u00B9x 5"));
    e->paste();
    EXPECT_EQ(e->text(), "335");
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.lastNotice().toStdString(),
              "Aquests caràcters no s'admeten en aquest camp i no s'han afegit: «¹», «x». "
              "Aquests caràcters no es poden desar i s'han substituït: «\u0663» per «3».");
}

// A stored value the form cannot take (a damaged file) is judged when the user
// tabs through it, with the rule's text, and stays as it is; once edited, the
// field's own rule empties what breaks it.
TEST_F(Reglas, LeavingAFieldUneditedJudgesItButNeverChangesIt) {
    // Stored values are placed with setText, so no typing filter touches them before the focus
    // arrives.
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    c<TCheckBoxEx>("pj1")->setChecked(true);
    const QString major = QString::fromUtf8("El valor introduït ha de ser menor o igual que ");
    // Seventeen digits, more than any of these fields takes.
    const char* const damaged = "12345678901234567";
    struct Case {
        const char* field;
        const char* stored;
        const char* typed; // null: left without editing; '\b' a backspace
        const char* left;
        QString box;
    };
    // A case left unedited keeps its stored text and shows the rule's box; despesa2019 accepts the
    // damaged amount silently.
    for (const Case& k : {
             Case{"ind52017", damaged, nullptr, damaged, major + "999.999,99."},
             Case{"ind32017", damaged, nullptr, damaged, major + "9.999.999.999,99."},
             Case{"ind22017", damaged, nullptr, damaged, cat("2002")},
             Case{"solimport", damaged, nullptr, damaged, major + "9.999.999.999,99."},
             Case{"despesa2019", damaged, nullptr, damaged, {}}, // an amount, beyond the range
             Case{"dadescp", "99999", nullptr, "99999",
                  QString::fromUtf8("El codi postal ha de començar per 08, 17, 25 o 43.")},
             Case{"soldni", "1234567Z", nullptr, "1234567Z", cat("2005")},
             // Shown without thousands points while in the field, given back as stored.
             Case{"ind52018", "1.234,50", nullptr, "1.234,50", {}},
             Case{"ind52018", "1234,5", nullptr, "1234,5", {}},
             // The field takes no more digits: the user shortens the value.
             Case{"ind52017", damaged, "\b", "", major + "999.999,99."},
             Case{"ind32017", damaged, "\b", "", major + "9.999.999.999,99."},
             Case{"ind22017", damaged, "\b", "", cat("2002")},
             Case{"solimport", damaged, "\b", "", major + "9.999.999.999,99."},
             Case{"ind52018", "1234,5", "6", "1.234,56", {}},
         }) {
        SCOPED_TRACE(std::string(k.field) + " " + k.stored + " " + (k.typed ? k.typed : "-"));
        auto* e = c(k.field);
        e->setText(QString::fromUtf8(k.stored));
        ui.shown.clear();
        form->Dispatcher().enfocar(e);
        if (k.typed) {
            // End puts the cursor after the stored text so the backspace or digit acts at its end.
            QTest::keyClick(e, Qt::Key_End);
            for (const char* t = k.typed; *t; ++t) {
                if (*t == '\b') {
                    // One backspace counts as an edit, so the field's own rule empties the still
                    // oversized value.
                    QTest::keyClick(e, Qt::Key_Backspace);
                } else {
                    QTest::keyClicks(e, QString(QChar(*t)));
                }
            }
        }
        // Leaving for solemp runs the exit rule that the checks below judge.
        form->Dispatcher().enfocar(c("solemp"));
        EXPECT_EQ(e->text().toStdString(), k.left);
        if (k.box.isNull()) {
            EXPECT_TRUE(ui.shown.empty()) << ui.lastText().toStdString();
        } else {
            ASSERT_EQ(ui.shown.size(), 1u);
            EXPECT_EQ(ui.shown[0].text.toStdString(), k.box.toStdString());
        }
        // Focuses solemp again in case the refusal kept the focus on the field, so the next case
        // starts from the same place.
        form->Dispatcher().enfocar(c("solemp"));
    }
}

// Every field check runs whatever filled the field. What the user typed and the
// rule refuses is emptied; what the company reply or a stored file put there is
// only told (the focus goes on where the user sent it) and stays for the user to
// mend, and the validation names it with the rule's own message until then.
TEST_F(Reglas, EveryFieldCheckRunsWhateverFilledTheField) {
    const QString major = QString::fromUtf8("El valor introduït ha de ser menor o igual que ");
    // Tecleado is typed by the user, Empresa comes from a company reply and Fichero from a stored
    // application file.
    enum Fuente { Tecleado, Empresa, Fichero };
    struct Case {
        const char* field;
        const char* value;
        QString box;
        std::vector<Fuente> fuentes;
        const char* month = nullptr; // solmesf, for the signature day
    };
    const std::vector<Case> cases = {
        {"dadescp",
         "8001",
         QString::fromUtf8("El codi postal ha de començar per 08, 17, 25 o 43."),
         {Tecleado, Empresa, Fichero}},
        {"dadestel", "93000", cat("2003"), {Tecleado, Empresa, Fichero}},
        {"anyf",
         "2019",
         cat("2018").replace(QString::fromUtf8("#año"), "2018."),
         {Tecleado, Empresa, Fichero}},
        {"dadesexertanc",
         "2015",
         QString::fromUtf8("L'any haurà de ser 2016 o 2017"),
         {Tecleado, Empresa, Fichero}},
        {"soldni", "1234567Z", cat("2005"), {Tecleado, Fichero}},
        {"dadescorreo", "nope", cat("2009"), {Tecleado, Fichero}},
        {"dadesgcp",
         "28001",
         QString::fromUtf8("El codi postal ha de començar per 08, 17, 25 o 43."),
         {Fichero}},
        {"dadesfac", ",", cat("2013"), {Tecleado, Fichero}},
        {"solimport", "99999999999", major + "9.999.999.999,99.", {Tecleado, Fichero}},
        {"ind52017", "1234567", major + "999.999,99.", {Tecleado, Fichero}},
        {"ind12019", "2", QString::fromUtf8("Només poden posar 0 o 1"), {Tecleado, Fichero}},
        {"dginiral",
         "15/03/2021",
         QString::fromUtf8("La data d'inici ha de ser de l'any 2018, 2019 o 2020"),
         {Tecleado, Fichero}},
        {"soldiaf", "31", cat("1002"), {Tecleado, Fichero}, "Febrer "},
    };
    // Sources run in this order: typed and company cases use the form from SetUp, and only the
    // file source reopens it.
    for (const Fuente fuente : {Tecleado, Empresa, Fichero}) {
        std::vector<const Case*> en;
        for (const Case& k : cases) {
            if (std::find(k.fuentes.begin(), k.fuentes.end(), fuente) != k.fuentes.end()) {
                en.push_back(&k);
            }
        }
        if (fuente == Fichero) {
            // Besides each case value, the file stores pj1 ticked and the month "Febrer " so the
            // company fields are live and the signature day has its month.
            FicheroDatos::modifyApplicationFile(
                (principal.ObtenerRutaSolicitudes() + "app.mlv").toStdString(),
                [&](FicheroDatos::TXMLSolicitudType s) {
                    auto campos = s.Get_datos().Get_campos();
                    for (const auto& [nombre, valor] :
                         std::vector<std::pair<std::string, std::string>>{{"pj1", "S"},
                                                                          {"solmesf", "Febrer "}}) {
                        auto campo = campos.Add();
                        campo.Set_nombre(nombre);
                        campo.Set_valor(valor);
                    }
                    for (const Case* k : en) {
                        auto campo = campos.Add();
                        campo.Set_nombre(k->field);
                        campo.Set_valor(k->value);
                    }
                });
            // The old form is destroyed and the new one reads the modified file, so every case
            // value arrives from the file.
            form = std::make_unique<TFVDRKCoop>();
            ASSERT_TRUE(form->Abrir("app"));
        }
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        c<TCheckBoxEx>("pj1")->setChecked(true);
        if (fuente == Empresa) {
            // The reply carries exactly the four values the Empresa cases expect: postal code
            // 8001, phone 93000, founding year 2019 and exercise year 2015.
            RellenarDatosEmpresa(
                *form, LeerEmpreses("<empreses><empresa><cp>8001</cp><telefon>93000</telefon>"
                                    "<anyfund>2019</anyfund><dadeseco><exercici><any>2015</any>"
                                    "</exercici></dadeseco></empresa></empreses>"));
        }
        for (const Case* k : en) {
            SCOPED_TRACE(std::string(k->field) + " " + k->value + " from source " +
                         std::to_string(fuente));
            auto* e = c(k->field);
            auto* next = c("solemp");
            if (k->month) {
                c("solmesf")->setText(k->month);
            }
            ui.shown.clear();
            form->Dispatcher().enfocar(e);
            if (fuente == Tecleado) {
                // Selecting all first makes the typed value replace whatever the field held
                // before.
                e->selectAll();
                praxa::test::teclear(e, QString::fromUtf8(k->value));
            }
            form->Dispatcher().enfocar(next);
            ASSERT_EQ(ui.shown.size(), 1u) << ui.lastText().toStdString();
            EXPECT_EQ(ui.shown[0].text, k->box);
            // A typed refusal keeps the focus on the field; a value from the reply or file lets it
            // move on to solemp.
            EXPECT_EQ(form->Dispatcher().actual(), fuente == Tecleado ? e : next);
            principal.errores.LimpiarErrores();
            // Validates the whole form and keeps only rows for this control whose message contains
            // the rule's text.
            form->Validar();
            QStringList rows;
            for (const auto& row : principal.errores.rows) {
                if (row.control == e && row.mensaje.contains(k->box)) {
                    rows << row.mensaje;
                }
            }
            // Emptied typed values leave nothing to report, while kept values give one row naming
            // the field, its value and the rule.
            if (fuente == Tecleado) {
                EXPECT_EQ(e->text(), "");
                EXPECT_TRUE(rows.isEmpty()) << rows.join('\n').toStdString();
            } else {
                EXPECT_EQ(e->text(), QString::fromUtf8(k->value));
                ASSERT_EQ(rows.size(), 1) << principal.errores.rows.size();
                EXPECT_EQ(rows[0], QStringLiteral("El camp \"%1\" (\"%2\"): %3")
                                       .arg(e->NombreCampo(), QString::fromUtf8(k->value), k->box));
            }
        }
    }
}

// Entering the amount selects it whole, so typing replaces it without reformatting or boxes until
// the field is left.
TEST_F(Reglas, AnAmountIsTypedOverItsSelectionAndJudgedOnlyWhenLeft) {
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    auto* despesa = c("despesa2019");
    auto* altra = c("despesa2020");
    struct Case {
        const char *shown, *typed, *whileTyping, *left, *total;
        bool refused;
    };
    for (const Case& k :
         {Case{"0,50", ",75", ",75", "0,75", "0,75", false},
          Case{"", ",5", ",5", "0,50", "0,50", false}, Case{"", ",", ",", "", "0,00", true}}) {
        SCOPED_TRACE(std::string(k.shown) + " " + k.typed);
        despesa->setText(k.shown);
        ui.shown.clear();
        form->Dispatcher().enfocar(despesa); // tabbing in selects the whole amount
        QTest::keyClicks(despesa, k.typed);
        EXPECT_EQ(despesa->text(), k.whileTyping);
        EXPECT_TRUE(ui.shown.empty()) << ui.lastText().toStdString();
        form->Dispatcher().enfocar(altra);
        EXPECT_EQ(despesa->text(), k.left);
        // The total over the years is recomputed when the amount is left.
        EXPECT_EQ(c("despesatotalanys")->text(), k.total);
        EXPECT_EQ(ui.shown.size(), k.refused ? 1u : 0u);
    }
}

// pj1 and pj2 tick like radio buttons; each enables its own company fields, and the shared capital
// grid keeps its cells while either is ticked.
TEST_F(Reglas, CompanySectionsFollowTheApplicantType) {
    auto* pj1 = c<TCheckBoxEx>("pj1");
    auto* pj2 = c<TCheckBoxEx>("pj2");
    c("solemp")->setText("Empresa SL");
    pj1->setChecked(true);
    EXPECT_TRUE(c("dadesgdirecc")->isEnabled());
    // Enabled, disabled and copied fields differ in colour: idle when enabled, white for dadesnom
    // which mirrors solemp, disabled for fields turned off.
    EXPECT_EQ(c("dadesgdirecc")->Color(), praxa::kColorIdle);
    EXPECT_FALSE(c("dadesnom")->isEnabled());
    EXPECT_EQ(c("dadesnom")->Color(), praxa::kColorWhite);
    EXPECT_EQ(c("dadesnom")->text(), "Empresa SL");
    EXPECT_FALSE(c("dadesnom_2")->isEnabled()); // the establishment is pj2's
    EXPECT_TRUE(c<praxa::StringGrid>("GridCapital")->isEnabled());

    c("dadesgdirecc")->setText("Carrer 1");
    c<praxa::StringGrid>("GridCapital")->setCells(0, 1, "Soci");
    // Switching to pj2 empties and disables pj1's address, but the grid still holds "Soci".
    pj2->setChecked(true); // unticks pj1
    EXPECT_FALSE(pj1->isChecked());
    EXPECT_TRUE(c("dadesnom_2")->isEnabled());
    EXPECT_FALSE(c("dadesgdirecc")->isEnabled());
    EXPECT_EQ(c("dadesgdirecc")->text(), "");
    EXPECT_EQ(c("dadesgdirecc")->Color(), praxa::kColorDisabled);
    EXPECT_EQ(c<praxa::StringGrid>("GridCapital")->Cells(0, 1), "Soci");

    c<TCheckBoxEx>("lucre_si")->setChecked(true);
    // With neither ticked, the profit box is unticked and its group no longer required, and the
    // grid is cut back to two empty rows and disabled.
    pj2->setChecked(false);
    EXPECT_FALSE(c("dadesdirecc")->isEnabled());
    EXPECT_FALSE(c<TCheckBoxEx>("lucre_si")->isChecked());
    EXPECT_FALSE(c<TCheckBoxEx>("lucre_si")->Grupo()->Obligado);
    auto* grid = c<praxa::StringGrid>("GridCapital");
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->Cells(0, 1), "");
    EXPECT_FALSE(grid->isEnabled());
}

TEST_F(Reglas, RadioBoxesAndTheirDependants) {
    // sol41 enables observacions1 and makes it required; ticking sol42 unticks sol41, disables the
    // memo and empties it.
    c<TCheckBoxEx>("sol41")->setChecked(true);
    auto* memo = c<TMemoEx>("observacions1");
    EXPECT_TRUE(memo->isEnabled());
    EXPECT_TRUE(memo->Obligado());
    memo->setText("text");
    c<TCheckBoxEx>("sol42")->setChecked(true);
    EXPECT_FALSE(c<TCheckBoxEx>("sol41")->isChecked());
    EXPECT_FALSE(memo->isEnabled());
    EXPECT_EQ(memo->Text(), "");
    // Unticking leaves the group all unticked.
    c<TCheckBoxEx>("sol9")->setChecked(true);
    c<TCheckBoxEx>("sol9")->setChecked(false);
    EXPECT_FALSE(c<TCheckBoxEx>("sol10")->isChecked());

    // The harassment declaration shows its page, with its help page first.
    QTabWidget* tabs = form->Componentes().AdvPageControl1;
    const auto shown = [&] { return tabs->isTabVisible(tabs->indexOf(c<QWidget>("pagina6b"))); };
    c<TCheckBoxEx>("sol4_1")->setChecked(true);
    EXPECT_TRUE(shown());
    ASSERT_EQ(principal.ayudas.size(), 1u);
    // Help requests are tuples of file, height and width, so this page's help is 200 high and 350
    // wide.
    EXPECT_EQ(principal.ayudas[0], std::make_tuple(QString("ajuda68.rvf"), 200, 350));
    // Ticking sol3_1 asks first; No keeps sol4_1 and its page and leaves sol3_1 unticked, while
    // Yes switches the tick and hides the page.
    ui.answers.push_back(praxa::MsgButton::No);
    c<TCheckBoxEx>("sol3_1")->setChecked(true);
    EXPECT_TRUE(c<TCheckBoxEx>("sol4_1")->isChecked());
    EXPECT_FALSE(c<TCheckBoxEx>("sol3_1")->isChecked());
    EXPECT_TRUE(shown());
    ui.answers.push_back(praxa::MsgButton::Yes);
    c<TCheckBoxEx>("sol3_1")->setChecked(true);
    EXPECT_FALSE(shown());
    EXPECT_EQ(ui.shown.size(), 2u);
}

TEST_F(Reglas, TextRules) {
    const QString name19(19, QChar('x'));
    // Nineteen characters is one below the minimum: the text is kept and copied into solproject_1,
    // and only the box tells the rule.
    salir("solproject_2", name19);
    EXPECT_EQ(c("solproject_2")->text(), name19);
    EXPECT_EQ(c("solproject_1")->text(), name19);
    EXPECT_EQ(ui.lastText(),
              QString::fromUtf8("El camp ha de tindre com a mínim 20 caràcters i màxim 100"));

    // The first name is trimmed and joined with the second surname into solnombre and
    // dadesreplegal.
    c("dadesreplegalnom")->setText(" Anna ");
    c("dadesreplegalcognom2")->setText("Puig");
    EXPECT_EQ(c("solnombre")->text(), "Anna Puig");
    EXPECT_EQ(c("dadesreplegal")->text(), "Anna Puig");

    auto* memo = c<TMemoEx>("dadgmem");
    QStringList lines;
    for (int i = 1; i <= 20; ++i) {
        lines << QString::number(i);
    }
    // The clipboard uses "\n" while the memo text reads back with "\r\n" line breaks.
    QApplication::clipboard()->setText(lines.join("\n"));
    memo->paste();
    // A paste of twenty lines keeps only the first fifteen, and Return adds no line at that limit.
    EXPECT_EQ(memo->Text(), lines.mid(0, 15).join("\r\n"));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->Text(), lines.mid(0, 15).join("\r\n"));
    // A summary the program sets (a stored application) is kept whole.
    memo->setText(lines.join("\r\n"));
    EXPECT_EQ(memo->Text(), lines.join("\r\n"));
}

TEST_F(Reglas, PickersAndHelpButtons) {
    std::vector<std::pair<QString, QString>> lists;
    std::optional<QString> choice;
    // The picker stub records the list file and current value and returns choice; an empty
    // optional acts as a cancel.
    serviciosReglas().seleccion = [&](QWidget*, const QString& lista, const QString& actual) {
        lists.emplace_back(lista, actual);
        return choice;
    };
    c("entitat_jur")->setText("SL");
    c<TCheckBoxEx>("pj2")->setChecked(true); // the pickers are company controls
    // The current value the picker receives is the one set after pj2 was ticked.
    c("entitat_jur")->setText("SL");
    click("Bentitat_jur"); // cancelled
    EXPECT_EQ(c("entitat_jur")->text(), "SL");
    choice = "Cooperativa";
    click("Bdadesgdimensio");
    EXPECT_EQ(c("dadesgdimensio")->text(), "Cooperativa");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0], std::make_pair(QString("Llistats/TipoEmpresa.bd"), QString("SL")));
    EXPECT_EQ(lists[1].first, "Llistats/dimensio.bd");

    ListaCodigos pedida{};
    // The code stub checks the note shown with the list and always returns "6201".
    serviciosReglas().codigo = [&](QWidget*, ListaCodigos l, const QString&, const QString& nota) {
        pedida = l;
        EXPECT_TRUE(nota.startsWith(QString::fromUtf8("A l'hora de cercar el seu epígraf")));
        return std::optional<QString>("6201");
    };
    click("BitBtn1");
    EXPECT_EQ(pedida, ListaCodigos::IAE);
    EXPECT_EQ(c("dadesiae")->text(), "6201");

    // Pickers that only fill hidden fields are hidden with them.
    for (const auto& [button, hidden] :
         {std::pair{"btnAny", true}, std::pair{"Btecnologies", true}, std::pair{"BitBtnMes", false},
          std::pair{"bt_ruta", false}}) {
        EXPECT_EQ(c<QWidget>(button)->isHidden(), hidden) << button;
    }

    principal.ayudas.clear();
    // Each button requests one help page, so the recorded files and sizes must follow the click
    // order.
    for (const char* button :
         {"BitBtn2", "btnQuirel", "BitBtn20", "BitBtn9", "BitBtn19", "BitBtn10"}) {
        click(button);
    }
    EXPECT_EQ(principal.ayudas,
              (std::vector<std::tuple<QString, int, int>>{{"ajuda35.rvf", 410, 600},
                                                          {"Ajuda28.rvf", 400, 500},
                                                          {"Ajuda119.rvf", 300, 350},
                                                          {"Ajuda120.rvf", 250, 350},
                                                          {"Ajuda116.rvf", 250, 350},
                                                          {"ajuda30.rvf", 475, 650}}));
}

TEST_F(Reglas, ShippedListsBehindThePickers) {
    // Copies the shipped postal code list into the test program folder, so the default lookup
    // service reads a real file.
    QDir(program.path()).mkdir("Llistats");
    ASSERT_TRUE(
        QFile::copy(PRAXA_PROGRAM_DIR "/Llistats/cp.bd", program.filePath("Llistats/cp.bd")));
    salir("dadesgcp", "17001");
    EXPECT_EQ(c("dadesgmunicipi")->text(), "Girona");
    EXPECT_EQ(c("dadesgcomarca")->text(), QString::fromUtf8("Gironès"));
    // A list that is not there (or cannot be read) fills nothing and is named.
    c<TCheckBoxEx>("pj2")->setChecked(true);
    // No AmbitSectorial.bd is copied, so the picker shows one box naming the list and leaves
    // "Salut" as it was.
    c("ambit_sec")->setText("Salut");
    click("Bambit_sec");
    EXPECT_EQ(c("ambit_sec")->text(), "Salut");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.lastText().contains("AmbitSectorial.bd")) << ui.lastText().toStdString();
}

TEST_F(Reglas, RemovingTheAttachedReport) {
    // The report is looked for in a folder named after the application, inside the applications
    // folder.
    const QString folder = principal.ObtenerRutaSolicitudes() + "app";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile report(folder + "/memoria.pdf");
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.close();
    c("ruta")->setText("memoria.pdf");
    // The queued Yes confirms the removal: the file is deleted, ruta is emptied and a confirmation
    // box follows.
    ui.answers.push_back(praxa::MsgButton::Yes);
    click("BitBtn3");
    EXPECT_EQ(c("ruta")->text(), "");
    EXPECT_FALSE(QFile::exists(folder + "/memoria.pdf"));
    EXPECT_EQ(ui.lastText(), "Fitxer esborrat correctament.");
    c("ruta")->setText("altra.pdf");
    // A name with no file in the folder only gets a box, and ruta keeps its text.
    click("BitBtn3");
    EXPECT_EQ(ui.lastText(), "El fitxer no es troba al directori.");
    EXPECT_EQ(c("ruta")->text(), "altra.pdf");
}

TEST_F(Reglas, PageRules) {
    auto& errores = principal.errores;
    // Validates one page from a cleared error list and returns the object names of the controls it
    // reports, in report order.
    const auto mensajes = [&](const char* page) {
        errores.LimpiarErrores();
        form->ValidarPagina(QString::fromLatin1(page));
        QStringList out;
        for (const auto& row : errores.rows) {
            out << row.control->objectName();
        }
        return out;
    };
    auto* grid = c<praxa::StringGrid>("GridCapital");
    // An empty capital grid gives one error with the grid's own "cannot be empty" message.
    EXPECT_EQ(mensajes("sc2"), QStringList{"GridCapital"});
    EXPECT_EQ(errores.rows[0].mensaje,
              QString::fromUtf8("El camp \"distribució de capital\" no pot estar buit."));
    grid->setRowCount(3);
    grid->setCells(1, 1, "5");
    grid->setCells(3, 1, "60");
    grid->setCells(1, 2, "5");
    grid->setCells(3, 2, "30");
    // With these cells the page still asks for the grid to be filled in; changing the "30" to "40"
    // clears the error.
    EXPECT_EQ(mensajes("sc2"), QStringList{"GridCapital"});
    EXPECT_TRUE(errores.rows[0].mensaje.startsWith("Ha de reomplir"));
    grid->setCells(3, 2, "40");
    EXPECT_TRUE(mensajes("sc2").isEmpty());

    // On the page as opened only solinvpre is named; with the import 1.000,01 over an investment
    // of 1.000,00 the error moves to solimport.
    EXPECT_EQ(mensajes("sc1"), QStringList{"solinvpre"});
    c("solimport")->setText("1.000,01");
    c("solinvpre")->setText("1.000,00");
    EXPECT_EQ(mensajes("sc1"), QStringList{"solimport"});
    c("prestotproj")->setText("10,00");
    c("total_costsubv")->setText("20,00");
    // A project budget of 10,00 against a subsidised cost of 20,00 names prestotproj on page sc10.
    EXPECT_EQ(mensajes("sc10"), QStringList{"prestotproj"});
    EXPECT_EQ(mensajes("sc8"), QStringList{"dp"});
    EXPECT_EQ(mensajes("sc7"), QStringList{"ruta"});
}

} // namespace
