// Through the real window system: an X server of the test's own with openbox, an
// xterm standing for another program, and keys typed through the X server as a
// keyboard types them. A box that arrives while the user works elsewhere waits
// for them and takes no key of theirs; a draft whose viewer fails meanwhile leaves
// the next action to the application the user went to; an application just
// opened is the active one, with the focus on its first field.
#include "form/application/UVDRKCoop.h"
#include "form/application/UVDRKCoopReglas.h"
#include "form/controls/PBEditEx.h"
#include "foundation/ui/QtUiServices.h"
#include "foundation/ui/TurnoCaja.h"
#include "foundation/xml/FicheroDatos.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "shell/window/ShellWiring.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EscritorioX.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::ShellTest;

namespace {

const QString kNif = QStringLiteral("B12345674");

// Keys and clicks through the X server, to whatever window has the focus.
void xdotool(const QStringList& argumentos) {
    QProcess::execute(QStringLiteral("xdotool"), argumentos);
}
void teclear(const QString& texto) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), texto});
}
// Typed while the program goes on: what arrives meanwhile arrives amid the typing.
void teclearMientras(const QString& texto) {
    QProcess::startDetached(
        QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("250"), texto});
}
void teclas(const QStringList& combinaciones) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("250")} +
            combinaciones);
}
void clic(QWidget* w) {
    const QPoint p = w->mapToGlobal(w->rect().center());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(p.x()),
             QString::number(p.y()), QStringLiteral("click"), QStringLiteral("1")});
}
// Another program's window waits until it is active; the program's own is asked
// for and not waited on here (the program answers the window manager's request
// from its event loop, which this would hold).
void activarOtroPrograma(const QString& id) {
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
}
void activarPrograma(const QWidget& ventana) {
    QProcess::startDetached(QStringLiteral("xdotool"),
                            {QStringLiteral("windowactivate"), QString::number(ventana.winId())});
}

std::string leer(const fs::path& ruta) {
    std::ifstream in(ruta, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

QMessageBox* cajaVisible() {
    auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return caja && caja->isVisible() ? caja : nullptr;
}

bool cajaArmada() {
    QMessageBox* caja = cajaVisible();
    return caja && !caja->buttons().isEmpty() && caja->buttons().constFirst()->isEnabled();
}

// The user's steps, each taken once the program shows what it waits for. They run
// from a timer, so they go on inside the boxes' own event loops too; each one is
// posted, so that a step may itself open a window and wait. A step that waits in
// vain (a minute: a busy machine is slow) ends the walk, closing whatever box is
// up, and is named.
class Guion : public QObject {
public:
    void paso(std::string que, std::function<bool()> cuando, std::function<void()> hacer = {}) {
        pasos_.push_back({std::move(que), std::move(cuando), std::move(hacer)});
    }
    // Runs the steps; the failure, or empty.
    std::string correr() {
        QTimer reloj;
        connect(&reloj, &QTimer::timeout, this, [this] { avanzar(); });
        reloj.start(25);
        desde_.start();
        if (!QTest::qWaitFor([this] { return hecho_; }, 30 * 60000)) {
            return "the walk did not end";
        }
        return fallo_;
    }

private:
    struct Paso {
        std::string que;
        std::function<bool()> cuando;
        std::function<void()> hacer;
    };
    void avanzar() {
        if (hecho_) {
            if (!fallo_.empty()) {
                // Unwinds the boxes and waits the walk left open.
                darTurnoATodas();
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    if (auto* d = qobject_cast<QDialog*>(modal)) {
                        d->reject();
                    }
                }
            }
            return;
        }
        if (actual_ == pasos_.size()) {
            hecho_ = true;
            return;
        }
        Paso& p = pasos_[actual_];
        if (!p.cuando()) {
            if (desde_.elapsed() > 60000) {
                fallo_ = "waited in vain: " + p.que;
                hecho_ = true;
            }
            return;
        }
        ++actual_;
        desde_.restart();
        if (p.hacer) {
            QTimer::singleShot(0, this, p.hacer);
        }
    }

    std::vector<Paso> pasos_;
    std::size_t actual_ = 0;
    QElapsedTimer desde_;
    bool hecho_ = false;
    std::string fallo_;
};

class RealDesktopTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        setUi(&cajas);
    }
    void TearDown() override {
        setUi(&ui);
        serviciosReglas() = serviciosPorDefecto();
        QApplication::setQuitOnLastWindowClosed(true);
        ShellTest::TearDown();
    }

    // The main window in front, with these applications open and tiled.
    QList<TFVDRKCoop*> abrir(TFPrincipal& w, const QStringList& nombres) {
        wireShellServices(); // the application form, not the fake one
        // The manager of the first activation is not wanted here: the script ends it.
        setUi(&ui);
        w.FormActivate();
        setUi(&cajas);
        w.resize(1300, 700);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w, 60000));
        QList<TFVDRKCoop*> formularios;
        for (const QString& nombre : nombres) {
            const fs::path fichero = apps / (nombre.toStdString() + ".mlv");
            if (!fs::exists(fichero)) {
                FicheroDatos::createApplicationFile(fichero);
            }
            w.AbrirSolicitud(nombre);
            formularios << qobject_cast<TFVDRKCoop*>(w.mdiArea()->currentSubWindow()->widget());
        }
        w.accion(QStringLiteral("WindowTileVertical1"))->trigger();
        return formularios;
    }
    static QMdiSubWindow* ventana(TFVDRKCoop* f) {
        return qobject_cast<QMdiSubWindow*>(f->parentWidget());
    }
    static TPBEditEx* campo(TFVDRKCoop* f, const char* nombre) {
        return f->Componente<TPBEditEx>(QString::fromLatin1(nombre));
    }
    static bool enfocado(QWidget* w) { return QApplication::focusWidget() == w; }

    // The xterm, in front of nothing yet; what is typed into it lands in `rastro`.
    QString otroPrograma(QProcess& xterm, const fs::path& rastro) {
        xterm.start(QStringLiteral("xterm"),
                    {QStringLiteral("-T"), QStringLiteral("Altre programa"),
                     QStringLiteral("-geometry"), QStringLiteral("50x6+800+520"),
                     QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("stty -icanon -echo; exec cat > '%1'")
                         .arg(QString::fromStdString(rastro.string()))});
        QString id;
        (void)QTest::qWaitFor(
            [&] {
                QProcess buscar;
                buscar.start(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--name"),
                              QStringLiteral("Altre programa")});
                buscar.waitForFinished(30000);
                id = QString::fromLatin1(buscar.readAll())
                         .trimmed()
                         .section(QLatin1Char('\n'), 0, 0);
                return !id.isEmpty();
            },
            60000);
        // In front once, so that it cannot take the focus later, when it maps.
        if (!id.isEmpty()) {
            activarOtroPrograma(id);
        }
        return id;
    }

    QtUiServices cajas;
};

// The agency's company lookup, answering when the test says.
struct AgenciaLenta {
    int consultas = 0;
    bool responder = false;
    bool respondida = false;
    TFVDRKCoop* rellenada = nullptr;

    void instalar() {
        serviciosReglas().cargarDatosEmpresa = [this](const QString&,
                                                      std::function<void()>& cancelar) {
            ++consultas;
            QEventLoop espera;
            bool cancelada = false;
            cancelar = [&] {
                cancelada = true;
                espera.quit();
            };
            QTimer mirar;
            QObject::connect(&mirar, &QTimer::timeout, &espera, [&] {
                if (responder) {
                    espera.quit();
                }
            });
            mirar.start(20);
            espera.exec();
            cancelar = nullptr;
            respondida = true;
            return !cancelada;
        };
        serviciosReglas().rellenarDatosEmpresa = [this](TFVDRKCoop& form) {
            rellenada = &form;
            form.Componente<TPBEditEx>(QStringLiteral("solemp"))
                ->setText(QStringLiteral("Empresa Gamma"));
        };
    }
};

// Gamma asks the agency for its company's data (a slow reply) and the user goes to
// work elsewhere: into Alfa, or into another program. The reply's question waits
// until the user comes back to Gamma: the keys typed elsewhere, spaces included,
// all land where they were aimed, and none answers it. Back in Gamma the question
// shows, titled with Gamma, and takes no key for a moment; then Return answers it.
TEST_F(RealDesktopTest, ACompanyReplyWaitsUntilTheUserIsBackAtItsApplication) {
    PRAXA_EN_ESCRITORIO_X();
    for (const bool enOtroPrograma : {false, true}) {
        SCOPED_TRACE(enOtroPrograma ? "another program" : "another application window");
        TFPrincipal w;
        const QList<TFVDRKCoop*> f = abrir(w, {QStringLiteral("Alfa"), QStringLiteral("Gamma")});
        TFVDRKCoop* alfa = f[0];
        TFVDRKCoop* gamma = f[1];
        AgenciaLenta agencia;
        agencia.instalar();
        QProcess xterm;
        const fs::path rastro = program / "xterm.txt";
        const QString idXterm = enOtroPrograma ? otroPrograma(xterm, rastro) : QString();
        ASSERT_EQ(enOtroPrograma, !idXterm.isEmpty());
        // The new xterm took the focus; the user starts in the program.
        activarPrograma(w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &w; }, 60000));

        TPBEditEx* nif = campo(gamma, "solnif");
        TPBEditEx* municipioAlfa = campo(alfa, "solmunif");
        bool cajaMientrasFuera = true;
        QString titulo;
        bool primeroDeshabilitada = false;
        Guion g;
        w.mdiArea()->setActiveSubWindow(ventana(gamma));
        gamma->Dispatcher().enfocar(nif);
        g.paso(
            "Gamma's NIF field focused",
            [&] { return QApplication::activeWindow() == &w && enfocado(nif); },
            [] {
                teclear(kNif);
                teclas({QStringLiteral("Tab")});
            });
        g.paso(
            "the lookup waits for the agency", [&] { return agencia.consultas == 1; },
            [&] {
                if (enOtroPrograma) {
                    activarOtroPrograma(idXterm);
                } else {
                    clic(municipioAlfa);
                }
            });
        g.paso(
            "the user is elsewhere",
            [&] {
                return enOtroPrograma ? QApplication::activeWindow() == nullptr
                                      : enfocado(municipioAlfa);
            },
            [&] {
                teclearMientras(enOtroPrograma ? QStringLiteral("Sant Cugat\n")
                                               : QStringLiteral("Sant Cugat"));
                agencia.responder = true;
            });
        g.paso(
            "the reply came",
            [&] { return agencia.respondida && (cajasEnEspera() > 0 || cajaVisible()); },
            [&] { cajaMientrasFuera = cajaVisible() != nullptr; });
        g.paso(
            "every key typed elsewhere landed there",
            [&] {
                return enOtroPrograma ? leer(rastro) == "Sant Cugat\n"
                                      : municipioAlfa->text() == QStringLiteral("Sant Cugat");
            },
            [&] {
                if (enOtroPrograma) {
                    activarPrograma(w);
                } else {
                    clic(campo(gamma, "soldni"));
                }
            });
        g.paso(
            "back at Gamma, its question", [] { return cajaVisible() != nullptr; },
            [&] {
                titulo = cajaVisible()->windowTitle();
                primeroDeshabilitada = !cajaArmada();
            });
        g.paso(
            "the question takes keys", [] { return cajaArmada(); },
            [] { teclas({QStringLiteral("Return")}); });
        g.paso("Gamma filled", [&] { return agencia.rellenada != nullptr && !cajaVisible(); });
        const std::string fallo = g.correr();
        xterm.kill();
        xterm.waitForFinished();

        EXPECT_EQ(fallo, std::string());
        EXPECT_FALSE(cajaMientrasFuera);
        EXPECT_EQ(titulo, gamma->windowTitle());
        EXPECT_TRUE(primeroDeshabilitada);
        EXPECT_EQ(agencia.rellenada, gamma);
        EXPECT_EQ(w.mdiArea()->activeSubWindow(), ventana(gamma));
        EXPECT_EQ(municipioAlfa->text(), enOtroPrograma ? QString() : QStringLiteral("Sant Cugat"));
        EXPECT_EQ(campo(alfa, "solemp")->text(), QString());
        for (const char* nombre : {"Alfa", "Gamma"}) {
            fs::remove(apps / (std::string(nombre) + ".mlv"));
        }
    }
}

// A draft of Alfa, whose PDF viewer fails only after the user has gone on: Ctrl+Tab
// to Beta and Alt+S G make Beta's draft, and the failure's notice waits for Alfa.
TEST_F(RealDesktopTest, ADraftWhoseViewerFailsLaterLeavesTheNextActionToTheChosenApplication) {
    PRAXA_EN_ESCRITORIO_X();
    TFPrincipal w;
    const QList<TFVDRKCoop*> f = abrir(w, {QStringLiteral("Alfa"), QStringLiteral("Beta")});
    TFVDRKCoop* alfa = f[0];
    TFVDRKCoop* beta = f[1];
    // A viewer that fails for Alfa's draft once told to, and shows Beta's.
    const fs::path senal = program / "falla";
    const fs::path rastro = program / "visor.txt";
    const fs::path visor = program / "visor.sh";
    {
        std::ofstream(visor) << "#!/bin/sh\necho \"$1\" >> '" << rastro.string()
                             << "'\ncase \"$1\" in *Alfa*) while [ ! -e '" << senal.string()
                             << "' ]; do sleep 0.05; done; echo fi >> '" << rastro.string()
                             << "'; exit 1;; esac\nexit 0\n";
    }
    fs::permissions(visor, fs::perms::owner_all);
    ServiciosImpresion impresion;
    impresion.comprobarAcrobat = [&](QString& ruta, QString&) {
        ruta = QString::fromStdString(visor.string());
        return 0;
    };
    InstalarSalidaFormulario(impresion);
    QStringList borradores;
    EstablecerOperacionesSalida(OperacionesSalida{
        {},
        [&](TFVDRKCoop& form, bool, std::shared_ptr<TXMLKVELLS>) {
            borradores << form.Nombre;
            VisualizarPDF(
                form,
                QString::fromStdString(
                    (program / ("Esborrany_" + form.Nombre.toStdString() + ".pdf")).string()));
        },
        {},
        {},
    });

    bool cajaMientrasFuera = true;
    QString aviso;
    bool primeroDeshabilitado = false;
    Guion g;
    w.mdiArea()->setActiveSubWindow(ventana(alfa));
    alfa->Dispatcher().enfocar(campo(alfa, "solmunif"));
    const auto borrador = [] { teclas({QStringLiteral("alt+s"), QStringLiteral("g")}); };
    g.paso(
        "Alfa's field focused", [&] { return enfocado(campo(alfa, "solmunif")); }, borrador);
    g.paso(
        "Alfa's viewer runs",
        [&] { return borradores.size() == 1 && leer(rastro).find("Alfa") != std::string::npos; },
        [] { teclas({QStringLiteral("ctrl+Tab")}); });
    g.paso(
        "Beta active", [&] { return w.mdiArea()->activeSubWindow() == ventana(beta); },
        [&] { std::ofstream(senal) << "x"; });
    g.paso(
        "Alfa's viewer failed",
        [&] {
            return leer(rastro).find("fi\n") != std::string::npos &&
                   (cajasEnEspera() > 0 || cajaVisible());
        },
        [&] {
            cajaMientrasFuera = cajaVisible() != nullptr;
            teclas({QStringLiteral("alt+s"), QStringLiteral("g")});
        });
    g.paso(
        "Beta's draft", [&] { return borradores.size() == 2; },
        [] { teclas({QStringLiteral("ctrl+Tab")}); });
    g.paso(
        "back at Alfa, the notice", [] { return cajaVisible() != nullptr; },
        [&] {
            aviso = cajaVisible()->text();
            primeroDeshabilitado = !cajaArmada();
        });
    g.paso(
        "the notice takes keys", [] { return cajaArmada(); },
        [] { teclas({QStringLiteral("Return")}); });
    g.paso("the notice closed", [] { return !cajaVisible(); });
    const std::string fallo = g.correr();

    EXPECT_EQ(fallo, std::string());
    EXPECT_EQ(borradores, (QStringList{QStringLiteral("Alfa"), QStringLiteral("Beta")}));
    EXPECT_FALSE(cajaMientrasFuera);
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("No s'ha pogut obrir el PDF")) &&
                aviso.contains(QStringLiteral("Esborrany_Alfa.pdf")))
        << aviso.toStdString();
    EXPECT_TRUE(primeroDeshabilitado);
    EXPECT_EQ(w.mdiArea()->activeSubWindow(), ventana(alfa));
    InstalarSalidaFormulario({});
}

// Beta is open and active; from the manager the user opens Alfa, whose stored
// municipality is longer than its field, so the opening says so. After D'acord
// and the manager's close, Alfa is the active application with the focus on its
// first field: the next key goes there.
TEST_F(RealDesktopTest, AnApplicationJustOpenedIsActiveWithTheFocusOnItsFirstField) {
    PRAXA_EN_ESCRITORIO_X();
    {
        FicheroDatos::createApplicationFile(apps / "Alfa.mlv");
        pugi::xml_document doc;
        auto solicitud = FicheroDatos::readApplicationFile(doc, apps / "Alfa.mlv");
        auto dato = solicitud.Get_datos().Get_campos().Add();
        dato.Set_nombre("solmunif");
        dato.Set_valor(std::string(50, 'M'));
        FicheroDatos::writeApplicationFile(doc, apps / "Alfa.mlv");
    }
    TFPrincipal w;
    TFVDRKCoop* beta = abrir(w, {QStringLiteral("Beta")}).value(0);
    TPBEditEx* municipioBeta = campo(beta, "solmunif");
    beta->Dispatcher().enfocar(municipioBeta);

    QPointer<QDialog> gestor;
    QString aviso;
    Guion g;
    g.paso(
        "Beta's field focused", [&] { return enfocado(municipioBeta); },
        [&] {
            // The manager: opens the application, then closes.
            QDialog panel(&w);
            panel.setWindowTitle(QStringLiteral("Sol\u00b7licituds"));
            panel.resize(400, 300);
            gestor = &panel;
            panel.exec();
        });
    g.paso(
        "the manager in front",
        [&] { return gestor && QApplication::activeWindow() == gestor.data(); },
        [&] {
            w.AbrirSolicitud(QStringLiteral("Alfa"));
            gestor->accept();
        });
    g.paso(
        "the opening's notice", [] { return cajaVisible() != nullptr; },
        [&] {
            aviso = cajaVisible()->text();
            teclas({QStringLiteral("Return")});
        });
    // The window manager gives the main window its activation back, or the user
    // brings it to front (a busy window manager may leave no window focused).
    g.paso(
        "the manager closed", [&] { return !gestor; }, [&] { activarPrograma(w); });
    g.paso(
        "the main window in front again", [&] { return QApplication::activeWindow() == &w; },
        [] { teclear(QStringLiteral("7")); });
    g.paso("the key landed in a field", [&] {
        const auto campos = w.findChildren<TPBEditEx*>();
        return std::any_of(campos.begin(), campos.end(),
                           [](const TPBEditEx* c) { return c->text().contains(QLatin1Char('7')); });
    });
    const std::string fallo = g.correr();

    EXPECT_EQ(fallo, std::string());
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("Alguns valors desats"))) << aviso.toStdString();
    QMdiSubWindow* activa = w.mdiArea()->activeSubWindow();
    ASSERT_NE(activa, nullptr);
    auto* alfa = qobject_cast<TFVDRKCoop*>(activa->widget());
    ASSERT_NE(alfa, nullptr);
    EXPECT_EQ(alfa->Nombre, QStringLiteral("Alfa"));
    EXPECT_EQ(campo(alfa, "soldni")->text(), QStringLiteral("7"));
    EXPECT_EQ(QApplication::focusWidget(), campo(alfa, "soldni"));
    EXPECT_EQ(municipioBeta->text(), QString());
}

} // namespace
