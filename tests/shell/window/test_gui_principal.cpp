/*
 * Tests of the main window, TFPrincipal, driven through its actions with FakeForm application
 * windows from the shell fixture. Each test builds its own window and checks what the fixture
 * records: the dialogs run (dialogs), the boxes shown and their scripted answers (ui.shown,
 * ui.answers), and the forms opened (forms). Whether FormActivate has been called matters, because
 * the first activation is what opens the manager. The cases cover that first opening, the exit
 * question and a child's veto, captions and bars, validating and saving, tiling, the configuration
 * checker, start-up with a broken configuration or registry, and the web address.
 */
#include "foundation/system/FileIOFaults.h"
#include "foundation/system/IniFile.h"
#include "shell/dialogs/UFJava.h"
#include "shell/errors/UInfoErrores2.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::FakeForm;
using praxa::test::ShellTest;

namespace {

// Helpers over ShellTest: openForm stores a file with a valid header and opens it, and count tells
// how many times a named dialog has been run.
class PrincipalTest : public ShellTest {
protected:
    FakeForm* openForm(TFPrincipal& w, const QString& name) {
        writeStored(name.toStdString(), header("PRAXA18", "31/05/2018"));
        w.AbrirSolicitud(name);
        // Assumes AbrirSolicitud appended exactly one form to the fixture's list, so the last one
        // is the window just opened.
        return forms.back();
    }
    int count(const QString& dialog) const {
        return int(std::count(dialogs.begin(), dialogs.end(), dialog));
    }
};

TEST_F(PrincipalTest, ManagerOpensExactlyOnceAtFirstActivation) {
    TFPrincipal w;
    // Before the window is shown and activated, AbrirPanel still reports true and no UPanel has
    // run.
    EXPECT_TRUE(w.AbrirPanel());
    EXPECT_EQ(count(QStringLiteral("UPanel")), 0);
    w.show();
    QApplication::processEvents();
    w.FormActivate();
    w.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(count(QStringLiteral("UPanel")), 1);
    // After the first activation AbrirPanel reports false, so later activations do not open the
    // manager again.
    EXPECT_FALSE(w.AbrirPanel());
    // The Panel action itself still opens it whenever asked.
    w.accion(QStringLiteral("Panel"))->trigger();
    EXPECT_EQ(count(QStringLiteral("UPanel")), 2);
}

TEST_F(PrincipalTest, ExitQuestionAndChildVeto) {
    TFPrincipal w;
    w.FormActivate(); // no manager during the exit cases
    FakeForm* form = openForm(w, QStringLiteral("A"));

    // No: everything stays open and nothing is closed.
    ui.answers = {MsgButton::No};
    // The answer No to "Desitja sortir?" makes close() return false and leaves the sub-window
    // open.
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(ui.lastText(), QStringLiteral("Desitja sortir?"));
    EXPECT_EQ(ui.shown.back().icon, praxa::MsgIcon::Question);

    // Yes, but the application window refuses: the program stays, the flag is reset.
    form->refuseClose = true;
    ui.answers = {MsgButton::Yes};
    EXPECT_FALSE(w.close());
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    // The exit flag set during the refused attempt is cleared again, so CancelarSalida reads
    // false.
    EXPECT_FALSE(w.CancelarSalida());

    // A second attempt asks again from a clean flag and closes.
    form->refuseClose = false;
    ui.answers = {MsgButton::Yes};
    const size_t before = ui.shown.size();
    EXPECT_TRUE(w.close());
    // Exactly one more box shows that the exit question is asked again and not skipped because of
    // the earlier attempt.
    EXPECT_EQ(ui.shown.size(), before + 1);
}

TEST_F(PrincipalTest, MenusToolBarsAndStatusBar) {
    TFPrincipal w;
    // Each row names an action by object name and gives its caption, shortcut text and status tip;
    // an empty QString or "" means the action has none.
    struct Item {
        const char* action;
        QString caption;
        const char* shortcut;
        QString hint;
    } items[] = {
        {"Nueva", QStringLiteral("&Nova"), "", QStringLiteral("Nova")},
        {"Panel", QStringLiteral("&Panell de control"), "", QStringLiteral("Panell de control")},
        {"EditCut1", QStringLiteral("&Retallar"), "Ctrl+X", QStringLiteral("Retallar")},
        {"EditCopy1", QStringLiteral("C&opiar"), "Ctrl+C", QStringLiteral("Copiar")},
        {"EditPaste1", QStringLiteral("&Enganxar"), "Ctrl+V", QStringLiteral("Enganxar")},
        {"Imprimir", QStringLiteral("&Imprimir Sol\u00b7licitud"), "",
         QStringLiteral("Imprimir Sol\u00b7licitud")},
        {"ConfigCentral", QStringLiteral("Confi&guraci\u00f3"), "Ctrl+G",
         QStringLiteral("Configuraci\u00f3")},
        {"Web", QStringLiteral("Web d'VARDA"), "", QString()},
        {"Zmas", QString(), "", QStringLiteral("Resoluci\u00f3n 1024")},
    };
    for (const Item& i : items) {
        SCOPED_TRACE(i.action);
        QAction* a = w.accion(QString::fromLatin1(i.action));
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), i.caption);
        // QKeySequence::toString gives an empty string for no shortcut, so the "" rows assert that
        // no shortcut is set.
        EXPECT_EQ(a->shortcut().toString(), QString::fromLatin1(i.shortcut));
        EXPECT_EQ(a->statusTip(), i.hint);
    }
    QStringList menus;
    for (QAction* m : w.menuBar()->actions()) {
        menus << m->text();
    }
    // The whole menu bar is compared, so both the order and the count of menus are checked.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&Fitxer"), QStringLiteral("&Modificaci\u00f3"),
                                  QStringLiteral("&Sol\u00b7licitud"), QStringLiteral("&Ajuda"),
                                  QStringLiteral("F&inestra")}));
    QStringList archivo;
    for (QAction* a : w.findChild<QToolBar*>(QStringLiteral("MArchivo"))->actions()) {
        archivo << a->objectName();
    }
    // Toolbar entries are compared by object name, in toolbar order.
    EXPECT_EQ(archivo, (QStringList{QStringLiteral("Salir"), QStringLiteral("Nueva"),
                                    QStringLiteral("Panel"), QStringLiteral("Guardar")}));
    EXPECT_FALSE(w.accion(QStringLiteral("Contenidos"))->isVisible());
    // With no application open, cascading is disabled; the validation test shows it enabled once
    // one is open.
    EXPECT_FALSE(w.accion(QStringLiteral("WindowCascade1"))->isEnabled());
    const auto labels = w.statusBar()->findChildren<QLabel*>();
    QStringList texts;
    for (QLabel* l : labels) {
        texts << l->text();
    }
    // The status bar labels are searched by text, so their order does not matter.
    EXPECT_TRUE(texts.contains(QStringLiteral("PRAXA 2018")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Versi\u00f3: 1.0")));
    // The applications folder is the program folder plus "Sol·licituds/", with a trailing slash.
    EXPECT_EQ(w.ObtenerRutaSolicitudes(),
              QString::fromStdString(program.string()) + QStringLiteral("/Sol\u00b7licituds/"));
}

TEST_F(PrincipalTest, ActionsOnTheActiveApplicationDoNothingWithoutOne) {
    TFPrincipal w;
    w.FormActivate();
    const size_t before = ui.shown.size();
    for (const char* a :
         {"Guardar", "Validar", "Editar", "Action1", "Borrador", "Imprimir", "Enviar"}) {
        // A disabled QAction ignores trigger(), so each action is enabled first to make sure its
        // handler runs even with no active application.
        w.accion(QString::fromLatin1(a))->setEnabled(true);
        w.accion(QString::fromLatin1(a))->trigger();
    }
    EXPECT_EQ(ui.shown.size(), before);
    EXPECT_FALSE(w.FErrores()->isVisible());
}

TEST_F(PrincipalTest, ValidateDocksTheErrorListOrReportsSuccess) {
    TFPrincipal w;
    w.FormActivate();
    w.show();
    FakeForm* form = openForm(w, QStringLiteral("A"));
    EXPECT_TRUE(w.accion(QStringLiteral("WindowCascade1"))->isEnabled());
    // During validation the form adds one error to the main window's list, which is what makes the
    // list dock appear.
    form->handle->onValidar = [&] {
        w.Errores().AnadirError(QStringLiteral("A"), QStringLiteral("El camp \u00e9s obligatori"),
                                nullptr);
    };
    w.ValidarExecute();
    EXPECT_TRUE(w.FErrores()->isVisible());
    EXPECT_EQ(form->handle->validados, 1);

    form->handle->onValidar = nullptr; // now valid: the list goes, the message comes
    w.ValidarExecute();
    EXPECT_FALSE(w.FErrores()->isVisible());
    EXPECT_EQ(ui.lastText(), QStringLiteral("Les dades han estat validades amb \u00e8xit."));

    // An application with a state is offered printing instead.
    form->handle->estado = QStringLiteral("Presentada");
    ui.answers = {MsgButton::No};
    w.ValidarExecute();
    EXPECT_EQ(form->handle->validados, 2);
    // Only the opening words of the printing offer are checked; the No answer declines it.
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("La sol\u00b7licitud ja ha estat")));

    // Saving asks the window to commit the edit first.
    form->handle->confirmar = false;
    w.GuardarExecute();
    // While the form refuses to commit the edit, nothing is saved.
    EXPECT_EQ(form->handle->guardados, 0);
    form->handle->confirmar = true;
    w.GuardarExecute();
    EXPECT_EQ(form->handle->guardados, 1);
}

TEST_F(PrincipalTest, WindowArrangementTilesTheApplications) {
    TFPrincipal w;
    w.FormActivate();
    // A fixed size gives a known viewport; with two windows, vertical tiling makes each one half
    // the viewport's width.
    w.resize(1000, 700);
    w.show();
    openForm(w, QStringLiteral("A"));
    openForm(w, QStringLiteral("B"));
    const auto subs = w.mdiArea()->subWindowList();
    const int width = w.mdiArea()->viewport()->width();
    w.accion(QStringLiteral("WindowTileVertical1"))->trigger();
    EXPECT_EQ(subs[0]->geometry().top(), subs[1]->geometry().top());
    EXPECT_EQ(subs[0]->width(), width / 2);
    w.accion(QStringLiteral("WindowTileHorizontal1"))->trigger();
    EXPECT_EQ(subs[0]->geometry().left(), subs[1]->geometry().left());
    EXPECT_EQ(subs[0]->width(), width);
    // Horizontal tiling stacks the windows at full width, the first one ending above the second
    // one's top.
    EXPECT_LT(subs[0]->geometry().bottom(), subs[1]->geometry().top());
}

TEST_F(PrincipalTest, ConfigurationCheckRunsTheCheckerWithTheWindowDisabled) {
    TFPrincipal w;
    w.FormActivate();
    // No configuration: "Error:" + the reason, and the window is enabled again.
    w.ProvalixExecute();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("Error:")));
    EXPECT_EQ(ui.shown.back().icon, MsgIcon::Error);

    // A minimal enciphered configuration lets the check get as far as running the checker.
    writeFileAtomic(program / "conf.bd",
                    praxa::test::enciphered("<?xml version=\"1.0\" encoding=\"UTF-8\"?><ini/>"));
    bool ran = false;
    // The program runner is replaced so the window's state can be checked at the moment of the
    // call: disabled, with the program named Provalix and a single argument that is an existing
    // path.
    shellServices().runProgram = [&](const std::string& prog, const std::vector<std::string>& args,
                                     const std::string&) {
        ran = true;
        EXPECT_FALSE(w.isEnabled());
        EXPECT_EQ(fs::path(prog).filename(), "Provalix");
        ASSERT_EQ(args.size(), 1u);
        EXPECT_TRUE(fs::exists(args[0]));
    };
    w.ProvalixExecute();
    EXPECT_TRUE(ran);
    // The window is enabled again after the checker returns.
    EXPECT_TRUE(w.isEnabled());
}

} // namespace

namespace {

TEST_F(PrincipalTest, StartUpGoesOnWhenTheConfigurationCannotBeReadOrStored) {
    // A Java runtime is found, so start-up stores its path in the configuration.
    fs::create_directories(program / "jre" / "bin");
    writeFileAtomic(program / "jre" / "bin" / "java", "", 0755);
    // The registry points JavaHome at the program's jre folder, whose bin/java was made executable
    // (0755), so start-up finds Java and tries to store its path.
    writeFileAtomic(program / "registry.ini",
                    "[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8]\n"
                    "JavaHome=%PROGRAMDIR%/jre\n");
    // Three ways conf.bd fails: removed, plain text that is not a stored file, or a valid file
    // whose next write is made to fail.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"missing", [&] { fs::remove(program / "conf.bd"); }},
        {"damaged", [&] { writeFileAtomic(program / "conf.bd", "no stored file"); }},
        {"cannot be rewritten",
         [&] {
             writeFileAtomic(program / "conf.bd", test::enciphered("<ini><java><valor/></java>"
                                                                   "</ini>"));
             failNextWritesForTesting(1);
         }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        prepare();
        ui.shown.clear();
        // A fresh window for each case, so each case's single box is its own.
        TFPrincipal w;
        w.ComprobarJava(); // returns instead of ending the program
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
        // The error names conf.bd; the stream adds the full text to a failure.
        EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("conf.bd")))
            << ui.lastText().toStdString();
        // "Configuració" is there to mend it.
        w.accion(QStringLiteral("ConfigCentral"))->trigger();
        EXPECT_EQ(count(QStringLiteral("FConfcentral")), 1);
        // Cleared so that the next case's FConfcentral count starts from zero again.
        dialogs.clear();
    }
}

TEST_F(PrincipalTest, ADamagedRegistryIsToldAsSuchNotAsAMissingJava) {
    const std::pair<const char*, std::string> cases[] = {
        {"garbled", std::string("PK\x03\x04\x00\x14\xff\xfe[SOFTWARE\n", 14)},
        {"cut inside a line", "[SOFTWARE\\JavaSoft\\Java Runtime Environment]\n"
                              "CurrentVersion=1.8\n[SOFTWARE\\JavaSoft\\Java Run"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        writeFileAtomic(program / "registry.ini", text);
        ui.shown.clear();
        TFPrincipal w;
        w.ComprobarJava();
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("registry.ini")) &&
                    ui.lastText().contains(QStringLiteral("malm\u00e8s")))
            << ui.lastText().toStdString();
        // The damage must be reported in its own words, not with the message for a missing Java.
        EXPECT_NE(ui.lastText(), TFJava::MensajeSinJava(1));
    }
}

TEST_F(PrincipalTest, WebActionOpensTheConfiguredAddress) {
    TFPrincipal w;
    w.accion(QStringLiteral("Web"))->trigger();
    // With no web entry configured, the action opens the default local address.
    EXPECT_EQ(ui.opened, std::vector<QString>{QStringLiteral("http://127.0.0.1:8718/")});
    writeFileAtomic(program / "praxa.ini", "[agency]\nweb=https://varda.example/\n");
    // Settings::reload is needed so the changed praxa.ini is read at all.
    Settings::reload();
    w.accion(QStringLiteral("Web"))->trigger();
    EXPECT_EQ(ui.opened.back(), QStringLiteral("https://varda.example/"));
    writeFileAtomic(program / "praxa.ini", "[agency]\n");
    Settings::reload();
    w.accion(QStringLiteral("Web"))->trigger();
    // An [agency] section without web= opens nothing, so the count stays at two, and the box names
    // the missing key.
    EXPECT_EQ(ui.opened.size(), 2u);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("web=")));
}

} // namespace
