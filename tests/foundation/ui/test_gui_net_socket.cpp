// The connection window: texts of failure codes, and runs against a server on
// 127.0.0.1, shown and hidden.
#include "foundation/ui/UFSocket.h"
#include "tests/foundation/net/LoopbackServer.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

using praxa::test::Connection;
using praxa::test::HttpRequest;
using praxa::test::LoopbackServer;

namespace {

tfConexion request(const LoopbackServer& server) {
    tfConexion c;
    c.servidor = "Https://127.0.0.1";
    c.port = server.portText();
    c.ruta = "/praxa/obtener";
    c.metodo = "POST";
    c.parametros = {"proyecto=MELVA_2010"};
    return c;
}

TFSocket* openWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<TFSocket*>(w); s && s->isVisible()) {
            return s;
        }
    }
    return nullptr;
}

} // namespace

TEST(TextoError, FollowsTheTableInOrder) {
    struct Case {
        const char* code;
        const char* idioma;
        const char* text;
    };
    const Case cases[] = {
        {"", "cat", ""},
        {"0", "cat",
         "Error transferint dades amb el servidor. Comprovi que la seva connexió a internet està "
         "habilitada. "},
        {"0", "es", ""}, // no Spanish row
        {"DECATEGORIA 4711", "cat", "vact4711"},
        {"DECATEGORIA", "cat", "ok"},
        {"DECATEGORIA   ", "cat", ""},
        {"OK", "es", "ok"},
        {"ok", "cat", ""}, // exact rows compare letter case
        {"acceso", "es", "Usted no esta autorizado para usar este servicio."},
        {"12007", "cat", "Correcte: HTTP 1.1 200 OK"}, // containment decides
        {"404", "cat", "No s'ha tobat la direcció indicada"},
        {"404", "es", "No se ha encontrado la dirección indicada"},
        {"10061", "cat",
         "Error transferint dades amb el servidor. És possible que el servidor no es trobe "
         "disponible en aquest moment. Prove a realitzar la connexió més tard."},
        {"x READ TIMEOUT", "cat",
         "Error transfiriendo datos con el servidor. Comprovi que es troba connectat a Internet "
         "abans d'enviar les dades. Descripció de l'error: Temps de resposta esgotat."},
        {"407", "cat",
         "No es pot accedir al servidor, comprovi que el seu usuari i contrasenya del Proxy son "
         "correctes."},
        {"12345", "cat", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TFSocket::TextoError(c.code, c.idioma), c.text) << c.code << "/" << c.idioma;
    }
}

TEST(TextoFallo, NamesTheCauseOfAFailureWithoutReply) {
    const std::string general =
        "Error transferint dades amb el servidor. Comprovi que la seva connexió a internet està "
        "habilitada.";
    const std::pair<const char*, std::string> cases[] = {
        {"10060", "La conexión actual excedió el tiempo de espera."},
        {"12045", "Error a l'intentar realitzar una connexió pel port segur: el certificat del "
                  "servidor no és de confiança o no correspon a aquest servidor."},
        {"12157", "Error a l'intentar realitzar una connexió pel port segur."},
        {"10061", TFSocket::TextoError("10061", "cat")},
        {"12007", general}, // never the success text a "200" inside would find
        {"12345", general},
    };
    for (const auto& [fallo, text] : cases) {
        EXPECT_EQ(TFSocket::TextoFallo(fallo, "cat"), text) << fallo;
    }
    EXPECT_NE(TFSocket::TextoFallo("12152", "cat").find("Resposta errònia"), std::string::npos);
}

TEST(TFSocket, ElapsedTimeRunsFromZeroToFiftyNineMinutes) {
    EXPECT_EQ(TFSocket::elapsedText(0), "0:00");
    EXPECT_EQ(TFSocket::elapsedText(61'500), "1:01");
    EXPECT_EQ(TFSocket::elapsedText(59 * 60'000 + 59'000), "59:59");
    EXPECT_EQ(TFSocket::elapsedText(60 * 60'000 + 5'000), "0:05");
}

TEST(TFSocket, RunShowsProgressAndJudgesTheReply) {
    const std::string body(200'000, 'r');
    LoopbackServer server([&](Connection& c, const HttpRequest& r) {
        c.reply(r.body == "proyecto=MELVA_2010" ? 200 : 404, body);
    });
    tfConexion c = request(server);
    TFSocket window;
    window.setIdioma("cat");
    window.conexion = &c;
    window.Ejecutar();
    EXPECT_EQ(c.servidor, "127.0.0.1"); // the prefix is removed and written back
    ASSERT_TRUE(c.respuesta.has_value());
    EXPECT_EQ(c.respuesta->size(), body.size());
    EXPECT_EQ(c.codigo, "");
    EXPECT_EQ(window.Lrecibidos->text(), QString::number(body.size()));
    EXPECT_NE(window.Lenviados->text(), "0");
    EXPECT_EQ(window.Lmensaje->text(), QString::fromUtf8("Conexión finalizada."));
    EXPECT_TRUE(window.BAceptar->isEnabled());
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_TRUE(window.Timer2->isActive());
    EXPECT_EQ(window.http, nullptr);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Connexió"));
    EXPECT_EQ(window.BCancelar->text(), "Sortir");

    // A refusal keeps the previous reply, sets the code and its text.
    c.parametros = {"proyecto=other"};
    c.respuesta = "previous";
    EjecutarConexion(c, 3, "es");
    EXPECT_EQ(c.respuesta, "previous");
    EXPECT_EQ(c.codigo, "404");
    EXPECT_EQ(c.texto, "No se ha encontrado la dirección indicada");
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(TFSocket, ShownWindowRunsOnceAndClosesItself) {
    praxa::test::ScriptedUi ui;
    std::atomic<bool> seen{false};
    // The reply waits until the test has looked at the window (a minute at most).
    LoopbackServer server([&seen](Connection& c, const HttpRequest&) {
        for (int i = 0; i < 3000 && !seen; ++i) {
            usleep(20000);
        }
        c.reply(200, "OK\r\nA-1");
    });
    tfConexion c = request(server);
    bool acceptDisabled = false;
    QString title;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (TFSocket* w = openWindow(); w && !seen) {
            acceptDisabled = !w->BAceptar->isEnabled();
            title = w->windowTitle();
            // Activations after the first do not start another run.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(w, &activate);
            seen = true;
        }
    });
    probe.start(20);
    // The window closes itself once the reply is in.
    MostrarConexion(c, 3, "cat");
    EXPECT_TRUE(seen);
    EXPECT_TRUE(acceptDisabled);
    EXPECT_EQ(title, QString::fromUtf8("Connexió"));
    ASSERT_TRUE(c.respuesta.has_value());
    EXPECT_EQ(*c.respuesta, "OK\r\nA-1");
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(openWindow(), nullptr);
}

TEST(TFSocket, AcceptRunsAgainBeforeTheWindowCloses) {
    praxa::test::ScriptedUi ui;
    std::atomic<int> served{0};
    LoopbackServer server([&](Connection& c, const HttpRequest&) {
        usleep(400'000);
        c.reply(200, ++served == 1 ? "first" : "second");
    });
    tfConexion c = request(server);
    bool clicked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TFSocket* w = openWindow();
        if (w && !clicked && w->BAceptar->isEnabled() && served == 1) {
            clicked = true;
            w->BAceptar->click(); // inside the 250 ms before the window closes
        }
    });
    poll.start(20);
    MostrarConexion(c, 3, "cat");
    EXPECT_TRUE(clicked);
    EXPECT_EQ(c.respuesta, "second");
    EXPECT_EQ(openWindow(), nullptr);
}

TEST(TFSocket, CancelEndsTheRunAndClosesTheWindow) {
    praxa::test::ScriptedUi ui;
    LoopbackServer server([](Connection& c, const HttpRequest&) { c.hang(); });
    tfConexion c = request(server);
    QString message;
    QElapsedTimer clock;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Cancelled once the request is on its way.
        TFSocket* w = openWindow();
        if (w && !clock.isValid() && !server.requests().empty()) {
            clock.start();
            w->BCancelar->click();
            message = w->Lmensaje->text();
        }
    });
    poll.start(20);
    MostrarConexion(c, 3, "cat");
    // Well before the 20 s the hanging server would otherwise cost.
    ASSERT_TRUE(clock.isValid());
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(message, "Cancelando ... ");
    EXPECT_FALSE(c.respuesta.has_value());
    EXPECT_EQ(c.codigo, "");
    EXPECT_EQ(openWindow(), nullptr);
}
