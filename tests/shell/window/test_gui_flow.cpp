// A new user's round: create an application, open it in the application form,
// save, close, reopen and delete it, through the manager and the main window.
#include "form/application/UVDRKCoop.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UMenErr.h"
#include "foundation/xml/FicheroDatos.h"
#include "shell/manager/NombreEdit.h"
#include "shell/manager/Tabla.h"
#include "shell/manager/UNsolicitud.h"
#include "shell/window/ShellWiring.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::ScriptedUi;
using praxa::test::ShellTest;

namespace {

class FlowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        wireShellServices();
    }
    void TearDown() override {
        setTextoMensaje({});
        ShellTest::TearDown();
    }
};

TEST_F(FlowTest, CreateOpenSaveCloseReopenDelete) {
    TFPrincipal w;
    w.FormActivate();
    w.show();
    dialogs.clear();
    // New: the dialog creates "Empresa", then the manager opens it.
    dialogScript.push_back([](QDialog& d) {
        auto& nueva = static_cast<TNsolicitud&>(d);
        nueva.Edit1->setText(QStringLiteral("Empresa"));
        nueva.AcceptaExecute();
        return d.result();
    });
    dialogScript.push_back([](QDialog& d) {
        auto& panel = static_cast<TUPanel&>(d);
        panel.CargarLista();
        panel.Seleccionar({QStringLiteral("Empresa")});
        panel.ObrirExecute();
        return d.result();
    });
    w.NuevaExecute();
    ASSERT_EQ(dialogs,
              (std::vector<QString>{QStringLiteral("Nsolicitud"), QStringLiteral("UPanel")}));
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
    auto* form = qobject_cast<TFVDRKCoop*>(w.mdiArea()->subWindowList()[0]->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Nombre, QStringLiteral("Empresa"));

    // Opened and closed untouched, an application asks nothing.
    const auto cerrarSinPregunta = [&] {
        ui.shown.clear();
        w.CerrarSolicitudes();
        QApplication::processEvents();
        EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
        EXPECT_TRUE(ui.shown.empty()) << ui.lastText().toStdString();
    };
    const auto reabrir = [&w] {
        TUPanel panel(&w);
        panel.CargarLista();
        panel.Seleccionar({QStringLiteral("Empresa")});
        panel.ObrirExecute();
        return qobject_cast<TFVDRKCoop*>(w.mdiArea()->subWindowList().value(0)->widget());
    };
    cerrarSinPregunta();
    form = reabrir();
    ASSERT_NE(form, nullptr);

    // Save through the main window, then close the window.
    const std::string before = readFileBytes(apps / "Empresa.mlv");
    w.accion(QStringLiteral("Guardar"))->trigger();
    EXPECT_NE(readFileBytes(apps / "Empresa.mlv"), before);
    w.CerrarSolicitudes();
    QApplication::processEvents();
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());

    // Reopened from the manager, saved, it is closed untouched without a question.
    ASSERT_NE(reabrir(), nullptr);
    cerrarSinPregunta();

    // An error raised as a message number in a handler of the form shows that
    // number's text.
    ASSERT_TRUE(QFile::copy(PRAXA_PROGRAM_DIR "/libTervola.so",
                            QString::fromStdString((program / "libTervola.so").string())));
    form = reabrir();
    ASSERT_NE(form, nullptr);
    ui.shown.clear();
    guarded([] { throw MessageNumberError("1001"); }, form);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown[0].text.toStdString(), UMenErr::ObtenerMensaje("1001", "cat"));
    EXPECT_NE(ui.shown[0].text, "1001");
    w.CerrarSolicitudes();
    QApplication::processEvents();

    // Delete.
    TUPanel panel(&w);
    panel.CargarLista();
    panel.Seleccionar({QStringLiteral("Empresa")});
    ui.answers = {MsgButton::Yes};
    panel.EliminarExecute();
    EXPECT_FALSE(fs::exists(apps / "Empresa.mlv"));
    EXPECT_FALSE(fs::exists(apps / "Empresa"));
    EXPECT_TRUE(panel.Nombres().isEmpty());
}

TEST_F(FlowTest, EscOnTheSaveQuestionAtExitKeepsTheApplicationAndTheProgram) {
    TFPrincipal w;
    w.FormActivate();
    w.show();
    std::vector<std::string> stored;
    for (const char* name : {"A", "B"}) {
        FicheroDatos::createApplicationFile(apps / (std::string(name) + ".mlv"));
        stored.push_back(readFileBytes(apps / (std::string(name) + ".mlv")));
        w.AbrirSolicitud(QString::fromLatin1(name));
    }
    const auto subs = w.mdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    for (QMdiSubWindow* sub : subs) {
        qobject_cast<TFVDRKCoop*>(sub->widget())
            ->Componente<QLineEdit>(QStringLiteral("solemp"))
            ->setText(QStringLiteral("Empresa SL"));
    }
    QPointer<QWidget> kept = subs[0]->widget();

    // Exit: Esc on the first application's question. The second is not asked, and
    // both stay as they were.
    ui.shown.clear();
    ui.answers = {MsgButton::Yes, ScriptedUi::Escape, MsgButton::No};
    EXPECT_FALSE(w.close());
    QApplication::processEvents();
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text, QStringLiteral("Desitja guardar les dades de A?"));
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 2);
    ASSERT_TRUE(kept);
    EXPECT_EQ(w.mdiArea()->subWindowList()[0]->widget(), kept.data());
    for (QMdiSubWindow* sub : w.mdiArea()->subWindowList()) {
        EXPECT_EQ(qobject_cast<TFVDRKCoop*>(sub->widget())
                      ->Componente<QLineEdit>(QStringLiteral("solemp"))
                      ->text(),
                  QStringLiteral("Empresa SL"));
    }
    EXPECT_FALSE(w.CancelarSalida());
    // Neither file was written.
    EXPECT_EQ(readFileBytes(apps / "A.mlv"), stored[0]);
    EXPECT_EQ(readFileBytes(apps / "B.mlv"), stored[1]);
    ui.answers.clear();

    // Closing the window itself: Esc keeps it too; only "No" lets it go.
    ui.answers = {ScriptedUi::Escape};
    EXPECT_FALSE(w.mdiArea()->subWindowList()[0]->close());
    ASSERT_TRUE(kept);
    ui.answers = {MsgButton::No, MsgButton::No};
    // A closed window leaves the list at once: both are taken before either closes.
    const auto abiertas = w.mdiArea()->subWindowList();
    ASSERT_EQ(abiertas.size(), 2);
    for (QMdiSubWindow* sub : abiertas) {
        EXPECT_TRUE(sub->close());
    }
    QApplication::processEvents();
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());
}

} // namespace
