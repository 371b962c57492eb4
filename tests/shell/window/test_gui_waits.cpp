// While an application window waits in a nested event loop (the company lookup of
// its NIF field, a print run, a request), closing it or quitting the program must
// not destroy it under the code that waits: close and quit cancel the lookup or
// wait for the rest, then go on as asked, and nothing typed is lost.
#include "form/application/UVDRKCoop.h"
#include "form/application/UVDRKCoopReglas.h"
#include "form/controls/PBEditEx.h"
#include "foundation/text/UMenErr.h"
#include "foundation/xml/FicheroDatos.h"
#include "output/send/UConUsuario.h"
#include "shell/errors/UInfoErrores2.h"
#include "shell/window/ShellWiring.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <map>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::FakeForm;
using praxa::test::ShellTest;

namespace {

const QString kNif = QStringLiteral("B12345674");

class WaitsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The last window closing must not end the test's own event loops.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        QApplication::setQuitOnLastWindowClosed(true);
        serviciosReglas() = serviciosPorDefecto();
        setTextoMensaje({});
        ShellTest::TearDown();
    }

    // The main window on screen with one application form open.
    TFVDRKCoop* abrir(TFPrincipal& w, const QString& nombre) {
        wireShellServices(); // the application form, not the fake one
        w.FormActivate();
        w.show();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        FicheroDatos::createApplicationFile(apps / (nombre.toStdString() + ".mlv"));
        w.AbrirSolicitud(nombre);
        return qobject_cast<TFVDRKCoop*>(w.mdiArea()->subWindowList().value(0)->widget());
    }
    // The NIF typed and left: its exit rule asks for the company's data.
    static void teclearNif(TFVDRKCoop& form) {
        auto* nif = form.Componente<TPBEditEx>(QStringLiteral("solnif"));
        form.Dispatcher().enfocar(nif);
        nif->setText(kNif);
        form.Dispatcher().enfocar(form.Componente<TPBEditEx>(QStringLiteral("solemp")));
    }
    std::string nifGuardado(const QString& nombre) const {
        pugi::xml_document doc;
        const auto root =
            FicheroDatos::readApplicationFile(doc, apps / (nombre.toStdString() + ".mlv"));
        auto campos = root.Get_datos().Get_campos();
        for (int i = 0; i < campos.Count(); ++i) {
            if (campos.Get_campo(i).Get_nombre() == "solnif") {
                return campos.Get_campo(i).Get_valor();
            }
        }
        return {};
    }
    bool preguntado(const QString& inicio) const {
        return std::any_of(ui.shown.begin(), ui.shown.end(),
                           [&](const auto& m) { return m.text.startsWith(inicio); });
    }
};

// A slow agency: the reply would come after 300 ms; meanwhile `usuario` acts. A
// cancel ends the wait at once, without a reply.
void agenciaLenta(std::function<void()> usuario, int& consultas) {
    serviciosReglas().cargarDatosEmpresa = [usuario, &consultas](const QString&,
                                                                 std::function<void()>& cancelar) {
        ++consultas;
        QEventLoop loop;
        bool cancelada = false;
        cancelar = [&] {
            cancelada = true;
            loop.quit();
        };
        QTimer::singleShot(0, usuario);
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        cancelar = nullptr;
        return !cancelada;
    };
}

TEST_F(WaitsTest, ClosingQuittingOrEscWhileTheCompanyLookupWaitsCancelItAndKeepTheData) {
    enum class Usuario { Cerrar, Salir, Esc };
    struct Case {
        const char* name;
        Usuario usuario;
    };
    for (const Case& k :
         {Case{"the application's close box", Usuario::Cerrar},
          Case{"Fitxer > Surt", Usuario::Salir}, Case{"typing on, then Esc", Usuario::Esc}}) {
        SCOPED_TRACE(k.name);
        ui.shown.clear();
        TFPrincipal w;
        TFVDRKCoop* form = abrir(w, QStringLiteral("Empresa"));
        ASSERT_NE(form, nullptr);
        QPointer<QMdiSubWindow> sub = w.mdiArea()->subWindowList().value(0);
        int consultas = 0;
        QString estado;
        QPointer<QWidget> tecleado;
        agenciaLenta(
            [&] {
                estado = w.statusBar()->currentMessage();
                switch (k.usuario) {
                case Usuario::Cerrar:
                    sub->close();
                    break;
                case Usuario::Salir:
                    w.accion(QStringLiteral("Salir"))->trigger();
                    break;
                case Usuario::Esc:
                    tecleado = QApplication::focusWidget();
                    QTest::keyClicks(tecleado, "x");
                    QTest::keyClick(tecleado, Qt::Key_Escape);
                    break;
                }
            },
            consultas);
        int rellenos = 0;
        serviciosReglas().rellenarDatosEmpresa = [&](TFVDRKCoop&) { ++rellenos; };
        teclearNif(*form);
        if (k.usuario == Usuario::Esc) {
            QApplication::processEvents();
            ASSERT_TRUE(sub);
            // Nothing typed during the wait reached the field (it would skip its rules).
            ASSERT_NE(qobject_cast<TPBEditEx*>(tecleado.data()), nullptr);
            EXPECT_EQ(qobject_cast<TPBEditEx*>(tecleado.data())->text(), QString());
            sub->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(sub.isNull(), 5000);
        EXPECT_EQ(consultas, 1);
        EXPECT_EQ(estado, QStringLiteral("Consultant les dades de l'empresa amb NIF ") + kNif +
                              QStringLiteral("... (Esc per cancel\u00b7lar)"));
        EXPECT_EQ(w.statusBar()->currentMessage(), QString());
        // A cancelled lookup's reply is not offered.
        EXPECT_FALSE(preguntado(QStringLiteral("Vol carregar")));
        EXPECT_EQ(rellenos, 0);
        // The close asked whether to save (the default answer, Yes) and saved the NIF.
        EXPECT_TRUE(preguntado(QStringLiteral("Desitja guardar les dades de Empresa?")));
        EXPECT_EQ(nifGuardado(QStringLiteral("Empresa")), kNif.toStdString());
        EXPECT_EQ(w.isVisible(), k.usuario != Usuario::Salir);
        fs::remove(apps / "Empresa.mlv");
    }
}

TEST_F(WaitsTest, QuittingWhileAnActionWaitsWaitsForIt) {
    struct Case {
        const char* accion;
        bool codigo;
    };
    for (const Case& k : {Case{"Borrador", false}, Case{"Imprimir", true}, Case{"Enviar", false}}) {
        SCOPED_TRACE(k.accion);
        ui.shown.clear();
        dialogScript.clear();
        TFPrincipal w;
        w.FormActivate();
        w.show();
        writeStored("A", header("PRAXA18", "31/05/2018"));
        w.AbrirSolicitud(QStringLiteral("A"));
        FakeForm* form = forms.back();
        QPointer<FakeForm> vivo = form;
        form->handle->codigo = k.codigo;
        form->handle->obtenido = true;
        // The confirmation of the send is accepted.
        dialogScript.push_back([](QDialog& d) {
            if (auto* confirmacion = qobject_cast<TFConfirmacion*>(&d)) {
                confirmacion->Aceptar->trigger();
            }
            return 1;
        });
        bool durante = false;
        form->handle->durante = [&] {
            // The wait: the main window is disabled, and the desktop closes it.
            w.HabilitarVentana(false);
            QEventLoop loop;
            QTimer::singleShot(0, [&] {
                w.close();
                durante = vivo && w.isVisible();
                loop.quit();
            });
            loop.exec();
            w.HabilitarVentana(true);
        };
        w.accion(QString::fromLatin1(k.accion))->trigger();
        EXPECT_TRUE(durante) << "closed while the action waited";
        // The quit asked before goes on once the action has ended.
        QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
        EXPECT_EQ(std::count_if(ui.shown.begin(), ui.shown.end(),
                                [](const auto& m) { return m.text == "Desitja sortir?"; }),
                  1);
        forms.clear();
    }
}

TEST_F(WaitsTest, ClosingTheLastApplicationHidesItsErrorsAndDisablesEditar) {
    TFPrincipal w;
    TFVDRKCoop* form = abrir(w, QStringLiteral("Empresa"));
    ASSERT_NE(form, nullptr);
    w.ValidarExecute(); // a new application lacks every mandatory field
    ASSERT_TRUE(w.FErrores()->HayErrores());
    ASSERT_TRUE(w.FErrores()->isVisible());
    w.HabilitarEditar(true); // as an application showing its code leaves it
    w.CerrarSolicitudes();
    QApplication::processEvents();
    ASSERT_TRUE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_FALSE(w.FErrores()->isVisible());
    EXPECT_FALSE(w.accion(QStringLiteral("Editar"))->isEnabled());
}

// Surt, then Esc at the save question: the program and the application stay open,
// and so does the error list of its last validation.
TEST_F(WaitsTest, AnUnansweredSaveQuestionKeepsTheApplicationAndItsErrorList) {
    TFPrincipal w;
    TFVDRKCoop* form = abrir(w, QStringLiteral("Empresa"));
    ASSERT_NE(form, nullptr);
    w.ValidarExecute();
    ASSERT_TRUE(w.FErrores()->isVisible());
    form->Componente<TPBEditEx>(QStringLiteral("solemp"))->setText(QStringLiteral("Cooperativa"));
    ui.answers = {MsgButton::Yes, praxa::test::ScriptedUi::Escape};
    w.accion(QStringLiteral("Salir"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(preguntado(QStringLiteral("Desitja guardar les dades de Empresa?")));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    EXPECT_TRUE(w.FErrores()->isVisible());
    EXPECT_TRUE(w.FErrores()->HayErrores());
}

// Three applications, the error list of the first shown, the user working in the
// last one's field: Surt, Sí to "Desitja sortir?", then the save questions of the
// two with changes. Every question comes before any window closes: Esc at either
// leaves every window, the list and the user's field as they were; only once each
// question is answered does anything close.
TEST_F(WaitsTest, ACancelledExitLeavesEveryWindowAndTheErrorListAsTheyWere) {
    using praxa::test::ScriptedUi;
    struct Caso {
        const char* nombre;
        std::vector<MsgButton> respuestas; // Desitja sortir?, Beta's, Gamma's
        bool sale;
    };
    const Caso casos[] = {
        {"Esc at Beta's question", {MsgButton::Yes, ScriptedUi::Escape}, false},
        {"No to Beta, Esc at Gamma's", {MsgButton::Yes, MsgButton::No, ScriptedUi::Escape}, false},
        {"Yes to Beta, No to Gamma", {MsgButton::Yes, MsgButton::Yes, MsgButton::No}, true},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nombre);
        TFPrincipal w;
        w.resize(1600, 1000); // page tabs without scroll buttons
        abrir(w, QStringLiteral("Alfa"));
        std::map<QString, std::string> guardado;
        QList<QPointer<QMdiSubWindow>> ventanas{w.mdiArea()->subWindowList().value(0)};
        for (const QString& nombre : {QStringLiteral("Beta"), QStringLiteral("Gamma")}) {
            FicheroDatos::createApplicationFile(apps / (nombre.toStdString() + ".mlv"));
            w.AbrirSolicitud(nombre);
            ventanas << w.mdiArea()->subWindowList().constLast();
            auto* form = qobject_cast<TFVDRKCoop*>(ventanas.constLast()->widget());
            form->Componente<TPBEditEx>(QStringLiteral("solemp"))
                ->setText(QStringLiteral("Empresa ") + nombre);
        }
        w.mdiArea()->setActiveSubWindow(ventanas[0]);
        w.ValidarExecute(); // a new application lacks every mandatory field
        ASSERT_TRUE(w.FErrores()->isVisible());
        ASSERT_TRUE(w.FErrores()->HayErrores());
        for (const char* nombre : {"Alfa", "Beta", "Gamma"}) {
            guardado[QString::fromLatin1(nombre)] =
                readFileBytes(apps / (std::string(nombre) + ".mlv"));
        }
        // The user works in the last one, in its DNI field.
        w.mdiArea()->setActiveSubWindow(ventanas[2]);
        auto* gamma = qobject_cast<TFVDRKCoop*>(ventanas[2]->widget());
        QWidget* campo = gamma->Componente<TPBEditEx>(QStringLiteral("soldni"));
        gamma->Dispatcher().enfocar(campo);
        ASSERT_EQ(QApplication::focusWidget(), campo);

        ui.shown.clear();
        ui.answers.assign(k.respuestas.begin(), k.respuestas.end());
        w.accion(QStringLiteral("Salir"))->trigger();
        QTest::qWait(20);

        QStringList preguntas;
        for (const auto& m : ui.shown) {
            preguntas << m.text;
        }
        QStringList esperadas{QStringLiteral("Desitja sortir?"),
                              QStringLiteral("Desitja guardar les dades de Beta?"),
                              QStringLiteral("Desitja guardar les dades de Gamma?")};
        esperadas = esperadas.mid(0, static_cast<int>(k.respuestas.size()));
        EXPECT_EQ(preguntas, esperadas);
        EXPECT_EQ(w.isVisible(), !k.sale);
        EXPECT_EQ(readFileBytes(apps / "Beta.mlv") != guardado[QStringLiteral("Beta")],
                  k.respuestas.size() > 2 && k.respuestas[1] == MsgButton::Yes);
        EXPECT_TRUE(readFileBytes(apps / "Gamma.mlv") == guardado[QStringLiteral("Gamma")]);
        if (!k.sale) {
            for (const auto& v : ventanas) {
                ASSERT_TRUE(v);
                EXPECT_TRUE(v->isVisible()) << v->windowTitle().toStdString();
            }
            EXPECT_TRUE(w.FErrores()->isVisible());
            EXPECT_TRUE(w.FErrores()->HayErrores());
            EXPECT_EQ(w.mdiArea()->activeSubWindow(), ventanas[2].data());
            EXPECT_EQ(QApplication::focusWidget(), campo);
            EXPECT_EQ(qobject_cast<TFVDRKCoop*>(ventanas[1]->widget())
                          ->Componente<TPBEditEx>(QStringLiteral("solemp"))
                          ->text(),
                      QStringLiteral("Empresa Beta"));
        }
        for (const char* nombre : {"Alfa", "Beta", "Gamma"}) {
            fs::remove(apps / (std::string(nombre) + ".mlv"));
        }
    }
}

// Gamma waits for a slow agency while the user types on in its next field: the key
// is refused where the user looks, at that field, not dropped with only the status
// bar to tell. Ctrl+Tab still takes the user to Alfa, to work there meanwhile.
TEST_F(WaitsTest, KeysTypedWhileTheCompanyLookupWaitsAreRefusedInSightAndCtrlTabLeaves) {
    TFPrincipal w;
    w.resize(1200, 800);
    abrir(w, QStringLiteral("Alfa"));
    FicheroDatos::createApplicationFile(apps / "Gamma.mlv");
    w.AbrirSolicitud(QStringLiteral("Gamma"));
    QMdiSubWindow* subAlfa = w.mdiArea()->subWindowList().value(0);
    auto* gamma = qobject_cast<TFVDRKCoop*>(w.mdiArea()->subWindowList().value(1)->widget());
    ASSERT_NE(gamma, nullptr);
    int consultas = 0;
    QPointer<QWidget> tecleado;
    QString textoTecleado;
    QMdiSubWindow* trasCtrlTab = nullptr;
    agenciaLenta(
        [&] {
            tecleado = QApplication::focusWidget();
            QTest::keyClicks(tecleado, "7");
            textoTecleado = qobject_cast<TPBEditEx*>(tecleado.data())
                                ? qobject_cast<TPBEditEx*>(tecleado.data())->text()
                                : QStringLiteral("(no field)");
            QTest::keyPress(tecleado, Qt::Key_Control, Qt::ControlModifier);
            QTest::keyClick(tecleado, Qt::Key_Tab, Qt::ControlModifier);
            QTest::keyRelease(tecleado, Qt::Key_Control);
            trasCtrlTab = w.mdiArea()->activeSubWindow();
        },
        consultas);
    serviciosReglas().rellenarDatosEmpresa = [](TFVDRKCoop&) {};
    ui.answers = {MsgButton::No};
    teclearNif(*gamma);

    ASSERT_EQ(consultas, 1);
    ASSERT_TRUE(tecleado);
    EXPECT_TRUE(gamma->isAncestorOf(tecleado));
    EXPECT_EQ(textoTecleado, QString());
    ASSERT_FALSE(ui.notices.empty());
    EXPECT_EQ(ui.notices.back().field, tecleado->objectName());
    EXPECT_EQ(ui.notices.back().text,
              QStringLiteral("Mentre es consulten les dades de l'empresa amb NIF ") + kNif +
                  QStringLiteral(" no s'hi pot escriure: la tecla no s'ha escrit. Esc "
                                 "cancel\u00b7la la consulta."));
    EXPECT_EQ(trasCtrlTab, subAlfa);
    for (const char* nombre : {"Alfa", "Gamma"}) {
        fs::remove(apps / (std::string(nombre) + ".mlv"));
    }
}

// Gamma waits for a slow agency; meanwhile the user clicks into Alfa and types. The
// reply's question names Gamma, the data go into Gamma, and whatever the answer Alfa
// stays active with the user's field focused, even when filling Gamma moves the
// focus there (a figure's exit check puts the focus back on its field).
TEST_F(WaitsTest, ALateCompanyReplyFillsItsApplicationAndLeavesTheUserWhereTheyWork) {
    for (const MsgButton respuesta : {MsgButton::Yes, MsgButton::No}) {
        SCOPED_TRACE(respuesta == MsgButton::Yes ? "Yes" : "No");
        ui.shown.clear();
        TFPrincipal w;
        w.resize(1200, 800);
        auto* alfa = abrir(w, QStringLiteral("Alfa"));
        FicheroDatos::createApplicationFile(apps / "Gamma.mlv");
        w.AbrirSolicitud(QStringLiteral("Gamma"));
        QMdiSubWindow* subAlfa = w.mdiArea()->subWindowList().value(0);
        auto* gamma = qobject_cast<TFVDRKCoop*>(w.mdiArea()->subWindowList().value(1)->widget());
        ASSERT_NE(gamma, nullptr);
        QWidget* campoAlfa = alfa->Componente<TPBEditEx>(QStringLiteral("soldni"));
        int consultas = 0;
        agenciaLenta(
            [&] {
                w.mdiArea()->setActiveSubWindow(subAlfa);
                alfa->Dispatcher().enfocar(campoAlfa);
            },
            consultas);
        TFVDRKCoop* rellenada = nullptr;
        serviciosReglas().rellenarDatosEmpresa = [&](TFVDRKCoop& form) {
            rellenada = &form;
            form.Dispatcher().enfocar(form.Componente<TPBEditEx>(QStringLiteral("solemp")));
            praxa::ui().information(
                QString(), QString::fromUtf8("Les dades de l'empresa s'han carregat correctament."),
                &form);
        };
        ui.answers = {respuesta};
        teclearNif(*gamma);
        QTest::qWait(20);

        ASSERT_EQ(consultas, 1);
        ASSERT_FALSE(ui.shown.empty());
        EXPECT_EQ(ui.shown[0].text,
                  QStringLiteral("Vol carregar les dades de l'empresa amb NIF ") + kNif + "?");
        EXPECT_EQ(ui.shown[0].title, gamma->windowTitle());
        EXPECT_TRUE(gamma->windowTitle().endsWith(QStringLiteral("Gamma")));
        EXPECT_EQ(rellenada, respuesta == MsgButton::Yes ? gamma : nullptr);
        EXPECT_EQ(w.mdiArea()->activeSubWindow(), subAlfa);
        EXPECT_EQ(QApplication::focusWidget(), campoAlfa);
        for (const char* nombre : {"Alfa", "Gamma"}) {
            fs::remove(apps / (std::string(nombre) + ".mlv"));
        }
    }
}

} // namespace
