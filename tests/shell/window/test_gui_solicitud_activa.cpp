// The main window tells the output code which application window is active, and a
// wait or a box leaves active the application the user chose.
#include "foundation/ui/QtUiServices.h"
#include "output/send/UConUsuario.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using praxa::test::FakeForm;
using praxa::test::ShellTest;

namespace {

class SolicitudActivaTest : public ShellTest {};

TEST_F(SolicitudActivaTest, IsTheLastOpenedApplicationWindow) {
    TFPrincipal w;
    EXPECT_EQ(w.SolicitudActiva(), nullptr);
    for (const char* name : {"a", "b"}) {
        writeStored(name, header("PRAXA18", "31/05/2018"));
        w.AbrirSolicitud(QString::fromLatin1(name));
        EXPECT_EQ(w.SolicitudActiva(), forms.back());
    }
}

// The desktop's own boxes, which take the activation away while they are up; the
// dialogs still follow the test's script.
class CajasReales : public praxa::QtUiServices {
public:
    explicit CajasReales(praxa::UiServices& guion) : guion_(guion) { praxa::setUi(this); }
    ~CajasReales() override { praxa::setUi(&guion_); }
    CajasReales(const CajasReales&) = delete;
    CajasReales& operator=(const CajasReales&) = delete;
    int execDialog(QDialog& dialog) override { return guion_.execDialog(dialog); }

private:
    praxa::UiServices& guion_;
};

// The application form's wait: the main window disabled around the wait window.
void esperar(TFPrincipal& w) {
    w.HabilitarVentana(false);
    w.MostrarEspera(QStringLiteral("Generant PDF"));
    QApplication::processEvents();
    w.OcultarEspera();
    w.HabilitarVentana(true);
}

// A box of the desktop's own, answered as soon as it is on screen.
void caja(TFPrincipal& w, const QString& texto) {
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->buttons().value(0)->click();
        }
    });
    praxa::ui().information(QString(), texto, &w);
}

// With two or three applications open, maximized, tiled or cascaded, the user
// chooses the second one and prints, attaches or sends it. When the wait window or
// the box has gone, the window manager gives the main window back its activation:
// the application chosen is still the active one, with its field focused.
TEST_F(SolicitudActivaTest, AWaitOrABoxLeavesTheChosenApplicationActive) {
    CajasReales cajas(ui);
    enum class Hacer { Imprimir, Adjuntar, Enviar };
    enum class Ventanas { Maximizadas, Mosaico, Cascada };
    struct Caso {
        const char* nombre;
        Hacer hacer;
        Ventanas ventanas;
        int abiertas;
    };
    const Caso casos[] = {
        {"draft, maximized, two", Hacer::Imprimir, Ventanas::Maximizadas, 2},
        {"draft, tiled, three", Hacer::Imprimir, Ventanas::Mosaico, 3},
        {"attach, maximized, two", Hacer::Adjuntar, Ventanas::Maximizadas, 2},
        {"attach, cascaded, three", Hacer::Adjuntar, Ventanas::Cascada, 3},
        {"send, tiled, three", Hacer::Enviar, Ventanas::Mosaico, 3},
        {"send, maximized, two", Hacer::Enviar, Ventanas::Maximizadas, 2},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        forms.clear();
        dialogScript.clear();
        TFPrincipal w;
        w.FormActivate();
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        const char* nombres[] = {"Alfa", "Beta", "Gamma"};
        QList<QLineEdit*> campos;
        for (int i = 0; i < k.abiertas; ++i) {
            writeStored(nombres[i], header("PRAXA18", "31/05/2018"));
            w.AbrirSolicitud(QString::fromLatin1(nombres[i]));
            auto* campo = new QLineEdit(forms.back());
            campo->show();
            campos << campo;
        }
        if (k.ventanas == Ventanas::Mosaico) {
            w.accion(QStringLiteral("WindowTileVertical1"))->trigger();
        } else if (k.ventanas == Ventanas::Cascada) {
            w.accion(QStringLiteral("WindowCascade1"))->trigger();
        }
        QMdiSubWindow* beta = w.mdiArea()->subWindowList().value(1);
        w.mdiArea()->setActiveSubWindow(beta);
        campos[1]->setFocus();
        ASSERT_EQ(w.Activa(), forms[1]->handle);

        FakeForm* elegida = forms[1];
        switch (k.hacer) {
        case Hacer::Imprimir:
            elegida->handle->durante = [&] { esperar(w); };
            w.accion(QStringLiteral("Borrador"))->trigger();
            break;
        case Hacer::Adjuntar:
            // The form's own button: the wait, then the box.
            esperar(w);
            caja(w, QStringLiteral("Fitxer adjuntat correctament."));
            break;
        case Hacer::Enviar:
            // The code and the data go in a wait; the form is locked and says so.
            dialogScript.push_back([](QDialog& d) {
                if (auto* confirmacion = qobject_cast<TFConfirmacion*>(&d)) {
                    confirmacion->Aceptar->trigger();
                }
                return 1;
            });
            elegida->handle->obtenido = true;
            elegida->handle->estadoTrasEnvio = QStringLiteral("Presentada");
            elegida->handle->durante = [&] {
                esperar(w);
                campos[1]->setEnabled(false);
                caja(w, QStringLiteral("Sol\u00b7licitud enviada amb \u00e8xit, ara pot "
                                       "imprimir la sol\u00b7licitud."));
            };
            w.accion(QStringLiteral("Enviar"))->trigger();
            break;
        }
        // The window manager activates the main window again.
        QApplication::setActiveWindow(nullptr);
        QApplication::setActiveWindow(&w);
        QApplication::processEvents();

        EXPECT_EQ(w.mdiArea()->activeSubWindow(), beta);
        EXPECT_EQ(w.Activa(), elegida->handle);
        if (k.ventanas == Ventanas::Maximizadas) {
            EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral("[Sol\u00b7licitud-Beta]")))
                << w.windowTitle().toStdString();
        }
        if (k.hacer != Hacer::Enviar) {
            EXPECT_EQ(QApplication::focusWidget(), campos[1]);
        }
        for (int i = 0; i < k.abiertas; ++i) {
            std::filesystem::remove(apps / (std::string(nombres[i]) + ".mlv"));
        }
    }
}

} // namespace
