// The HTTP transport against scripted servers on 127.0.0.1.
#include "foundation/app/AppPaths.h"
#include "foundation/net/UThttpRTC.h"
#include "foundation/system/IniFile.h"
#include "tests/foundation/net/LoopbackServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <fstream>
#include <gtest/gtest.h>

using praxa::test::Connection;
using praxa::test::HttpRequest;
using praxa::test::LoopbackServer;

namespace {

// Progress sink that keeps every value the transport reports, received and sent apart, and notes
// whether any report came from a thread other than the application's.
class Recorder : public IhttpGrafico {
public:
    std::vector<std::int64_t> received;
    std::vector<std::int64_t> sent;
    bool offGuiThread = false;
    void recibirDatos(std::int64_t n) override {
        check();
        received.push_back(n);
    }
    void enviarDatos(std::int64_t n) override {
        check();
        sent.push_back(n);
    }

private:
    // The |= keeps the flag once set, so a single report from another thread is enough to fail the
    // check.
    void check() { offGuiThread |= QThread::currentThread() != qApp->thread(); }
};

// Direct connections, and a program folder whose praxa.ini the test may write.
class Transport : public ::testing::Test {
protected:
    // Proxy variables are cleared so every request goes direct unless a test sets one, and the
    // program folder is pointed at the temporary directory with settings reloaded, so praxa.ini is
    // read from there.
    void SetUp() override {
        for (const char* v : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY",
                              "no_proxy", "NO_PROXY"}) {
            qunsetenv(v);
        }
        ASSERT_TRUE(dir.isValid());
        praxa::AppPaths::setProgramDir(dir.path().toStdString());
        praxa::Settings::reload();
    }
    // Clears the program folder and reloads, so later tests do not read this test's praxa.ini.
    void TearDown() override {
        praxa::AppPaths::setProgramDir({});
        praxa::Settings::reload();
    }
    // Names cert.pem by a relative path, found only when makeTestCertificate wrote it into this
    // same directory.
    void trustTestCa() {
        std::ofstream(dir.path().toStdString() + "/praxa.ini") << "[network]\ncafile=cert.pem\n";
        praxa::Settings::reload();
    }
    QTemporaryDir dir;
};

// A reply far past any the service gives: 200, no length, 64 MB of data unless
// the client goes away first.
void streamHugeReply(Connection& c, const HttpRequest&) {
    // With no Content-Length and Connection: close, the body runs until the socket closes; 1024
    // blocks of 64 KiB make 64 MiB, and the loop stops early once a send fails because the client
    // has gone.
    c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    const std::string block(64 * 1024, 'x');
    for (int i = 0; i < 1024 && c.send(block); ++i) {
    }
}

// What the proxy must receive for user "agent" and password "p@ss w": Basic followed by the Base64
// of "user:password".
const std::string kProxyAuth = "Basic " + QByteArray("agent:p@ss w").toBase64().toStdString();

} // namespace

TEST(CodificarParametros, EncodesWindows1252BytesOfTheValues) {
    struct Case {
        std::vector<std::string> lines;
        std::string encoded;
    };
    // Lines are joined by '&'; each value is turned from UTF-8 into Windows-1252 bytes and
    // percent-encoded, a space becoming '+', so é (C3 A9) goes out as %E9. Only a line's first '='
    // separates name from value, and a line without one gets an empty value.
    const Case cases[] = {
        {{}, ""},
        {{"a=a b&c"}, "a=a+b%26c"},
        {{"v=\xC3\xA9"}, "v=%E9"},     // é in Windows-1252
        {{"v=\xE2\x82\xAC"}, "v=%80"}, // the euro sign
        {{"k=$()*,-./:@_Az09"}, "k=$()*,-./:@_Az09"},
        {{"k=;=?+%#~!'\"<>"}, "k=%3B%3D%3F%2B%25%23%7E%21%27%22%3C%3E"},
        {{"x=1", "y=", "z=a=b"}, "x=1&y=&z=a%3Db"},
        {{"xml=AB-*CD.."}, "xml=AB-*CD.."}, // the variant Base64 passes unchanged
        {{"solo"}, "solo="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThttpRTC::CodificarParametros(c.lines), c.encoded);
    }
}

TEST(TransportHelpers, StripsSchemePrefixesInAnyCase) {
    EXPECT_EQ(praxa::stripHttpPrefixes("HTTPS://host"), "host");
    // Prefixes are removed however many there are and in any letter case.
    EXPECT_EQ(praxa::stripHttpPrefixes("http://hTtP://host"), "host");
    EXPECT_EQ(praxa::stripHttpPrefixes("host"), "host");
}

TEST_F(Transport, ServerBehavioursEndWithTheirCodes) {
    QTemporaryDir certDir;
    ASSERT_TRUE(praxa::test::makeTestCertificate(certDir.path()));
    const std::string cert = certDir.path().toStdString() + "/cert.pem";
    const std::string key = certDir.path().toStdString() + "/key.pem";

    // Refused reaches a port nobody listens on; TlsToPlain speaks TLS to a plain server, which
    // answers the hello with 400; the proxy kinds use the loopback server as proxy, TlsProxy for
    // an HTTPS target.
    enum Kind { Plain, Tls, TlsToPlain, Refused, Proxy, TlsProxy };
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(Connection&, const HttpRequest&)> server;
        bool ok;
        std::string reply;     // respuesta() after the run ("" = none)
        std::string mainCode;  // the main program's client
        std::string checkCode; // the checker's client
        std::string fallo;     // the cause kept for the texts, in both modes
        // Given to AsignarTimeout; the hanging and trickling cases set it low so they end inside
        // the test's time bound.
        int receiveTimeout = 0;
    };
    // Builds a handler that sends one complete reply with the given status and body.
    const auto answer = [](int status, std::string body) {
        return [status, body](Connection& c, const HttpRequest&) { c.reply(status, body); };
    };
    const std::vector<Case> cases = {
        {"200", Plain, answer(200, "OK\r\n1234"), true, "OK\r\n1234", "", ""},
        {"404 with body", Plain, answer(404, "not here"), false, "not here", "404", "404"},
        {"500", Plain, answer(500, ""), false, "", "500", "500"},
        {"refused", Refused, nullptr, false, "", "", "10061", "10061"},
        // The main program's "0" keeps its cause: no failure is told as code 0.
        {"closed without reply", Plain, [](Connection&, const HttpRequest&) {}, false, "", "0",
         "12152", "12152"},
        {"reset", Plain, [](Connection& c, const HttpRequest&) { c.reset(); }, false, "", "0",
         "10054", "10054"},
        {"receive time-out", Plain, [](Connection& c, const HttpRequest&) { c.hang(); }, false, "",
         "0", "10060", "10060", 1},
        {"silence after the status line", Plain,
         [](Connection& c, const HttpRequest&) {
             // Ten bytes declared, two sent, then silence: the status line has arrived, so the
             // main client reports 200 even though the request fails.
             c.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nOK");
             c.hang();
         },
         false, "", "200", "10060", "10060", 1},
        {"reset after the status line", Plain,
         [](Connection& c, const HttpRequest&) {
             c.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nOK");
             c.reset();
         },
         false, "", "200", "12030", "12030"},
        {"closed inside the header block", Plain,
         [](Connection& c, const HttpRequest&) { c.send("HTTP/1.1 200 OK\r\nContent-Le"); }, false,
         "", "200", "12030", "12030"},
        {"endless trickle", Plain, [](Connection& c, const HttpRequest&) { c.trickle(300, 15); },
         false, "", "200", "10060", "10060", 2},
        {"reply past the limit", Plain, streamHugeReply, false, "", "0", "10040", "10040"},
        {"declared past the limit", Plain,
         [](Connection& c, const HttpRequest&) {
             // 314572800 is 300 × 1024 × 1024, over the limit, and the server then stays silent,
             // so the failure must come from the declared length alone, without waiting for a
             // body.
             c.send("HTTP/1.1 200 OK\r\nContent-Length: 314572800\r\n\r\n");
             c.hang();
         },
         false, "", "0", "10040", "10040"},
        {"proxy 407", Proxy, answer(407, "auth"), false, "auth", "407", "407"},
        {"proxy 407 to a tunnel", TlsProxy, answer(407, "auth"), false, "", "407", "407"},
        // A proxy that passes plain requests but closes on CONNECT: ended by the
        // intermediary, as a reset one is told by its own number.
        {"proxy drops the tunnel", TlsProxy, [](Connection&, const HttpRequest&) {}, false, "", "0",
         "10053", "10053"},
        {"proxy resets the tunnel", TlsProxy, [](Connection& c, const HttpRequest&) { c.reset(); },
         false, "", "0", "10054", "10054"},
        {"HTTPS to a plain port", TlsToPlain, answer(200, "x"), false, "", "", "12157", "12157"},
        {"HTTPS untrusted", Tls, answer(200, "x"), false, "", "", "12045", "12045"},
    };
    for (const auto& c : cases) {
        // Each case runs once per code mode: StatusOnly gives the main program's codigo,
        // EveryFailure the checker's, while fallo must match in both.
        for (const auto codes :
             {ThttpRTC::FailureCodes::StatusOnly, ThttpRTC::FailureCodes::EveryFailure}) {
            SCOPED_TRACE(c.name);
            std::unique_ptr<LoopbackServer> server;
            int port = 0;
            if (c.kind == Refused) {
                // The temporary server is destroyed at the end of this statement, closing its
                // listening socket, so the port it had is left with nobody listening.
                port = LoopbackServer([](Connection&, const HttpRequest&) {}).port();
            } else {
                // Only the Tls kind gets a certificate; TlsToPlain must reach a plain server.
                server = std::make_unique<LoopbackServer>(c.server, c.kind == Tls ? cert : "",
                                                          c.kind == Tls ? key : "");
                port = server->port();
            }
            ThttpRTC http(codes);
            http.setUseSSL(c.kind == Tls || c.kind == TlsToPlain || c.kind == TlsProxy);
            if (c.kind == Proxy || c.kind == TlsProxy) {
                // The proxy is the loopback server itself, so it records what the client sends
                // through it.
                http.ConfigurarProxy("http://127.0.0.1:" + std::to_string(port), "", "");
            }
            http.AsignarTimeout(c.receiveTimeout);
            QElapsedTimer clock;
            clock.start();
            const std::vector<std::string> params{"a=1"};
            EXPECT_EQ(http.Post("127.0.0.1", std::to_string(port), "/praxa/obtener", &params),
                      c.ok);
            // No case, the time-outs and the 64 MiB stream included, may take 8 seconds.
            EXPECT_LT(clock.elapsed(), 8000);
            EXPECT_EQ(http.error(), !c.ok);
            // (A reply wrongly read whole is not printed whole.)
            EXPECT_EQ(http.respuesta() ? http.respuesta()->substr(0, 100) : std::string(), c.reply);
            EXPECT_EQ(http.codigo(),
                      codes == ThttpRTC::FailureCodes::StatusOnly ? c.mainCode : c.checkCode);
            EXPECT_EQ(http.fallo(), c.fallo);
            // TLS failures end before a request is recorded: the TLS server gives up when the
            // handshake fails, and the plain server answers a TLS hello without storing it. Every
            // other case must reach the server exactly once.
            if (server && c.kind != TlsToPlain && c.kind != Tls) {
                EXPECT_EQ(server->requests().size(), 1u); // never sent twice
            }
        }
    }
}

TEST_F(Transport, HttpsWithTheConfiguredCaSucceeds) {
    // The certificate goes into the program folder and trustTestCa names it in praxa.ini, so the
    // client trusts this self-signed server only through that setting.
    ASSERT_TRUE(praxa::test::makeTestCertificate(dir.path()));
    trustTestCa();
    LoopbackServer server([](Connection& c, const HttpRequest&) { c.reply(200, "secure"); },
                          dir.path().toStdString() + "/cert.pem",
                          dir.path().toStdString() + "/key.pem");
    ThttpRTC http;
    http.setUseSSL(true);
    EXPECT_TRUE(http.Post("127.0.0.1", server.portText(), "/p", nullptr));
    ASSERT_NE(http.respuesta(), nullptr);
    EXPECT_EQ(*http.respuesta(), "secure");
    // The host name is checked too: the certificate does not name 127.0.0.2.
    EXPECT_FALSE(http.Post("127.0.0.2", server.portText(), "/p", nullptr));
}

TEST_F(Transport, RequestLayoutOfPostAndGet) {
    LoopbackServer server([](Connection& c, const HttpRequest&) { c.reply(200, "ok"); });
    ThttpRTC http;
    const std::vector<std::string> params{"proyecto=MELVA_2010", "nom=Caf\xC3\xA9 & co"};
    // The scheme is given in upper case here, yet the Host header checked below is the bare
    // address.
    ASSERT_TRUE(http.Post("HTTP://127.0.0.1", server.portText(), "/praxa/procesar", &params));
    ASSERT_TRUE(http.Post("127.0.0.1", server.portText(), "/praxa/procesar", nullptr));
    ASSERT_TRUE(http.Get("127.0.0.1", server.portText(), "/praxa/obtener", &params));
    const auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].requestLine(), "POST /praxa/procesar HTTP/1.1");
    EXPECT_EQ(reqs[0].header("Host"), "127.0.0.1");
    EXPECT_EQ(reqs[0].header("Content-type"), "application/x-www-form-urlencoded");
    // The same rules as CodificarParametros: é becomes %E9, the spaces '+' and the '&' %26.
    EXPECT_EQ(reqs[0].body, "proyecto=MELVA_2010&nom=Caf%E9+%26+co");
    // An empty list posts the header only.
    EXPECT_EQ(reqs[1].header("Content-Length"), "0");
    EXPECT_EQ(reqs[1].body, "");
    // A GET carries the same encoded list after '?' in the request line and sends no body.
    EXPECT_EQ(reqs[2].requestLine(),
              "GET /praxa/obtener?proyecto=MELVA_2010&nom=Caf%E9+%26+co HTTP/1.1");
    EXPECT_EQ(reqs[2].body, "");
}

TEST_F(Transport, ProxyWithCredentialsIsUsedDespiteNoProxy) {
    // A no_proxy matching every host must not bypass a proxy given explicitly with credentials.
    qputenv("no_proxy", "*");
    LoopbackServer proxy([](Connection& c, const HttpRequest& r) {
        if (r.header("Proxy-Authorization") == kProxyAuth) {
            c.reply(200, "via proxy");
        } else {
            c.reply(407, "", "Proxy-Authenticate: Basic realm=\"p\"\r\n");
        }
    });
    tfConexion c;
    c.servidor = "http://127.0.0.1";
    c.port = "9";
    c.ruta = "/praxa/obtener";
    c.metodo = "POST";
    c.proxy.servidor = "127.0.0.1";
    c.proxy.port = proxy.portText();
    c.proxy.usuario = "agent";
    c.proxy.password = "p@ss w";
    c.parametros = {"a=1"};
    ThttpRTC http;
    praxa::prepareClient(http, c);
    EXPECT_EQ(c.proxy.servidor, "http://127.0.0.1");
    // The lambda turns a code into the record's text; since the proxy answers, nothing needs to
    // listen on port 9, and the request line is the absolute form with that port.
    ASSERT_TRUE(praxa::runRequest(http, c, [](const std::string& code) { return "t" + code; }));
    EXPECT_EQ(c.servidor, "127.0.0.1");
    ASSERT_TRUE(c.respuesta.has_value());
    EXPECT_EQ(*c.respuesta, "via proxy");
    const auto reqs = proxy.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].requestLine(), "POST http://127.0.0.1:9/praxa/obtener HTTP/1.1");

    // Wrong credentials: one request, the proxy's status and its text.
    c.proxy.password = "wrong";
    c.respuesta.reset();
    ThttpRTC second;
    praxa::prepareClient(second, c);
    // runRequest still returns true when the proxy refuses: it ran, and the failure is left in the
    // record as the 407 code and its text, after exactly one more request.
    ASSERT_TRUE(praxa::runRequest(second, c, [](const std::string& code) { return "t" + code; }));
    EXPECT_FALSE(c.respuesta.has_value());
    EXPECT_EQ(c.codigo, "407");
    EXPECT_EQ(c.texto, "t407");
    EXPECT_EQ(proxy.requests().size(), 2u);
    qunsetenv("no_proxy");
}

TEST_F(Transport, ADirectConnectionIgnoresTheEnvironmentsProxy) {
    LoopbackServer proxy([](Connection& c, const HttpRequest&) { c.reply(502, "via proxy"); });
    LoopbackServer server([](Connection& c, const HttpRequest&) { c.reply(200, "direct"); });
    const std::string address = "http://127.0.0.1:" + proxy.portText();
    for (const char* v : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
        // Every proxy variable points at a proxy that would answer 502, so a reply of "direct"
        // proves none was used.
        qputenv(v, QByteArray::fromStdString(address));
    }
    for (const auto codes :
         {ThttpRTC::FailureCodes::StatusOnly, ThttpRTC::FailureCodes::EveryFailure}) {
        ThttpRTC http(codes);
        ASSERT_TRUE(http.Post("127.0.0.1", server.portText(), "/praxa/obtener", nullptr));
        EXPECT_EQ(*http.respuesta(), "direct");
    }
    EXPECT_TRUE(proxy.requests().empty());
    for (const char* v : {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
        qunsetenv(v);
    }
}

TEST_F(Transport, TheReplyLimitIsASetting) {
    std::ofstream(dir.path().toStdString() + "/praxa.ini") << "[network]\nmax_reply_bytes=1000\n";
    praxa::Settings::reload();
    // The limit is inclusive: 1000 bytes pass with an empty code, 1001 fail with 10040.
    for (const size_t size : {1000u, 1001u}) {
        LoopbackServer server(
            [size](Connection& c, const HttpRequest&) { c.reply(200, std::string(size, 'x')); });
        ThttpRTC http(ThttpRTC::FailureCodes::EveryFailure);
        EXPECT_EQ(http.Post("127.0.0.1", server.portText(), "/p", nullptr), size == 1000u) << size;
        EXPECT_EQ(http.codigo(), size == 1000u ? "" : "10040") << size;
    }
}

TEST_F(Transport, RunRequestLeavesTheRecordAloneForOtherMethods) {
    tfConexion c;
    // The lower-case "post" is not taken as POST: runRequest returns false and neither the code
    // nor the port is touched.
    c.metodo = "post";
    c.codigo = "keep";
    ThttpRTC http;
    EXPECT_FALSE(praxa::runRequest(http, c, [](const std::string&) { return ""; }));
    EXPECT_EQ(c.codigo, "keep");
    EXPECT_EQ(c.port, "");
}

TEST_F(Transport, ProgressArrivesOnTheGuiThreadAndGrows) {
    const std::string big(3 * 1024 * 1024, 'x');
    // 3 MiB in 256 KiB pieces with 20 ms pauses makes twelve pieces, so receive progress arrives
    // more than once.
    LoopbackServer server([&](Connection& c, const HttpRequest&) {
        c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n");
        for (size_t at = 0; at < big.size(); at += 256 * 1024) {
            c.send(big.substr(at, 256 * 1024));
            usleep(20000);
        }
    });
    Recorder rec;
    ThttpRTC http;
    http.AsignarGrafico(&rec);
    const std::vector<std::string> params{"xml=" + std::string(100000, 'A')};
    ASSERT_TRUE(http.Post("127.0.0.1", server.portText(), "/p", &params));
    EXPECT_FALSE(rec.offGuiThread);
    // Received values are running totals, so they never fall and the last equals the body size;
    // sent values are increments, which is why they are summed below.
    ASSERT_GE(rec.received.size(), 2u);
    EXPECT_TRUE(std::is_sorted(rec.received.begin(), rec.received.end()));
    EXPECT_EQ(rec.received.back(), static_cast<std::int64_t>(big.size()));
    ASSERT_FALSE(rec.sent.empty());
    std::int64_t sent = 0;
    for (auto n : rec.sent) {
        sent += n;
    }
    EXPECT_GT(sent, 100000); // header and body
}

TEST_F(Transport, CancelEndsAHangingRequest) {
    LoopbackServer server([](Connection& c, const HttpRequest&) { c.hang(); });
    ThttpRTC http;
    QElapsedTimer clock;
    // Post must run the event loop while it waits, since this timer fires on the same thread after
    // 300 ms; the clock starts only at the cancel, so it times how long ending the request takes.
    QTimer::singleShot(300, [&] {
        clock.start();
        http.Desconectar();
    });
    EXPECT_FALSE(http.Post("127.0.0.1", server.portText(), "/p", nullptr));
    // Well before the 20 s receive limit the hanging server would otherwise cost.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(http.error());
    EXPECT_EQ(http.codigo(), "");     // a cancelled request carries no code
    EXPECT_EQ(http.fallo(), "12017"); // but its cause

    // In EveryFailure mode the same cause is also given as the code.
    ThttpRTC checker(ThttpRTC::FailureCodes::EveryFailure);
    QTimer::singleShot(300, [&] { checker.Desconectar(); });
    EXPECT_FALSE(checker.Post("127.0.0.1", server.portText(), "/p", nullptr));
    EXPECT_EQ(checker.codigo(), "12017");
}

TEST_F(Transport, TheTimeOutBoundsTheWholeExchange) {
    // Each piece comes well within the time-out; the reply as a whole does not.
    LoopbackServer server([](Connection& c, const HttpRequest&) { c.trickle(200, 15); });
    tfConexion c;
    c.servidor = "127.0.0.1";
    c.port = server.portText();
    c.ruta = "/praxa/datosempresa";
    c.metodo = "POST";
    // The time-out is in seconds: the exchange must end between 1.9 and 5 s, though a byte of the
    // trickle arrives every 200 ms.
    c.timeout = 2;
    ThttpRTC http;
    Recorder rec;
    http.AsignarGrafico(&rec);
    praxa::prepareClient(http, c);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(praxa::runRequest(http, c, [](const std::string&) { return ""; }));
    EXPECT_GE(clock.elapsed(), 1900);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_FALSE(c.respuesta.has_value());
    EXPECT_EQ(c.fallo, "10060");
    EXPECT_GE(rec.received.size(), 2u); // it was receiving all along
}

TEST_F(Transport, ARedirectIsNotFollowedAndNamesTheOtherAddress) {
    struct Case {
        int status;
        std::string location;
        std::string named; // "" = none; {port} stands for the server's port
    };
    // A relative Location is resolved against the address asked, host and port; with no Location
    // nothing is named. Either way the status becomes the code and the reply is dropped.
    const Case cases[] = {
        {301, "https://nova.varda.example/praxa/obtener",
         "https://nova.varda.example/praxa/obtener"},
        {302, "/praxa2/obtener", "http://127.0.0.1:{port}/praxa2/obtener"},
        {307, "http://127.0.0.1:9/x", "http://127.0.0.1:9/x"},
        {301, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        LoopbackServer server(
            [&c](Connection& conn, const HttpRequest&) { conn.redirect(c.status, c.location); });
        tfConexion record;
        record.servidor = "127.0.0.1";
        record.port = server.portText();
        record.ruta = "/praxa/obtener";
        record.metodo = "POST";
        record.parametros = {"a=1"};
        ThttpRTC http;
        praxa::prepareClient(http, record);
        ASSERT_TRUE(praxa::runRequest(http, record, [](const std::string&) { return ""; }));
        std::string named = c.named;
        // The six characters of "{port}" are replaced by the live port.
        if (const auto at = named.find("{port}"); at != std::string::npos) {
            named.replace(at, 6, server.portText());
        }
        EXPECT_FALSE(record.respuesta.has_value());
        EXPECT_EQ(record.codigo, std::to_string(c.status));
        EXPECT_EQ(record.redireccion, named);
        EXPECT_EQ(server.requests().size(), 1u);
    }
}

TEST_F(Transport, AsksForAnUnencodedReplyAndDecodesAnEncodedOne) {
    LoopbackServer server([](Connection& c, const HttpRequest& r) {
        if (r.requestLine().find("/gzip") != std::string::npos) {
            c.replyGzip("OK\r\n2018000777");
        } else {
            // Said to be gzip, but is not; or in a coding nobody knows.
            c.reply(200, "OK\r\n2018000777",
                    r.requestLine().find("/nada") != std::string::npos
                        ? "Content-Encoding: x-nada\r\n"
                        : "Content-Encoding: gzip\r\n");
        }
    });
    ThttpRTC http;
    ASSERT_TRUE(http.Post("127.0.0.1", server.portText(), "/gzip", nullptr));
    EXPECT_EQ(*http.respuesta(), "OK\r\n2018000777");
    // The request asks for no encoding, yet a gzip body sent anyway is still decoded.
    EXPECT_EQ(server.requests().at(0).header("Accept-Encoding"), "identity");
    for (const char* path : {"/nada", "/fals"}) {
        SCOPED_TRACE(path);
        for (const auto codes :
             {ThttpRTC::FailureCodes::StatusOnly, ThttpRTC::FailureCodes::EveryFailure}) {
            ThttpRTC other(codes);
            // A body called gzip that is not, or one in an unknown coding, fails with cause 12175;
            // the main client's code is "0".
            EXPECT_FALSE(other.Post("127.0.0.1", server.portText(), path, nullptr));
            EXPECT_EQ(other.respuesta(), nullptr);
            EXPECT_EQ(other.fallo(), "12175");
            EXPECT_EQ(other.codigo(), codes == ThttpRTC::FailureCodes::StatusOnly ? "0" : "12175");
        }
    }
}
