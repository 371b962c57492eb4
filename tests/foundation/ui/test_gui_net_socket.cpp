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

// Returns the first visible TFSocket among the top-level widgets, or null. Timers call this while
// MostrarConexion runs, and the tests call it afterwards to prove that the window has closed.
TFSocket* openWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<TFSocket*>(w); s && s->isVisible()) {
            return s;
        }
    }
    return nullptr;
}

} // namespace

// Rows are tried in order. Exact rows compare case and trailing spaces: "OK" matches while "ok"
// and "DECATEGORIA   " do not. A row can carry a suffix, so "DECATEGORIA 4711" gives "vact4711".
// Other rows match by containment, so "12007" finds the success text because it contains "200". A
// code with no row in the language, or an unknown code, gives an empty text.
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

// TextoFallo maps a failure code to a cause. Known codes get their own sentence, 10061 reuses
// TextoError's text, and anything else gets the general sentence. Unlike TextoError's "0" row,
// this sentence has no trailing space.
TEST(TextoFallo, NamesTheCauseOfAFailureWithoutReply) {
    const std::string general =
        "Error transferint dades amb el servidor. Comprovi que la seva connexió a internet està "
        "habilitada.";
    const std::pair<const char*, std::string> cases[] = {
        {"10060", "La connexió actual va excedir el temps d'espera."},
        {"12045", "Error a l'intentar realitzar una connexió pel port segur: el certificat del "
                  "servidor no és de confiança o no correspon a aquest servidor."},
        {"12157", "Error a l'intentar realitzar una connexió pel port segur"},
        {"10061", TFSocket::TextoError("10061", "cat")},
        {"12001", general}, // never the success text a "200" inside would find
        {"12345", general},
    };
    for (const auto& [fallo, text] : cases) {
        EXPECT_EQ(TFSocket::TextoFallo(fallo, "cat"), text) << fallo;
    }
    // Only part of the 12152 text is fixed, so the test looks for a substring.
    EXPECT_NE(TFSocket::TextoFallo("12152", "cat").find("Resposta errònia"), std::string::npos);
}

// TextoFalloConexion joins a record into one sentence ending with the code in parentheses. A
// failure code wins over the HTTP code, so 200 with 10060 reports the time-out. An HTTP code with
// a text reports that text. Redirect codes name the new address, or say that none was given. Bytes
// that are not printable or not valid UTF-8 in the address turn into '?', while "<b>" is kept. An
// unknown code is called unexpected. A record with nothing set gives the general sentence with no
// code.
TEST(TextoFalloConexion, EveryFailureHasACause) {
    // This builder fills only the four fields that the sentence is built from, and the last two
    // default to empty.
    const auto record = [](std::string codigo, std::string fallo, std::string texto = "",
                           std::string redireccion = "") {
        tfConexion c;
        c.codigo = std::move(codigo);
        c.fallo = std::move(fallo);
        c.texto = std::move(texto);
        c.redireccion = std::move(redireccion);
        return c;
    };
    struct Case {
        tfConexion c;
        const char* idioma;
        std::string text;
    };
    const Case cases[] = {
        {record("", "12017"), "cat", "La connexió s'ha cancel·lat a petició de l'usuari. (12017)"},
        {record("", "12017"), "es", "La conexión se ha cancelado a petición del usuario. (12017)"},
        {record("200", "10060"), "cat", "La connexió actual va excedir el temps d'espera. (10060)"},
        {record("404", "", "No s'ha tobat la direcció indicada"), "cat",
         "No s'ha tobat la direcció indicada (404)"},
        {record("301", "", "", "https://nova.varda.example/praxa/obtener"), "cat",
         "El servei ara respon des d'una altra adreça: https://nova.varda.example/praxa/obtener "
         "(301)"},
        {record("307", "", "", "http://a/\x01x\xC3<b>"), "cat",
         "El servei ara respon des d'una altra adreça: http://a/?x?<b> (307)"},
        {record("302", ""), "cat",
         "El servei ara respon des d'una altra adreça, que no ha indicat. (302)"},
        {record("302", ""), "es",
         "El servicio ahora responde desde otra dirección, que no ha indicado. (302)"},
        {record("418", ""), "cat", "Resposta inesperada del servidor (418)"},
        {record("0", ""), "es", "Error transfiriendo datos con el servidor. (0)"},
        {record("", ""), "cat",
         "Error transferint dades amb el servidor. Comprovi que la seva connexió a internet està "
         "habilitada."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TFSocket::TextoFalloConexion(c.c, c.idioma), c.text) << c.text;
    }
    // A long address is named by its start.
    const std::string largo = "http://x/" + std::string(5000, 'a');
    // An address of about 5000 characters still yields a message under 400 bytes.
    EXPECT_LT(TFSocket::TextoFalloConexion(record("301", "", "", largo), "cat").size(), 400u);
}

// Milliseconds are shown as m:ss, with seconds truncated (61 500 gives 1:01). Minutes wrap at 60,
// so an hour and five seconds shows 0:05.
TEST(TFSocket, ElapsedTimeRunsFromZeroToFiftyNineMinutes) {
    EXPECT_EQ(TFSocket::elapsedText(0), "0:00");
    EXPECT_EQ(TFSocket::elapsedText(61'500), "1:01");
    EXPECT_EQ(TFSocket::elapsedText(59 * 60'000 + 59'000), "59:59");
    EXPECT_EQ(TFSocket::elapsedText(60 * 60'000 + 5'000), "0:05");
}

// Ejecutar runs the whole request before returning. The 200 000-byte body makes the reply arrive
// over several reads. Afterwards the received counter equals the body size, the elapsed clock
// (Timer1) has stopped, and the request object has been released.
TEST(TFSocket, RunShowsProgressAndJudgesTheReply) {
    const std::string body(200'000, 'r');
    // The handler answers 404 unless the body matches, so the second run below can provoke a
    // refusal just by changing the parameter.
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
    // The same record is reused, its server already stripped of the prefix. On a refusal the
    // previous reply is kept, while the code and its Spanish text are filled in.
    EjecutarConexion(c, 3, "es");
    EXPECT_EQ(c.respuesta, "previous");
    EXPECT_EQ(c.codigo, "404");
    EXPECT_EQ(c.texto, "No se ha encontrado la dirección indicada");
    // One request reached the server for each run.
    EXPECT_EQ(server.requests().size(), 2u);
}

// The server keeps the reply back until the probe has seen the window: at most 3000 waits of 20
// ms, that is a minute. The probe records that Accept is disabled during the run, then sends an
// extra activation. A single request at the end proves that the activation started no second run.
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
        // Testing !seen keeps the probe to one look, so only one extra activation is sent.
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

// Each reply takes 400 ms. Once the first reply is in, Accept is enabled and the poll clicks it
// before the window closes. The second reply then replaces the first.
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
        // Waiting for served == 1 ties the click to the first reply, and clicked keeps it to a
        // single click.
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

// The server never answers. Cancel is clicked only after the server has received the request, so
// the cancel interrupts a transfer in flight. The label is read right after the click.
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
        // An invalid clock marks that no click has been made yet, and starting it here times the
        // cancel.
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
    EXPECT_EQ(c.fallo, "12017"); // the user's own cancel, told as such
    EXPECT_EQ(openWindow(), nullptr);
}

// With a three-second time-out the reply is still arriving when the time-out fires. The probe
// samples the window once, after 2.5 s, while bytes are still coming in.
TEST(TFSocket, WhileTheReplyArrivesTheWindowSaysSoAndTheClockRuns) {
    praxa::test::ScriptedUi ui;
    // One byte every 200 ms, for longer than the request's time-out.
    LoopbackServer server([](Connection& c, const HttpRequest&) { c.trickle(200, 15); });
    tfConexion c = request(server);
    c.timeout = 3;
    QString message;
    QString elapsed;
    bool clockRunning = false;
    bool turning = false;
    QElapsedTimer clock;
    clock.start();
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        TFSocket* w = openWindow();
        // An empty message makes the sample one-shot. The window's clock starts a little after
        // this one and shows whole seconds, so both 0:01 and 0:02 are accepted.
        if (w && message.isEmpty() && clock.elapsed() > 2500) {
            message = w->Lmensaje->text();
            elapsed = w->Ltiempo->text();
            clockRunning = w->Timer1->isActive();
            turning = w->gif->isRunning();
        }
    });
    probe.start(50);
    MostrarConexion(c, 3, "cat");
    EXPECT_EQ(message, QString::fromUtf8("Rebent la resposta del servidor, espere..."));
    EXPECT_TRUE(elapsed == "0:01" || elapsed == "0:02") << elapsed.toStdString();
    EXPECT_TRUE(clockRunning);
    EXPECT_TRUE(turning);
    // The time-out bounds the whole reply, not the wait for each byte.
    EXPECT_LT(clock.elapsed(), 6000);
    EXPECT_FALSE(c.respuesta.has_value());
    // The run ends without a reply and with the time-out code, the one TextoFallo words as
    // exceeding the waiting time.
    EXPECT_EQ(c.fallo, "10060");
}
