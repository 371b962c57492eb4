// The checker's window: languages, a whole run against a local server with its
// report read line by line, and a cancel during the internet probe.
#include "checker/UFProvalix.h"
#include "tests/checker/CheckerFixture.h"
#include "tests/checker/LocalServer.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using praxa::test::CheckerFolder;
using praxa::test::LocalServer;

namespace {

// A Java 1.8 runtime whose home lies under the program folder, and a reader entry that leads to
// xdg-open in /usr/bin.
const char* const kRegistry =
    "[SOFTWARE\\JavaSoft\\Java Runtime Environment]\nCurrentVersion=1.8\n"
    "[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8]\nJavaHome=%PROGRAMDIR%/jre\n"
    "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe]\n"
    "@=/usr/bin/xdg-open\nPath=/usr/bin/\n";

// Java is always checked at 1.4 and the reader only when acrobat is "S", at 5.0; no proxy is set.
// A port of 0 leaves the address list empty, and certificados adds that many certificate entries.
std::string checkDocument(const std::string& idioma, const std::string& acrobat, int port,
                          int certificados) {
    std::string doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Provalix><idioma>" + idioma +
                      "</idioma>"
                      "<Acrobat><check>" +
                      acrobat +
                      "</check><version>5.0</version></Acrobat>"
                      "<Java><check>S</check><version>1.4</version></Java>"
                      "<conf_internet><proxy>N</proxy></conf_internet><urls>";
    if (port > 0) {
        const std::string p = std::to_string(port);
        // The two addresses differ in form on purpose. The first has its scheme in servidor,
        // lowercase ssl and method and no description, so the report names it by its URL. The
        // second has a bare host, a descripcion that the report uses as its name, and the path
        // /missing, which the local server answers with 404.
        doc += "<url><servidor>http://127.0.0.1</servidor><port>" + p +
               "</port><ssl>n</ssl><ruta>/ok</ruta><metodo>get</metodo></url>"
               "<url><servidor>127.0.0.1</servidor><descripcion>Presentar Sol·licitud</descripcion>"
               "<port>" +
               p + "</port><ssl>N</ssl><ruta>/missing</ruta><metodo>GET</metodo></url>";
    }
    doc += "</urls><Certificados>";
    for (int i = 0; i < certificados; ++i) {
        doc += "<certificado><nombre>c</nombre></certificado>";
    }
    return doc + "</Certificados></Provalix>\n";
}

// In the expectations below, -1 marks headings and blank lines, 0 a pass, 1 a failure and 4 the
// proxy warning.
struct Line {
    int picture;
    std::string text;
};

// Reads the report model rather than the text view, so picture and text can be compared line by
// line.
std::vector<Line> lines(const TFConfig& window) {
    std::vector<Line> out;
    for (const auto& p : window.report().paragraphs()) {
        out.push_back({p.picture, p.text()});
    }
    return out;
}

QPushButton* button(TFConfig& w, const char* name) {
    return w.findChild<QPushButton*>(QString::fromLatin1(name));
}

// The language rule is the one TextoError keeps: only the exact "es" gives Spanish, so both "ES"
// and an empty language give Catalan.
TEST(TFConfig, TextsFollowTheDocumentLanguage) {
    CheckerFolder folder(kRegistry);
    struct Case {
        const char* idioma;
        const char* caption;
        const char* label;
        const char* aceptar;
        const char* iniciar;
    };
    const Case cases[] = {
        {"es", "Revisión del sistema 1.1", "Progreso de la comprobación:", "Cancelar", "Iniciar"},
        {"ES", "Revisió del sistema 1.1", "Progrés de la comprovació:", "Cancel·la", "Inicia"},
        {"", "Revisió del sistema 1.1", "Progrés de la comprovació:", "Cancel·la", "Inicia"},
    };
    for (const auto& c : cases) {
        const auto path = folder.dir() / "check.xml";
        praxa::test::writeText(path, checkDocument(c.idioma, "S", 0, 0));
        // A document with no addresses and no certificates is enough for the texts, since nothing
        // is run.
        TFConfig w(QString::fromStdString(path.string()));
        ASSERT_TRUE(w.documentoCargado());
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(w.findChild<QLabel*>("LComprobar")->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(button(w, "BAceptar")->text(), QString::fromUtf8(c.aceptar));
        EXPECT_EQ(button(w, "Biniciar")->text(), QString::fromUtf8(c.iniciar));
        // Both buttons stay disabled after construction, because no check starts before the first
        // activation.
        EXPECT_FALSE(button(w, "BAceptar")->isEnabled());
        EXPECT_FALSE(button(w, "Biniciar")->isEnabled());
    }
    // A document that cannot be read runs nothing.
    TFConfig missing(QString::fromStdString((folder.dir() / "none.xml").string()));
    EXPECT_FALSE(missing.documentoCargado());
    missing.show();
    // The first activation is where a check would start.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&missing, 60000));
    EXPECT_FALSE(missing.comprobando());
}

// The pause is set to 0 so steps follow at once, and the proxy variables are cleared so requests
// reach the local servers directly and no proxy warning enters the report; TearDown sets the pause
// back to 500.
class Run : public ::testing::Test {
protected:
    void SetUp() override {
        TFConfig::setPauseForTesting(0);
        for (const char* v : {"http_proxy", "https_proxy", "all_proxy"}) {
            qunsetenv(v);
        }
    }
    void TearDown() override { TFConfig::setPauseForTesting(500); }
};

TEST_F(Run, AWholeRunReportsEveryCheckInOrder) {
    praxa::test::ScriptedUi ui;
    praxa::test::TestDesktop desktop;
    // With an application for PDF files, the desktop's opener named in the registry counts as the
    // reader, so the reader check passes.
    desktop.setPdfApplication(true);
    LocalServer service(praxa::test::serviceReply);
    // The folder's settings send the internet probe to the local server, not to an outside host.
    CheckerFolder folder(
        kRegistry, "[checker]\nprobe_host=127.0.0.1\nprobe_port=" + service.portText() + "\n");
    const auto path = folder.dir() / "check.xml";
    praxa::test::writeText(path, checkDocument("cat", "S", service.port(), 2));
    TFConfig w(QString::fromStdString(path.string()));
    w.show(); // the first activation starts the two-second timer
    // The cancel button reads "Tancar" once the check ends, so waiting for that text is how each
    // test knows the run is over.
    QTRY_VERIFY_WITH_TIMEOUT(button(w, "BAceptar")->text() == QStringLiteral("Tancar"), 60000);

    const std::string p = service.portText();
    // Each check is followed by a blank line, and the headings are -1 lines. The two certificates
    // add no line here, though they count in the bar.
    const std::vector<std::pair<int, std::string>> expected = {
        {-1, "Aplicacions"},
        {0, " Test de configuració d'Acrobat. És necessari tenir instal·lat el visor acrobat per a "
            "poder visualizar el PDF resultant. Versió 5.0 o superior"},
        {-1, ""},
        {0,
         " Test de configuració de Java. És necessari tenir instal·lat el runtime de Java per al "
         "correcte funcionament de l'aplicació. Versió 1.4 o superior."},
        {-1, ""},
        {-1, "Connexió a internet"},
        {0, " Accés a internet"},
        {-1, ""},
        {0, " Accés a URL http://127.0.0.1:" + p + "/ok"},
        {-1, ""},
        {1, " Accés a URL Presentar Sol·licitud: No s'ha trobat la direcció indicada (404)"},
        {-1, ""},
    };
    const auto got = lines(w);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].picture, expected[i].first) << i;
        EXPECT_EQ(got[i].text, expected[i].second) << i;
    }
    auto* bar = w.findChild<QProgressBar*>("AdvProgressBar1");
    EXPECT_EQ(bar->maximum(), 3 + 1 + 1 + 2); // addresses + 1, reader, Java, certificates
    // The bar at its maximum shows that every step, certificates included, advanced it once.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(button(w, "BAceptar")->isEnabled());
    EXPECT_FALSE(button(w, "Biniciar")->isEnabled());
    // One request for the probe and one for each of the two addresses.
    EXPECT_EQ(service.hits, 3);
    // The view shows what the model holds.
    EXPECT_TRUE(w.findChild<QTextEdit*>("rv1")->toPlainText().contains(
        QString::fromUtf8("Presentar Sol·licitud: No s'ha trobat")));
    // Nothing was shown to the user in a dialog during the whole run.
    EXPECT_TRUE(ui.shown.empty());

    // Tancar closes the window.
    button(w, "BAceptar")->click();
    EXPECT_FALSE(w.isVisible());
}

// After the check the window is finished by keys: Tab leaves the report for
// "Tancar", which Enter or Space presses; Esc closes from anywhere.
TEST_F(Run, AfterTheCheckTheKeysCloseTheWindow) {
    praxa::test::ScriptedUi ui;
    CheckerFolder folder(kRegistry);
    const auto path = folder.dir() / "check.xml";
    praxa::test::writeText(path, checkDocument("cat", "N", 0, 0));
    const struct {
        const char* nom;
        std::vector<Qt::Key> keys;
    } cases[] = {
        {"Tab, Enter", {Qt::Key_Tab, Qt::Key_Return}},
        {"Tab, Space", {Qt::Key_Tab, Qt::Key_Space}},
        {"Esc", {Qt::Key_Escape}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nom);
        TFConfig w(QString::fromStdString(path.string()));
        w.show();
        // The window is made active and waited for, so key clicks go to it and not to a window
        // left from an earlier case.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        QTRY_VERIFY_WITH_TIMEOUT(button(w, "BAceptar")->text() == QStringLiteral("Tancar"), 60000);
        // At the end of the check the focus is on the report, so the first Tab reaches "Tancar".
        ASSERT_EQ(QApplication::focusWidget(), w.findChild<QTextEdit*>("rv1"));
        for (const Qt::Key key : c.keys) {
            // Each key goes to whatever has the focus at that moment, so Tab moves it before Enter
            // or Space is sent.
            QTest::keyClick(QApplication::focusWidget(), key);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !w.isVisible(); }, 2000));
    }
}

// The desktop's proxy and the program's differ, each way and both named: the
// report keeps the warning, then tells what the probe and the service addresses
// gave through the program's own settings; it never ends on a pass it did not
// check, nor on a failure without its cause. The program's proxy passes plain
// requests and drops the tunnel of the HTTPS address.
TEST_F(Run, AProxyDifferenceIsKeptAndTheAddressesAreTriedAsTheProgramGoes) {
    praxa::test::ScriptedUi ui;
    LocalServer service(praxa::test::serviceReply);
    praxa::test::RawServer proxy([](const std::string& head) {
        return head.rfind("CONNECT ", 0) == 0
                   ? praxa::test::RawReply{}
                   : praxa::test::RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK"};
    });
    CheckerFolder folder(
        kRegistry, "[checker]\nprobe_host=127.0.0.1\nprobe_port=" + service.portText() + "\n");
    const std::string s = service.portText();
    const std::string x = proxy.portText();
    // Nothing listens on this port. Tried directly, the HTTPS address is refused (10061); through
    // the proxy its tunnel is dropped (10053), as the two texts below expect.
    const std::string closed = std::to_string(praxa::test::closedPort());
    struct Case {
        const char* name;
        std::string desktop; // http_proxy and https_proxy
        std::string appHost; // "" = direct
        std::vector<std::pair<int, std::string>> expected;
    };
    const std::string okUrl = " Accés a URL http://127.0.0.1:" + s + "/ok";
    const std::string tunnel =
        " Accés a URL Obtenir codi: La connexió actual ha estat acabada per la xarxa o per "
        "l'intermediari. (10053)";
    const std::string refused = " Accés a URL Obtenir codi: Error transferint dades amb el "
                                "servidor. És possible que el servidor no es trobe disponible en "
                                "aquest moment. Prove a realitzar la connexió més tard. (10061)";
    const Case cases[] = {
        {"the desktop names a proxy, the program goes direct",
         "http://127.0.0.1:" + x,
         "",
         {{-1, "Connexió a internet"},
          {4, " Configuració: L'aplicació no està configurada per a utilitzar servidor Proxy i no "
              "obstant això el seu ordinador si que disposa d'una configuració a través de Proxy "
              "(Servidor: 127.0.0.1 Port: " +
                  x + ")."},
          {-1, ""},
          {0, " Accés a internet"},
          {-1, ""},
          {0, okUrl},
          {-1, ""},
          {1, refused},
          {-1, ""}}},
        {"the program names a proxy, the desktop none",
         "",
         "127.0.0.1",
         {{-1, "Connexió a internet"},
          {4, " Configuració: L'aplicació està configurada per a utilitzar servidor Proxy "
              "(Servidor: 127.0.0.1 Port: " +
                  x +
                  ") i no obstant això el seu ordinador no disposa d'una configuració a través de "
                  "Proxy."},
          {-1, ""},
          {0, " Accés a internet"},
          {-1, ""},
          {0, okUrl},
          {-1, ""},
          {1, tunnel},
          {-1, ""}}},
        {"both name one, not the same",
         "http://localhost:" + x,
         "127.0.0.1",
         {{-1, "Connexió a internet"},
          {4, " Configuració: Les dades de Proxy configurades a l'aplicació (Servidor: 127.0.0.1 "
              "Port: " +
                  x +
                  ") no coincideixen amb la configuració Proxy del seu ordinador (Servidor: "
                  "localhost Port: " +
                  x + ")."},
          {-1, ""},
          {0, " Accés a internet"},
          {-1, ""},
          {0, okUrl},
          {-1, ""},
          {1, tunnel},
          {-1, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* v : {"http_proxy", "https_proxy"}) {
            // The desktop's proxy comes from the environment; an empty value unsets both
            // variables, so no proxy is found there.
            c.desktop.empty() ? qunsetenv(v) : qputenv(v, QByteArray::fromStdString(c.desktop));
        }
        const std::string proxy = c.appHost.empty() ? "<proxy>N</proxy>"
                                                    : "<proxy>S</proxy><servidor>" + c.appHost +
                                                          "</servidor><port>" + x + "</port>";
        // Reader and Java are off, so the report begins at the internet heading.
        praxa::test::writeText(
            folder.dir() / "check.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Provalix><idioma>cat</idioma>"
            "<Acrobat><check>N</check></Acrobat><Java><check>N</check></Java>"
            "<conf_internet>" +
                proxy +
                "</conf_internet><urls>"
                "<url><servidor>127.0.0.1</servidor><port>" +
                s +
                "</port><ssl>N</ssl><ruta>/ok</ruta><metodo>GET</metodo></url>"
                "<url><servidor>127.0.0.1</servidor><descripcion>Obtenir codi</descripcion><port>" +
                closed +
                "</port><ssl>S</ssl><ruta>/praxa/obtener</ruta><metodo>POST</metodo></url>"
                "</urls><Certificados/></Provalix>\n");
        TFConfig w(QString::fromStdString((folder.dir() / "check.xml").string()));
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(button(w, "BAceptar")->text() == QStringLiteral("Tancar"), 60000);
        const auto got = lines(w);
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].picture, c.expected[i].first) << i;
            EXPECT_EQ(got[i].text, c.expected[i].second) << i;
        }
        EXPECT_TRUE(ui.shown.empty());
    }
    // The variables are cleared here too, so the last case's proxy does not reach later tests in
    // this process.
    for (const char* v : {"http_proxy", "https_proxy"}) {
        qunsetenv(v);
    }
}

TEST_F(Run, CancelDuringTheProbeThenStartAgain) {
    praxa::test::ScriptedUi ui;
    std::atomic<bool> slow{true};
    // The probe's reply is held until the test lets it go (a minute at most).
    LocalServer service([&slow](const httplib::Request& req, httplib::Response& res) {
        // Only the probe, which asks for "/", is held, for at most 6000 × 10 ms, that is one
        // minute; setting slow to false lets it through at once.
        for (int i = 0; i < 6000 && slow && req.path == "/"; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        praxa::test::serviceReply(req, res);
    });
    CheckerFolder folder(
        kRegistry, "[checker]\nprobe_host=127.0.0.1\nprobe_port=" + service.portText() + "\n");
    const auto path = folder.dir() / "check.xml";
    praxa::test::writeText(path, checkDocument("cat", "N", service.port(), 0));
    TFConfig w(QString::fromStdString(path.string()));
    // The checks run inside the event loop; a timer watches for the probe to be
    // on its way and then cancels, as a click during the wait would.
    QElapsedTimer clock;
    QTimer watcher;
    watcher.setInterval(20);
    // Polls every 20 ms; once the probe's request has arrived and the check is still running, it
    // stops itself, starts the clock and clicks cancel once.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (service.hits == 1 && w.comprobando()) {
            watcher.stop();
            clock.start();
            button(w, "BAceptar")->click();
        }
    });
    watcher.start();
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(clock.isValid() && !w.comprobando(), 60000);
    EXPECT_LT(clock.elapsed(), 30000); // the probe did not run to its end

    // No "Aplicacions" heading without the reader test; nothing after the heading.
    const auto got = lines(w);
    // Three lines remain: the Java result, its blank line and the internet heading.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].text.rfind(" Test de configuració de Java.", 0), 0u);
    EXPECT_EQ(got[2].text, "Connexió a internet");
    // After the cancel the bar reads 0, Inicia is enabled for a new start, and the cancel button
    // already reads "Tancar".
    EXPECT_EQ(w.findChild<QProgressBar*>("AdvProgressBar1")->value(), 0);
    EXPECT_TRUE(button(w, "Biniciar")->isEnabled());
    EXPECT_EQ(button(w, "BAceptar")->text(), QStringLiteral("Tancar"));

    // Inicia runs the whole check again.
    slow = false;
    button(w, "Biniciar")->click();
    // Nine lines: Java, blank, heading, internet access, blank, and each of the two addresses with
    // its blank line.
    QTRY_VERIFY_WITH_TIMEOUT(!w.comprobando() && lines(w).size() == 9u, 60000);
    EXPECT_EQ(lines(w)[3].text, " Accés a internet");
    EXPECT_FALSE(button(w, "Biniciar")->isEnabled());
    EXPECT_EQ(button(w, "BAceptar")->text(), QStringLiteral("Tancar"));
    auto* bar = w.findChild<QProgressBar*>("AdvProgressBar1");
    // The second run counts every step, so the bar ends at its maximum.
    EXPECT_EQ(bar->value(), bar->maximum());
}

} // namespace
