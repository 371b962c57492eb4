// The draft, print and obtain-code actions of the main window over a fake
// application window.
#include "output/send/UConUsuario.h"
#include "shell/errors/UInfoErrores2.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>

using namespace praxa;
using praxa::test::FakeForm;
using praxa::test::ShellTest;

namespace {

// Each test starts from a shown, activated main window that has opened the stored application "A",
// and works on the fake form that opening created last. The dialog log is cleared after
// activation, so the tests see only dialogs opened later.
class AccionesTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        w = std::make_unique<TFPrincipal>();
        w->FormActivate();
        w->show();
        dialogs.clear();
        writeStored("A", header("PRAXA18", "31/05/2018"));
        w->AbrirSolicitud(QStringLiteral("A"));
        form = forms.back();
    }
    void TearDown() override {
        // The window is destroyed before the base fixture's teardown, while the services it uses
        // still exist.
        w.reset();
        ShellTest::TearDown();
    }
    // The fake handle's step log, in call order; the tests compare it against whole expected
    // lists.
    QStringList& pasos() { return form->handle->pasos; }

    std::unique_ptr<TFPrincipal> w;
    FakeForm* form = nullptr;
};

// Printing without a code shows only a message. With a code, the first print records "imprimir".
// Once estadoCabecera is "PresentadaM", the second print records "sinBarras". Each print opens one
// FImprimir dialog.
TEST_F(AccionesTest, PrintNeedsACodeAndPrintsWithOrWithoutBarcode) {
    w->accion(QStringLiteral("Imprimir"))->trigger();
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("Abans d'imprimir la sol\u00b7licitud")));
    EXPECT_TRUE(pasos().isEmpty());
    EXPECT_TRUE(dialogs.empty());

    form->handle->codigo = true;
    w->accion(QStringLiteral("Imprimir"))->trigger();
    form->handle->estadoCabecera = QStringLiteral("PresentadaM");
    w->accion(QStringLiteral("Imprimir"))->trigger();
    EXPECT_EQ(pasos(), QStringList({"imprimir", "sinBarras"}));
    EXPECT_EQ(dialogs, std::vector<QString>({"FImprimir", "FImprimir"}));

    // Validating an application with a state offers printing; Yes prints.
    form->handle->estado = QStringLiteral("Presentada");
    // Yes answers the print offer that follows validation. The third step is "sinBarras" because
    // estadoCabecera is still "PresentadaM".
    ui.answers = {MsgButton::Yes};
    w->accion(QStringLiteral("Validar"))->trigger();
    EXPECT_EQ(pasos().last(), QStringLiteral("sinBarras"));
    EXPECT_EQ(pasos().size(), 3);
}

TEST_F(AccionesTest, DraftIsPrintedWithTheActionDisabledMeanwhile) {
    QAction* borrador = w->accion(QStringLiteral("Borrador"));
    bool enabledDuring = true;
    // changed fires on every change to the action, so the lambda sees any moment the action was
    // disabled during the trigger.
    QObject::connect(borrador, &QAction::changed, [&] {
        if (!borrador->isEnabled()) {
            enabledDuring = false;
        }
    });
    borrador->trigger();
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(borrador->isEnabled());
    EXPECT_EQ(pasos(), QStringList({"borrador"}));
}

TEST_F(AccionesTest, ObtainCodeRoad) {
    const auto acepta = [](QDialog& d) {
        static_cast<TFConfirmacion&>(d).Aceptar->trigger();
        return 0;
    };
    // Each case sets four things: whether validation reports errors, whether the confirmation is
    // accepted, whether a code is obtained, and the state after sending.
    struct Caso {
        const char* nombre;
        bool errores;
        bool confirma;
        bool obtenido;
        const char* estadoTrasEnvio;
        QStringList pasos;
    };
    const Caso casos[] = {
        {"not confirmed", false, false, true, "", {}},
        {"code refused", false, true, false, "", {"obtener", "anular", "errorEnvio"}},
        {"send refused", false, true, true, "", {"obtener", "enviar", "anular", "errorEnvio"}},
        {"accepted", false, true, true, "Presentada", {"obtener", "enviar"}},
        {"validation errors stop before any request", true, true, true, "", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The handle is reset for each case, so one case's state cannot carry into the next.
        pasos().clear();
        dialogs.clear();
        form->handle->estado.clear();
        form->handle->guardados = 0;
        form->handle->obtenido = c.obtenido;
        form->handle->estadoTrasEnvio = QString::fromLatin1(c.estadoTrasEnvio);
        // It captures c by reference. Only in the error case does it add an error for "A", which
        // must show the error window and open no confirmation dialog.
        form->handle->onValidar = [&] {
            if (c.errores) {
                w->Errores().AnadirError(QStringLiteral("A"), QStringLiteral("Falta"), nullptr);
            }
        };
        if (c.confirma) {
            dialogScript.push_back(acepta);
        }
        w->accion(QStringLiteral("Enviar"))->trigger();
        // This drops an answer left unused, as in the error case, so it cannot answer a later
        // case's dialog.
        dialogScript.clear();
        EXPECT_EQ(pasos(), c.pasos);
        EXPECT_EQ(w->FErrores()->isVisible(), c.errores);
        EXPECT_EQ(dialogs.size(), c.errores ? 0u : 1u);
        // Saved after the code came, and once more when the code is withdrawn.
        EXPECT_EQ(form->handle->guardados, c.obtenido && !c.errores && c.confirma ? 1 : 0);
    }

    // An application that has a code is offered printing and never validated again.
    pasos().clear();
    // This count shows the coded application is not validated again. No declines the print offer,
    // so no step is recorded.
    const int validados = form->handle->validados;
    form->handle->codigo = true;
    ui.answers = {MsgButton::No};
    w->accion(QStringLiteral("Enviar"))->trigger();
    EXPECT_TRUE(
        ui.lastText().startsWith(QStringLiteral("Aquesta sol\u00b7licitud ja ha obtingut")));
    EXPECT_TRUE(pasos().isEmpty());
    EXPECT_EQ(form->handle->validados, validados);
}

} // namespace
