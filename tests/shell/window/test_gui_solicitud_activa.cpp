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
#include <QTabWidget>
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
// When the wait window goes, the window manager gives the main window its
// activation back (the offscreen platform does not): a box waits for it.
void esperar(TFPrincipal& w) {
    w.HabilitarVentana(false);
    w.MostrarEspera(QStringLiteral("Generant PDF"));
    QApplication::processEvents();
    w.OcultarEspera();
    w.HabilitarVentana(true);
    QApplication::setActiveWindow(&w);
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

// Two applications, Beta opened last; the user chooses Alfa, with its field focused,
// and makes a draft, whose wait and box end. On a busy machine the window manager's
// activation of the main window comes only afterwards, and with it what Qt does on
// an activation: it may hand the focus to a control of another application window,
// or activate another one. Until the user acts, the chosen one stays active with its
// field focused; a key or a click of the user's own still chooses another.
TEST_F(SolicitudActivaTest, ALateActivationLeavesTheChosenApplicationAndItsField) {
    CajasReales cajas(ui);
    enum class Tras { FocoEnOtra, OtraActivada, SoloActivacion, ClicEnOtra, CtrlTab };
    struct Caso {
        const char* nombre;
        Tras tras;
        bool enPestanas; // the action left the focus on the page tabs, as the form's
                         // commit of the edit does
    };
    const Caso casos[] = {
        {"late activation focuses another application's field", Tras::FocoEnOtra, false},
        {"late activation activates another application window", Tras::OtraActivada, false},
        {"the focus left on the page tabs", Tras::SoloActivacion, true},
        {"page tabs, then another window activated late", Tras::OtraActivada, true},
        {"the user clicks into the other application", Tras::ClicEnOtra, false},
        {"the user's ctrl+Tab", Tras::CtrlTab, false},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        forms.clear();
        TFPrincipal w;
        w.FormActivate();
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QList<QLineEdit*> campos;
        for (const char* nombre : {"Alfa", "Beta"}) {
            writeStored(nombre, header("PRAXA18", "31/05/2018"));
            w.AbrirSolicitud(QString::fromLatin1(nombre));
            auto* campo = new QLineEdit(forms.back());
            campo->move(0, 60);
            campo->show();
            campos << campo;
        }
        auto* pestanas = new QTabWidget(forms[0]);
        pestanas->addTab(new QWidget, QStringLiteral("Sol\u00b7licitud"));
        pestanas->move(0, 120);
        pestanas->show();
        QMdiSubWindow* alfa = w.mdiArea()->subWindowList().value(0);
        QMdiSubWindow* beta = w.mdiArea()->subWindowList().value(1);
        w.mdiArea()->setActiveSubWindow(alfa);
        campos[0]->setFocus();
        ASSERT_EQ(w.Activa(), forms[0]->handle);

        forms[0]->handle->durante = [&] {
            if (k.enPestanas) {
                pestanas->setFocus();
            }
            esperar(w);
            caja(w, QStringLiteral("No s'ha pogut obrir el PDF."));
        };
        w.accion(QStringLiteral("Borrador"))->trigger();
        ASSERT_EQ(forms[0]->handle->pasos, QStringList{QStringLiteral("borrador")});

        switch (k.tras) {
        case Tras::ClicEnOtra:
            QTest::mouseClick(campos[1], Qt::LeftButton);
            break;
        case Tras::CtrlTab:
            QTest::keyPress(campos[0], Qt::Key_Control, Qt::ControlModifier);
            QTest::keyClick(campos[0], Qt::Key_Tab, Qt::ControlModifier);
            QTest::keyRelease(campos[0], Qt::Key_Control);
            break;
        default:
            break;
        }
        // The window manager: the application loses the activation, then the main
        // window gets it back, late.
        QApplication::setActiveWindow(nullptr);
        QApplication::processEvents();
        QApplication::setActiveWindow(&w);
        if (k.tras == Tras::FocoEnOtra) {
            campos[1]->setFocus(Qt::ActiveWindowFocusReason);
        } else if (k.tras == Tras::OtraActivada) {
            w.mdiArea()->activateNextSubWindow();
        }
        QTest::qWait(50);

        const bool elegidaBeta = k.tras == Tras::ClicEnOtra || k.tras == Tras::CtrlTab;
        EXPECT_EQ(w.mdiArea()->activeSubWindow(), elegidaBeta ? beta : alfa);
        EXPECT_EQ(QApplication::focusWidget(), campos[elegidaBeta ? 1 : 0]);
        for (const char* nombre : {"Alfa", "Beta"}) {
            std::filesystem::remove(apps / (std::string(nombre) + ".mlv"));
        }
    }
}

} // namespace
