// The checker's internet probe with its proxy-consistency test, and its address
// tests, against servers on 127.0.0.1 started here.
#include "checker/CheckerErrorTexts.h"
#include "checker/UModuloTest.h"
#include "tests/checker/CheckerFixture.h"
#include "tests/checker/LocalServer.h"
#include "tests/support/ScriptedUi.h"

#include <QElapsedTimer>

using praxa::test::LocalServer;
using praxa::test::RawReply;
using praxa::test::RawServer;

namespace {

class SystemProxy {
public:
    explicit SystemProxy(const std::string& http, const std::string& https = {}) {
        clear();
        if (!http.empty()) {
            qputenv("http_proxy", QByteArray::fromStdString(http));
        }
        if (!https.empty()) {
            qputenv("https_proxy", QByteArray::fromStdString(https));
        }
    }
    ~SystemProxy() { clear(); }
    static void clear() {
        for (const char* v :
             {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
            qunsetenv(v);
        }
    }
};

// The probe and `direcciones` service addresses, over HTTPS when `ssl`.
TListaURLObj listaCon(int port, int direcciones, bool ssl = false) {
    TListaURLObj lista(static_cast<size_t>(direcciones) + 1);
    for (auto& entrada : lista) {
        entrada.conexion.servidor = "127.0.0.1";
        entrada.conexion.port = std::to_string(port);
        entrada.conexion.ruta = "/ok";
        entrada.conexion.metodo = "GET";
        entrada.conexion.ssl = ssl && &entrada != &lista[0];
    }
    return lista;
}

// One address: a GET of "/procesar" on a server started here.
TURLObj procesarEn(const RawServer& service) {
    TURLObj entrada;
    entrada.conexion.servidor = "127.0.0.1";
    entrada.conexion.port = service.portText();
    entrada.conexion.ruta = "/procesar";
    entrada.conexion.metodo = "GET";
    return entrada;
}

void conProxy(TListaURLObj& lista, const std::string& host, const std::string& port) {
    for (auto& entrada : lista) {
        entrada.conexion.proxy.servidor = host;
        entrada.conexion.proxy.port = port;
    }
}

TEST(ComprobarInternet, ProxyConsistencyTable) {
    praxa::test::ScriptedUi ui;
    LocalServer service(praxa::test::serviceReply);
    LocalServer proxy(praxa::test::serviceReply); // answers proxy-form requests itself
    const std::string p = proxy.portText();
    // The system's proxy for a scheme nobody uses here.
    const std::string elsewhere = "http://127.0.0.1:" + std::to_string(praxa::test::closedPort());
    struct Case {
        const char* name;
        std::string system;  // http_proxy
        std::string appHost; // "" = no proxy in the application
        std::string appPort;
        bool passes;
        size_t listSize;
        std::string codigo;
        std::string textoStart;
        int proxyHits;
        int serviceHits;
        std::string systemHttps = {}; // https_proxy
        bool ssl = false;             // the service is reached over HTTPS
    };
    // A difference between the two is kept as a warning whatever the probe
    // gives, and the probe and the addresses are tried with the program's own
    // settings: those are the ones its requests go out with.
    const Case cases[] = {
        {"no proxies", "", "", "", true, 3, "", "Correcte", 0, 1},
        {"equal", "http://localhost:" + p, "localhost", p, true, 3, "", "Correcte", 1, 0},
        // Letter case and scheme are not differences.
        {"equal up to case and scheme", "http://localhost:" + p, "http://LocalHost", p, true, 3, "",
         "Correcte", 1, 0},
        {"host differs", "http://localhost:" + p, "127.0.0.1", p, true, 3, "PROXY",
         "Les dades de Proxy configurades a l'aplicació (Servidor: 127.0.0.1 Port: " + p +
             ") no coincideixen amb la configuració Proxy del seu ordinador (Servidor: "
             "localhost Port: " +
             p + ").",
         1, 0},
        {"port differs", "http://localhost:" + p, "localhost", "1", false, 3, "PROXY",
         "Les dades de Proxy configurades a l'aplicació (Servidor: localhost Port: 1)", 0, 0},
        {"port not a number", "http://localhost:" + p, "localhost", "80a", false, 3, "PROXY",
         "Les dades de Proxy configurades a l'aplicació (Servidor: localhost Port: 80a)", 0, 0},
        {"application only", "", "localhost", p, true, 3, "PROXY",
         "L'aplicació està configurada per a utilitzar servidor Proxy (Servidor: localhost Port: " +
             p +
             ") i no obstant això el seu ordinador no disposa d'una configuració a través de "
             "Proxy.",
         1, 0},
        {"system only", "http://localhost:" + p, "", "", true, 3, "PROXY",
         "L'aplicació no està configurada per a utilitzar servidor Proxy i no obstant això el seu "
         "ordinador si que disposa d'una configuració a través de Proxy (Servidor: localhost "
         "Port: " +
             p + ").",
         0, 1},
        // Both sides take the proxy of the service's scheme.
        {"https service, https proxy", elsewhere, "localhost", p, true, 3, "", "Correcte", 1, 0,
         "http://localhost:" + p, true},
        {"https service, http proxy", "http://localhost:" + p, "localhost", p, true, 3, "PROXY",
         "Les dades de Proxy configurades a l'aplicació (Servidor: localhost Port: " + p +
             ") no coincideixen amb la configuració Proxy del seu ordinador (Servidor: 127.0.0.1",
         1, 0, elsewhere, true},
        {"http service, https proxy", "http://localhost:" + p, "localhost", p, true, 3, "",
         "Correcte", 1, 0, elsewhere},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SystemProxy system(c.system, c.systemHttps);
        proxy.hits = 0;
        service.hits = 0;
        TListaURLObj lista = listaCon(service.port(), 2, c.ssl);
        if (!c.appHost.empty()) {
            conProxy(lista, c.appHost, c.appPort);
        }
        TProvalix prueba("cat");
        EXPECT_EQ(prueba.ComprobarInternet(c.appHost, c.appPort, "", "", lista, nullptr), c.passes);
        EXPECT_EQ(lista.size(), c.listSize);
        EXPECT_EQ(lista[0].codigo, c.codigo);
        EXPECT_EQ(lista[0].texto.rfind(c.textoStart, 0), 0u) << lista[0].texto;
        // The probe's own result, which the report shows beside a warning.
        EXPECT_EQ(lista[0].conexion.codigo.empty(), c.passes) << lista[0].conexion.codigo;
        if (c.proxyHits >= 0) {
            EXPECT_EQ(proxy.hits, c.proxyHits);
            EXPECT_EQ(service.hits, c.serviceHits);
        }
    }
    EXPECT_TRUE(ui.shown.empty());
}

// The usual office case: the program goes through a proxy that passes plain
// requests but drops the tunnel of an HTTPS service, and the desktop names none.
// The probe passes; the service address, tried as the program would reach it,
// fails with the cause.
TEST(ComprobarInternet, AProxyThatDropsTheTunnelFailsTheServiceAddress) {
    praxa::test::ScriptedUi ui;
    SystemProxy none("");
    RawServer proxy([](const std::string& head) {
        return head.rfind("CONNECT ", 0) == 0
                   ? RawReply{}
                   : RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK"};
    });
    TListaURLObj lista = listaCon(praxa::test::closedPort(), 1, true);
    conProxy(lista, "127.0.0.1", proxy.portText());
    TProvalix prueba("cat");
    EXPECT_TRUE(prueba.ComprobarInternet("127.0.0.1", proxy.portText(), "", "", lista, nullptr));
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].codigo, "PROXY");
    prueba.ComprobarURL(nullptr, lista[1]);
    EXPECT_EQ(proxy.hits, 2);
    EXPECT_EQ(lista[1].codigo, "10053");
    EXPECT_EQ(lista[1].texto,
              "La connexió actual ha estat acabada per la xarxa o per l'intermediari.");
    EXPECT_TRUE(ui.shown.empty());
}

TEST(ComprobarInternet, ProbeFailuresCarryTheirCodeAndText) {
    praxa::test::ScriptedUi ui;
    SystemProxy none("");
    // A proxy that wants a login.
    LocalServer proxy([](const httplib::Request&, httplib::Response& res) {
        res.status = 407;
        res.set_header("Proxy-Authenticate", "Basic realm=\"x\"");
    });
    {
        SystemProxy system("http://localhost:" + proxy.portText());
        TListaURLObj lista = listaCon(praxa::test::closedPort(), 1);
        conProxy(lista, "localhost", proxy.portText());
        TProvalix prueba("es");
        EXPECT_FALSE(
            prueba.ComprobarInternet("localhost", proxy.portText(), "", "", lista, nullptr));
        EXPECT_EQ(lista[0].codigo, "407");
        EXPECT_EQ(lista[0].texto, "No se puede acceder al servidor, compruebe que su usuario y "
                                  "contraseña del Proxy son correctos.");
    }
    // Nothing listens: a refused connection still has a code.
    TListaURLObj lista = listaCon(praxa::test::closedPort(), 0);
    TProvalix prueba("cat");
    EXPECT_FALSE(prueba.ComprobarInternet("", "", "", "", lista, nullptr));
    EXPECT_EQ(lista[0].codigo, "10061");
    EXPECT_EQ(lista[0].texto, TextoError("10061", "", "cat"));
    EXPECT_TRUE(ui.shown.empty());
}

TEST(ComprobarURL, AddressResults) {
    praxa::test::ScriptedUi ui;
    SystemProxy none("");
    LocalServer service(praxa::test::serviceReply);
    struct Case {
        const char* ruta;
        int port;
        std::string codigo;
    };
    const Case cases[] = {
        {"/ok", service.port(), ""},
        {"/missing", service.port(), "404"},
        {"/ok", praxa::test::closedPort(), "10061"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ruta);
        TURLObj entrada;
        entrada.conexion.servidor = "http://127.0.0.1";
        entrada.conexion.port = std::to_string(c.port);
        entrada.conexion.ruta = c.ruta;
        entrada.conexion.metodo = "GET";
        TProvalix prueba("cat");
        prueba.ComprobarURL(nullptr, entrada);
        EXPECT_EQ(entrada.conexion.timeout, 15);
        EXPECT_EQ(entrada.conexion.servidor, "127.0.0.1"); // prefix removed
        EXPECT_EQ(entrada.codigo, c.codigo);
        EXPECT_EQ(entrada.texto, c.codigo.empty() ? "Correcte" : TextoError(c.codigo, "", "cat"));
    }
    // A method the request does not know never runs: the "Error:" box, and the
    // entry is a failure rather than a pass.
    TURLObj entrada;
    entrada.conexion.servidor = "127.0.0.1";
    entrada.conexion.port = service.portText();
    entrada.conexion.metodo = "PUT";
    TProvalix prueba("cat");
    prueba.ComprobarURL(nullptr, entrada);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("Error:\n\r")));
    EXPECT_EQ(entrada.codigo, "0");
}

// A reply that breaks off, wherever it does, is a failure with the transfer's
// cause: never the status it began with, whose text is "ok".
TEST(ComprobarURL, AReplyCutShortFailsWithTheTransfersCause) {
    praxa::test::ScriptedUi ui;
    SystemProxy none("");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"inside the body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nOK"},
        {"after the status line", "HTTP/1.1 200 OK\r\n"},
        {"inside the header block", "HTTP/1.1 200 OK\r\nContent-Le"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer service([&c](const std::string&) { return RawReply{c.bytes}; });
        TURLObj entrada = procesarEn(service);
        TProvalix prueba("cat");
        prueba.ComprobarURL(nullptr, entrada);
        EXPECT_EQ(service.hits, 1);
        EXPECT_EQ(entrada.codigo, "12030");
        EXPECT_EQ(entrada.texto, TextoError("12030", "", "cat"));
        EXPECT_EQ(entrada.texto.rfind("Error transferint dades amb el servidor.", 0), 0u)
            << entrada.texto;
    }
    EXPECT_TRUE(ui.shown.empty());
}

// A reply that announces more than any reply of the service is not read on, and
// says so, not that the reply was garbled.
TEST(ComprobarURL, AReplyPastTheLimitSaysSo) {
    praxa::test::ScriptedUi ui;
    SystemProxy none("");
    RawServer service([](const std::string&) {
        return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 314572800\r\n\r\nOK"};
    });
    TURLObj entrada = procesarEn(service);
    TProvalix prueba("cat");
    prueba.ComprobarURL(nullptr, entrada);
    EXPECT_EQ(entrada.codigo, "10040");
    EXPECT_EQ(entrada.texto, "Resposta errònia rebuda des del servidor: és més gran que cap "
                             "resposta del servei i no s'ha llegit sencera.");
}

TEST(TPeticionHTTP, AReplyThatStopsComingTimesOut) {
    SystemProxy none("");
    const struct {
        const char* name;
        std::string bytes; // sent before the silence
    } cases[] = {
        {"nothing at all", ""},
        {"silence after the status line", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nOK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawServer service([&c](const std::string&) { return RawReply{c.bytes, true}; });
        tfConexion conexion;
        conexion.servidor = "127.0.0.1";
        conexion.port = service.portText();
        conexion.ruta = "/slow";
        conexion.metodo = "GET";
        conexion.timeout = 1;
        TPeticionHTTP peticion("cat");
        peticion.set_conf_conexion(&conexion);
        ASSERT_TRUE(peticion.iniciar());
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(peticion.Ejecutar());
        EXPECT_LT(clock.elapsed(), 30000); // the 1 s limit, not the server, ended it
        EXPECT_EQ(conexion.codigo, "10060");
        EXPECT_EQ(conexion.texto, "La connexió actual va excedir el temps d'espera.");
        EXPECT_FALSE(conexion.respuesta.has_value());
    }
}

} // namespace
