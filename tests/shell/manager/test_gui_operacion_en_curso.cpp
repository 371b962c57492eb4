/*
 * Checks ejecutarEnCurso, which runs a piece of work on another thread while the calling thread
 * shows a progress window and keeps handling events. Each test makes a Gestor as the asking window
 * and registers with cuando the keys or clicks to send once the progress window is visible. It
 * then makes the blocking call. The three cases cover work cancelled with Esc, work that never
 * returns and is left running after Cancelar, and quick work whose exceptions come back as
 * PraxaError texts. In the first two tests, values the work writes go through shared_ptr captures,
 * so they stay valid whichever thread finishes last.
 */
#include "foundation/text/Errors.h"
#include "shell/manager/OperacionEnCurso.h"
#include "tests/support/Cuando.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using praxa::test::cuando;
using praxa::test::ventanaVisible;

namespace {

// Object name that ventanaVisible looks for, and that the Show-event filter of the last test
// matches.
const QString kVentana = QStringLiteral("OperacionEnCurso");

QWidget* progreso() {
    return ventanaVisible(kVentana);
}

// Both lookups are dereferenced unchecked, so callers first make sure progreso() is not null, as
// the cuando condition below does with its short-circuiting &&.
QString texto(const char* etiqueta) {
    return progreso()->findChild<QLabel*>(QString::fromLatin1(etiqueta))->text();
}

// The window the operation is asked from, with a field the user types into.
struct Gestor {
    // campo is a child of ventana, so resetting ventana deletes campo too; campo takes the focus
    // so that any key the progress window lets through would end up in its text, which the first
    // test expects to stay empty.
    Gestor() : ventana(std::make_unique<QWidget>()), campo(new QLineEdit(ventana.get())) {
        ventana->setWindowTitle(QStringLiteral("Sol\u00b7licituds"));
        (new QVBoxLayout(ventana.get()))->addWidget(campo);
        ventana->show();
        campo->setFocus();
    }
    std::unique_ptr<QWidget> ventana;
    QLineEdit* campo;
};

// Work that stands for a disk that hangs: it returns once released, or after a
// long while whatever happens (so that a failing test ends).
struct Bloqueo {
    void soltar() {
        {
            const std::lock_guard<std::mutex> l(m);
            suelto = true;
        }
        // The flag is set under the lock and the notify comes after the lock is released; since
        // esperar waits on the flag, a soltar that happens before esperar starts is not lost.
        cv.notify_all();
    }
    void esperar() {
        std::unique_lock<std::mutex> l(m);
        // The result of wait_for is ignored, so after 10 s without soltar the work returns anyway
        // and a failing test still ends.
        cv.wait_for(l, 10s, [this] { return suelto; });
    }
    std::mutex m;
    std::condition_variable cv;
    bool suelto = false;
};

// The Nombre label shows this name in single quotes, and SinRespuesta names this path when the
// work does not answer.
const praxa::QueSeHace kExportant{QStringLiteral("S'est\u00e0 exportant la sol\u00b7licitud"),
                                  QStringLiteral("Fusteria i Serradora del Llobregat SCCL"),
                                  fs::path("/media/usb")};

TEST(OperacionEnCurso, WorkThatGoesOnKeepsTheWindowAliveTakesNoKeysAndStopsOnEsc) {
    Gestor gestor;
    // Held in shared_ptr and captured by value, so the worker thread writes to storage that does
    // not depend on this stack frame.
    auto vioCancelacion = std::make_shared<std::atomic<bool>>(false);
    auto hilo = std::make_shared<std::thread::id>();
    // Ticks of a 5 ms timer; a count above zero afterwards shows the event loop kept running while
    // ejecutarEnCurso blocked this thread.
    int latidos = 0;
    QTimer latido;
    QObject::connect(&latido, &QTimer::timeout, [&] { ++latidos; });
    latido.start(5);
    QString nombre;
    QString hecho;
    // A key typed before the window showed brings it up, and lands nowhere; so do
    // the keys typed while it is up; Esc there cancels.
    QTimer::singleShot(0, [&] { QTest::keyClicks(gestor.campo, QStringLiteral("ab")); });
    // Waits until Hecho reports progress, so avanzar has run at least once before the labels are
    // read; the letters and Return must not reach campo, and Esc on the window cancels.
    cuando([] { return progreso() && texto("Hecho").startsWith(QStringLiteral("Fet fins ara")); },
           [&] {
               nombre = texto("Nombre");
               hecho = texto("Hecho");
               QTest::keyClicks(gestor.campo, QStringLiteral("cd"));
               QTest::keyClick(gestor.campo, Qt::Key_Return);
               QTest::keyClick(progreso(), Qt::Key_Escape);
           });
    try {
        // Besides the clock and sleep, praxa::avanzar is the only call in the loop, so the
        // cancellation caught below comes out of it; the 10 s deadline ends the loop only if no
        // cancel arrives, and the call then returns and reports "not cancelled".
        praxa::ejecutarEnCurso(gestor.ventana.get(), kExportant, [vioCancelacion, hilo] {
            *hilo = std::this_thread::get_id();
            const auto hasta = std::chrono::steady_clock::now() + 10s;
            try {
                while (std::chrono::steady_clock::now() < hasta) {
                    praxa::avanzar(1536, 1);
                    std::this_thread::sleep_for(5ms);
                }
            } catch (const praxa::OperacionCancelada&) {
                *vioCancelacion = true;
                // Rethrown so ejecutarEnCurso sees the cancellation and hands it to the caller;
                // swallowing it would make the call return normally.
                throw;
            }
        });
        ADD_FAILURE() << "not cancelled";
    } catch (const praxa::SinRespuesta&) {
        ADD_FAILURE() << "taken for a disk that does not answer";
    } catch (const praxa::OperacionCancelada& e) {
        // Compared with a default-constructed OperacionCancelada, so the caller gets the
        // exception's own text unchanged.
        EXPECT_STREQ(e.what(), praxa::OperacionCancelada().what());
    }
    EXPECT_TRUE(*vioCancelacion);
    EXPECT_NE(*hilo, std::this_thread::get_id());
    EXPECT_GT(latidos, 0);
    EXPECT_EQ(nombre, QStringLiteral("'Fusteria i Serradora del Llobregat SCCL'"));
    EXPECT_TRUE(hecho.contains(QStringLiteral(" kB en "))) << hecho.toStdString();
    EXPECT_EQ(progreso(), nullptr);
    // Flushes queued events before the field is read, so a key sent during the operation cannot
    // arrive late and slip past the check.
    QApplication::processEvents();
    EXPECT_EQ(gestor.campo->text(), QString());
    EXPECT_TRUE(gestor.ventana->isVisible());
}

TEST(OperacionEnCurso, WorkThatNeverEndsIsLeftAfterCancelAndEndsLaterWithoutHarm) {
    Gestor gestor;
    auto bloqueo = std::make_shared<Bloqueo>();
    auto propio = std::make_shared<std::string>();
    bool mostrada = false;
    cuando([] { return progreso() != nullptr; },
           [&] {
               mostrada = true;
               QTest::mouseClick(progreso()->findChild<QPushButton*>(QStringLiteral("Cancelar")),
                                 Qt::LeftButton);
           });
    const int antes = praxa::operacionesSinAcabar();
    try {
        praxa::ejecutarEnCurso<QString>(gestor.ventana.get(), kExportant,
                                        [bloqueo, propio, nombre = kExportant.nombre]() -> QString {
                                            bloqueo->esperar();
                                            *propio = nombre.toStdString();
                                            return nombre;
                                        });
        ADD_FAILURE() << "waited for the work to end";
    } catch (const praxa::SinRespuesta& e) {
        // After Cancelar the call stops waiting for the hung work and throws SinRespuesta naming
        // the destination path.
        EXPECT_NE(std::strstr(e.what(), "\"/media/usb\" no respon"), nullptr) << e.what();
    }
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(progreso(), nullptr);
    EXPECT_EQ(praxa::operacionesSinAcabar(), antes + 1);

    // The program goes on: another application's operation runs and ends
    // meanwhile; the left one's application is refused while its work may still
    // move its files.
    praxa::QueSeHace otra = kExportant;
    otra.nombre = QStringLiteral("Una altra");
    EXPECT_EQ(praxa::ejecutarEnCurso<int>(gestor.ventana.get(), otra, [] { return 7; }), 7);
    EXPECT_TRUE(praxa::operacionSinAcabarSobre(kExportant.nombre));
    bool tocada = false;
    try {
        // The same name is refused with a PraxaError before the work runs, as tocada staying false
        // shows.
        praxa::ejecutarEnCurso(gestor.ventana.get(), kExportant, [&tocada] { tocada = true; });
        ADD_FAILURE() << "a second operation ran on the left one's application";
    } catch (const praxa::PraxaError& e) {
        EXPECT_NE(std::strstr(e.what(), "encara no ha acabat"), nullptr) << e.what();
    }
    EXPECT_FALSE(tocada);

    // The window that asked is gone when the disk answers again.
    gestor.ventana.reset();
    bloqueo->soltar();
    // Waits up to 15 s, longer than Bloqueo's own 10 s bound, for the count to drop once the
    // released work returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return praxa::operacionesSinAcabar() == antes; }, 15000));
    EXPECT_EQ(*propio, kExportant.nombre.toStdString());
    EXPECT_FALSE(praxa::operacionSinAcabarSobre(kExportant.nombre));
    // With the left operation ended, the same name runs again, here with no parent window.
    EXPECT_EQ(praxa::ejecutarEnCurso<int>(nullptr, kExportant, [] { return 8; }), 8);
}

// Work that ends at once shows no window; what it raised reaches the caller as the
// program's own text, never as a library's.
TEST(OperacionEnCurso, QuickWorkShowsNoWindowAndItsFailuresSpeakPlainly) {
    // An empty texto means the work returns 7 and nothing is thrown.
    struct Case {
        const char* name;
        std::function<int()> trabajo;
        std::string texto; // empty: it returns 7
    };
    const std::string sinEspacio = std::strerror(ENOSPC);
    const std::vector<Case> cases = {
        {"ends", [] { return 7; }, ""},
        {"own failure", []() -> int { throw praxa::PraxaError("No es pot desar el fitxer."); },
         "No es pot desar el fitxer."},
        {"no memory", []() -> int { throw std::bad_alloc(); },
         "No hi ha prou mem\u00f2ria per fer l'operaci\u00f3."},
        {"library",
         []() -> int {
             throw fs::filesystem_error("copy_file", fs::path("/media/usb/A.MLV"),
                                        std::make_error_code(std::errc::no_space_on_device));
         },
         "No s'ha pogut fer l'operaci\u00f3 amb \"/media/usb/A.MLV\": " + sinEspacio},
        {"not an exception", []() -> int { throw 5; },
         "No s'ha pogut fer l'operaci\u00f3 per un error inesperat."},
    };
    Gestor gestor;
    // Counts Show events of any object named like the progress window, application-wide; returning
    // false lets every event through.
    struct Mostradas : QObject {
        int n = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            n += e->type() == QEvent::Show && o->objectName() == kVentana;
            return false;
        }
    } mostradas;
    qApp->installEventFilter(&mostradas);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dicho;
        int resultado = 0;
        try {
            resultado = praxa::ejecutarEnCurso<int>(gestor.ventana.get(), kExportant, c.trabajo);
        } catch (const praxa::PraxaError& e) {
            dicho = e.what();
        } catch (...) {
            dicho = "(not the program's own)";
        }
        EXPECT_EQ(dicho, c.texto);
        // When the call throws, the assignment never happens and resultado keeps its 0.
        EXPECT_EQ(resultado, c.texto.empty() ? 7 : 0);
    }
    qApp->removeEventFilter(&mostradas);
    EXPECT_EQ(mostradas.n, 0);
}

} // namespace
