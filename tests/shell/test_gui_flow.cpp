// A new user's round: create an application, open it in the application form,
// save, close, reopen and delete it, through the manager and the main window.
#include "NombreEdit.h"
#include "ShellFixture.h"
#include "ShellWiring.h"
#include "Tabla.h"
#include "UFprincipal.h"
#include "UNsolicitud.h"
#include "UVDRKCoop.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::ShellTest;

namespace {

class FlowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        const auto exec = shellServices().execDialog;
        wireShellServices();
        shellServices().execDialog = exec;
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

    // Save through the main window, then close the window.
    const std::string before = readFileBytes(apps / "Empresa.mlv");
    w.accion(QStringLiteral("Guardar"))->trigger();
    EXPECT_NE(readFileBytes(apps / "Empresa.mlv"), before);
    w.CerrarSolicitudes();
    QApplication::processEvents();
    EXPECT_TRUE(w.mdiArea()->subWindowList().isEmpty());

    // Reopen from the manager.
    {
        TUPanel panel(&w);
        panel.CargarLista();
        panel.Seleccionar({QStringLiteral("Empresa")});
        panel.ObrirExecute();
    }
    ASSERT_EQ(w.mdiArea()->subWindowList().size(), 1);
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

} // namespace
