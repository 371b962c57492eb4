// The sender against praxa-agency on 127.0.0.1: code request, send and company
// lookup on the real transport, then the refusals and failures the stand-in can
// be told to give.
#include "form/application/UVDRKCoop.h"
#include "form/controls/PBEditEx.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/encoding/UUtilB64.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/IniFile.h"
#include "foundation/ui/UFSocket.h"
#include "foundation/xml/FicheroDatos.h"
#include "foundation/xml/Uxmlini.h"
#include "foundation/xml/XmlBinding.h"
#include "output/package/UTXMLKVELLS.h"
#include "output/package/UVDRKCoopSalida.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "output/send/UEnvioDatos.h"
#include "output/send/UFsensecodi.h"
#include "output/send/UPresentar.h"
#include "output/submission/UGenerarXML.h"
#include "tests/foundation/net/LoopbackServer.h"
#include "tests/support/AgencyProcess.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using praxa::test::Agency;
using praxa::test::Connection;
using praxa::test::HttpRequest;
using praxa::test::LoopbackServer;

// One page stands for the form's output, so that what arrives can be checked.
class FormEnvio : public TFVDRKCoop {
public:
    // Chooses among three paths. When fallarPaquete is set it throws, so a test can see a send
    // stop before any request leaves. When paqueteReal is set it hands the code to the form's own
    // package building. Otherwise it builds a one-document package whose kvell element carries the
    // code. That exact string can then be searched for in what the agency stored.
    std::shared_ptr<TXMLKVELLS> GenerarPaquete(bool, const QString& codigo) override {
        // Checked first, so a failing package wins even when paqueteReal is also set.
        if (fallarPaquete) {
            throw std::runtime_error("no package");
        }
        if (paqueteReal) {
            return TFVDRKCoop::GenerarPaquete(false, codigo);
        }
        auto paquete = std::make_shared<TXMLKVELLS>();
        paquete->AnadirDocumento("<kvell codi=\"" + codigo.toStdString() +
                                 "\">Sol\xB7licitud</kvell>");
        return paquete;
    }
    // Set only by RefusedOrBrokenSendLeavesTheWindowAsItWas. Both flags start false, so every
    // other test gets the small fixed package.
    bool fallarPaquete = false;
    // Set by enviarConElPaqueteDelFormulario, which also installs the real templates and XML
    // generator the base class needs.
    bool paqueteReal = false;
};

// Each test gets a fresh program folder, a temporary data folder for the agency process, a
// globally registered principal, an application file created on disk and a form opened on it with
// a NIF already typed. TearDown undoes the global registrations in the reverse order.
class Sender : public ::testing::Test {
protected:
    void SetUp() override {
        // Proxy variables are removed in both spellings so none taken from the environment applies
        // to requests made to 127.0.0.1. pointAt also turns the configured proxy off.
        for (const char* v :
             {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
            qunsetenv(v);
        }
        // An ASSERT in SetUp ends it early, so a missing program folder leaves form null and the
        // test body is skipped.
        ASSERT_TRUE(program.ok());
        // Registered before the file is made, because fichero() builds its path from this
        // principal's requests folder.
        praxa::setPrincipal(&principal);
        // Created before Abrir so the form finds an application named "app" to open.
        FicheroDatos::createApplicationFile(fichero());
        form = std::make_unique<FormEnvio>();
        ASSERT_TRUE(form->Abrir(QStringLiteral("app")));
        // The same NIF that the company lookups in ObtainsTheCodeAndSendsTheApplication and later
        // tests ask for.
        nif()->setText(QStringLiteral("B00000000"));
    }
    void TearDown() override {
        // The form goes first, while the principal it was opened with is still registered.
        // Clearing the program directory keeps this test's folder from reaching the next one.
        form.reset();
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }

    // The stand-in, and the configuration pointing at it.
    std::unique_ptr<Agency> agency(QStringList options = {}, bool https = false) {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void. An empty port means the process gave none, and the test goes on to fail at its
        // requests. The caller must keep the returned pointer alive while requests should reach
        // it; the closed-port case in CodeRequestRefusalsAndFailuresStoreNothing relies on
        // dropping it.
        auto a = std::make_unique<Agency>(data.path(), options);
        EXPECT_FALSE(a->port().empty());
        pointAt(a->port(), https);
        return a;
    }
    // Static, so tests can aim the sender at a LoopbackServer as well as at an agency process.
    static void pointAt(const std::string& port, bool https = false) {
        Uxmlini::modifyConfiguration([&](Uxmlini::TXMLIniType ini) {
            ini.Get_servlet().Set_servidor("127.0.0.1");
            ini.Get_servlet().Set_puerto(port);
            // modo takes "True" for plain HTTP and "False" for the secure port, so https=true
            // writes "False".
            ini.Get_servlet().Set_modo(https ? "False" : "True");
            ini.Get_proxy().Set_activo("no");
        });
    }
    // Sends the form's own package of the shipped templates to a stand-in whose
    // data folder is `carpeta`, the application carrying `codigo`.
    void enviarConElPaqueteDelFormulario(const QTemporaryDir& carpeta, const std::string& codigo);
    // The app.mlv that SetUp created; every check of what was stored reads this path.
    fs::path fichero() const {
        return (principal.ObtenerRutaSolicitudes() + QStringLiteral("app.mlv")).toStdString();
    }
    // Reads the file anew on each call and returns its code and state. A pair of empty strings
    // means nothing was stored.
    std::pair<std::string, std::string> cabeceraEnDisco() const {
        pugi::xml_document doc;
        const auto c = FicheroDatos::readApplicationFile(doc, fichero()).Get_cabecera();
        return {c.Get_codigoMELVA(), c.Get_estado()};
    }
    // Looked up by component name on each call, so it always reflects the open form.
    TPBEditEx* nif() const { return form->Componente<TPBEditEx>(QStringLiteral("solnif")); }
    // Nothing plain or temporary is left beside the stored files (the submission
    // document's copy is a product of the send).
    void sinTemporales() const {
        for (const QString& f : QDir(program.path()).entryList(QDir::Files)) {
            EXPECT_TRUE(f == "praxa.ini" || f == "libTervola.so" || f == "conf.bd" ||
                        f == "xml_envio.xml")
                << f.toStdString();
        }
    }

    // Starts with exactly the three files that sinTemporales accepts besides the submission copy.
    praxa::test::ProgramFolder program{"praxa.ini", "libTervola.so", "conf.bd"};
    // The agency's folder. Each accepted send is stored in a subfolder named by its code, holding
    // paquet.xml.
    QTemporaryDir data;
    praxa::PrincipalConstants principal;
    // Records the messages shown; tests read lastText() and the count in shown.
    praxa::test::ScriptedUi ui;
    std::unique_ptr<FormEnvio> form;
};

TEST_F(Sender, ObtainsTheCodeAndSendsTheApplication) {
    auto a = agency();
    // The code request alone already writes the code with state "Presentada" to disk, while
    // form->Estado stays empty until a send is accepted.
    ASSERT_TRUE(ObtenerCodigo(form.get()));
    EXPECT_EQ(UltimoError(), "");
    EXPECT_EQ(cabeceraEnDisco(),
              std::make_pair(std::string("2018000001"), std::string("Presentada")));
    EXPECT_EQ(form->Solicitud.Get_cabecera().Get_codigoMELVA(), "2018000001");
    EXPECT_EQ(form->Estado, QString()); // only an accepted send sets the state
    {
        pugi::xml_document doc;
        auto root = FicheroDatos::readApplicationFile(doc, fichero());
        // The stored hash must equal both the form's Hash and a fresh computation over the stored
        // root, so neither side is stale.
        EXPECT_EQ(root.Get_cabecera().Get_hash(), form->Hash);
        EXPECT_EQ(FicheroDatos::computeHash(root), form->Hash);
    }

    // Saved before sending so the file on disk matches the form being sent.
    form->Guardar();
    EnviarSolicitud(form.get());
    EXPECT_EQ(UltimoError(), "");
    EXPECT_EQ(form->Estado, QStringLiteral("Presentada"));
    EXPECT_EQ(cabeceraEnDisco(),
              std::make_pair(std::string("2018000001"), std::string("Presentada")));
    EXPECT_EQ(form->Componente<TPBEditEx>(QStringLiteral("codMELVA_S_1"))->text(),
              QStringLiteral("PRAXA 2018000001"));
    // Either way of locking the field passes: read-only or disabled.
    EXPECT_TRUE(nif()->isReadOnly() || !nif()->isEnabled());
    EXPECT_EQ(ui.lastText(), QStringLiteral("Sol\u00b7licitud enviada amb \u00e8xit, ara pot "
                                            "imprimir la sol\u00b7licitud."));
    // The wait window must be enabled again once the send returns.
    EXPECT_TRUE(principal.ventanaEnabled);
    // The stand-in inflated the package after checking its MD5.
    std::ifstream stored(data.filePath("2018000001/paquet.xml").toStdString(), std::ios::binary);
    const std::string paquete(std::istreambuf_iterator<char>(stored), {});
    EXPECT_NE(paquete.find("<kvell codi=\"2018000001\">Sol\xB7licitud</kvell>"), std::string::npos);
    // The submission document travels as an attachment, zlib-compressed in Base64.
    const size_t nombre = paquete.find("<name>xmlmelva.xml</name>");
    ASSERT_NE(nombre, std::string::npos);
    // 6 is the length of "<data>", so datos points at the first character of the attachment's
    // content.
    const size_t datos = paquete.find("<data>", nombre) + 6;
    // Searched from the name onward, so the format found belongs to this attachment.
    EXPECT_NE(paquete.find("<format>ZLIB_B64</format>", nombre), std::string::npos);
    const auto xml =
        UUtilB64::DescomprimirBase64(paquete.substr(datos, paquete.find("</data>", datos) - datos));
    QFile envio(program.filePath("xml_envio.xml"));
    ASSERT_TRUE(envio.open(QIODevice::ReadOnly));
    // The inflated attachment must match xml_envio.xml byte for byte; that copy is the one extra
    // file sinTemporales allows.
    EXPECT_EQ(xml->data(), envio.readAll());
    sinTemporales();

    // A company lookup against the same agency, after the send.
    const std::optional<RespuestaEmpreses> empresa = CargarDatosEmpresa("B00000000");
    ASSERT_TRUE(empresa.has_value());
    EXPECT_TRUE(empresa->Raiz.Has_empresa());
}

TEST_F(Sender, CodeRequestRefusalsAndFailuresStoreNothing) {
    // The download address named in the "version" text is a setting.
    {
        // std::ios::app adds the section to the end of the existing file without dropping its
        // content.
        std::ofstream ini(program.filePath("praxa.ini").toStdString(), std::ios::app);
        ini << "\n[agency]\ndownloads=https://varda.example/baixades\n";
    }
    // Without a reload the settings read earlier would stay in force and the version text would
    // lack the address.
    praxa::Settings::reload();
    struct Caso {
        QStringList opciones;
        std::string texto; // the start of the last failure text
    };
    // Each option set makes the agency refuse in a different way. The last one answers with HTTP
    // status 500, whose text is only checked after the loop.
    const Caso casos[] = {
        {{"--reply", "version"},
         "Vost\u00e8 t\u00e9 instal\u00b7lada la versi\u00f3 1.0 \u00e9s necessari que es "
         "descarregui la darrera versi\u00f3 en https://varda.example/baixades"},
        {{"--reply", "acceso"}, "Vost\u00e8 no est\u00e0 autoritzat per a usar aquest servei."},
        {{"--reply", "ok\r\n2018"}, "S'ha produ\u00eft el seg\u00fcent error:.ok\r\n2018"},
        {{"--reply", "OK"},
         "El servei ha respost \"OK\" sense cap codi de sol\u00b7licitud; no s'ha desat res."},
        {{"--fail-status", "500"}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opciones.join(' ').toStdString());
        auto a = agency(c.opciones);
        EXPECT_FALSE(ObtenerCodigo(form.get()));
        // rfind(texto, 0) only matches at position 0, so this is a starts-with check.
        EXPECT_EQ(UltimoError().rfind(c.texto, 0), 0u) << UltimoError();
        // A refused code request must leave the application file's header empty.
        EXPECT_EQ(cabeceraEnDisco(), std::make_pair(std::string(), std::string()));
    }
    // The loop ran the 500 case last, so the last text is its text, which must name the status.
    EXPECT_NE(UltimoError().find(" (500)"), std::string::npos) << UltimoError();
    sinTemporales();

    // Nothing listens: the cause is the connection window's text for it.
    std::string libre;
    {
        // The agency is started only to learn a free port. It is dropped at the end of the block,
        // so nothing answers there.
        auto parado = agency();
        libre = parado->port();
    }
    // Runs the code request and the send against the closed port; both must give the same
    // connection text ending in (10061).
    for (const auto& [operacion, ejecutar] :
         {std::pair<const char*, std::function<void()>>{"code", [&] { ObtenerCodigo(form.get()); }},
          {"send", [&] { EnviarSolicitud(form.get()); }}}) {
        SCOPED_TRACE(operacion);
        ejecutar();
        EXPECT_EQ(UltimoError(),
                  "Error transferint dades amb el servidor. \u00c9s possible que el servidor no "
                  "es trobe disponible en aquest moment. Prove a realitzar la connexi\u00f3 "
                  "m\u00e9s tard. (10061)");
    }

    // A certificate nobody vouches for is told as such, not as a lost connection.
    QTemporaryDir certs;
    // Writes cert.pem and key.pem into certs. The agency below serves the secure port with them,
    // and https=true makes the configuration use that port.
    ASSERT_TRUE(praxa::test::makeTestCertificate(certs.path()));
    {
        auto segura = agency(
            {"--cert", certs.filePath("cert.pem"), "--key", certs.filePath("key.pem")}, true);
        EXPECT_FALSE(ObtenerCodigo(form.get()));
        EXPECT_EQ(UltimoError(),
                  "Error a l'intentar realitzar una connexi\u00f3 pel port segur: el certificat "
                  "del servidor no \u00e9s de confian\u00e7a o no correspon a aquest servidor. "
                  "(12045)");
    }

    // An invalid NIF still gets its code, padded to nine characters, and leaves "2006".
    auto a = agency();
    // Eight characters instead of nine. The request still succeeds and stores "Presentada", while
    // the last text is "2006".
    nif()->setText(QStringLiteral("12345678"));
    EXPECT_TRUE(ObtenerCodigo(form.get()));
    EXPECT_EQ(UltimoError(), "2006");
    EXPECT_EQ(cabeceraEnDisco().second, "Presentada");
}

TEST_F(Sender, RefusedOrBrokenSendLeavesTheWindowAsItWas) {
    {
        // A working agency gives the code and the form is saved. The block then drops it so that
        // the faulting one below takes the port setting.
        auto a = agency();
        ASSERT_TRUE(ObtenerCodigo(form.get()));
        form->Guardar();
    }
    // The agency fails on the "procesar" step with reply HASHROIN. The send must be refused, the
    // state left empty and the NIF field editable again.
    auto a = agency({"--fault-on", "procesar", "--reply", "HASHROIN"});
    EnviarSolicitud(form.get());
    EXPECT_EQ(UltimoError().rfind("Error al comprovar les dades amb el servidor", 0), 0u);
    EXPECT_EQ(form->Estado, QString());
    EXPECT_FALSE(nif()->isReadOnly());

    // The package cannot be built: no request, no message, wait window closed.
    const std::string antes = UltimoError();
    form->fallarPaquete = true;
    const size_t mensajes = ui.shown.size();
    EnviarSolicitud(form.get());
    EXPECT_EQ(UltimoError(), antes);
    EXPECT_EQ(form->Estado, QString());
    // No new message may be shown for a package that could not be built.
    EXPECT_EQ(ui.shown.size(), mensajes);
    EXPECT_TRUE(principal.ventanaEnabled);
    sinTemporales();
}

TEST_F(Sender, HugeRepliesEndInABoundedFailure) {
    // A reply far past any the service gives is cut off and told as a broken
    // transfer.
    {
        // Sends a 200 status, "OK" and then up to 1024 blocks of 64 KiB (64 MiB in all), stopping
        // early once a send fails. The reply never ends on its own.
        LoopbackServer sinFin([](Connection& c, const HttpRequest&) {
            c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nOK\r\n");
            const std::string bloque(64 * 1024, '7');
            for (int i = 0; i < 1024 && c.send(bloque); ++i) {
            }
        });
        pointAt(sinFin.portText());
        const std::string excedida =
            "Resposta errònia rebuda des del servidor: és més gran que cap resposta del servei i "
            "no s'ha llegit sencera. (10040)";
        EXPECT_FALSE(ObtenerCodigo(form.get()));
        EXPECT_EQ(UltimoError(), excedida);
        EXPECT_EQ(cabeceraEnDisco(), std::make_pair(std::string(), std::string()));
        // The company lookup must fail the same way and leave exactly the same text.
        EXPECT_FALSE(CargarDatosEmpresa("B00000000").has_value());
        EXPECT_EQ(UltimoError(), excedida);
    }
    // Within the limit, a long refusal is shown by its start only.
    const std::string largo(1024 * 1024, 'x');
    const std::pair<std::string, std::function<void()>> casos[] = {
        {"S'ha produ\u00eft el seg\u00fcent error:.xxx", [&] { ObtenerCodigo(form.get()); }},
        {"Error al contactar amb el servidor, si us plau intenteu-ho m\u00e9s tard. Error: xxx",
         [&] { EnviarSolicitud(form.get()); }},
        {"xxx", [] { CargarDatosEmpresa("B00000000"); }},
    };
    for (const auto& [inicio, ejecutar] : casos) {
        LoopbackServer servidor([&](Connection& c, const HttpRequest& r) {
            // Requests whose line names "datosempresa" get a "wserror:" prefix, so the company
            // lookup treats the body as an error description.
            const bool empresa = r.requestLine().find("datosempresa") != std::string::npos;
            c.reply(200, (empresa ? "wserror:" : "") + largo);
        });
        pointAt(servidor.portText());
        ejecutar();
        EXPECT_EQ(UltimoError().rfind(inicio, 0), 0u) << UltimoError().substr(0, 100);
        // The text must both start right and stay under 600 characters, so the long body is cut.
        EXPECT_LT(UltimoError().size(), 600u);
    }
}

TEST_F(Sender, AReplyCutShortAfterItsStatusIsAFailureWithItsCause) {
    // The status line said 200, then the connection broke: neither "200 OK" nor a
    // text without a cause.
    LoopbackServer servidor([](Connection& c, const HttpRequest&) {
        // Promises 1000 bytes of body, sends 7 and resets the connection.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nDECATEG");
        c.reset();
    });
    pointAt(servidor.portText());
    const std::string esperat = TFSocket::TextoFallo("12030", "cat") + " (12030)";
    // Makes sure the expected text is a transfer error, so the comparisons below cannot pass with
    // an unrelated message.
    EXPECT_EQ(TFSocket::TextoFallo("12030", "cat").rfind("Error transferint dades", 0), 0u);
    EXPECT_FALSE(ObtenerCodigo(form.get()));
    EXPECT_EQ(UltimoError(), esperat);
    EXPECT_EQ(cabeceraEnDisco(), std::make_pair(std::string(), std::string()));
    EnviarSolicitud(form.get());
    EXPECT_EQ(UltimoError(), esperat);
    EXPECT_EQ(form->Estado, QString());
}

// The connection window on screen, if any.
TFSocket* ventanaConexion() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* s = qobject_cast<TFSocket*>(w); s && s->isVisible()) {
            return s;
        }
    }
    return nullptr;
}

TEST_F(Sender, TheCodeIsOneLineTheBarcodeCarries) {
    const std::string noValid = "El servei ha respost \"OK\" amb un codi de sol\u00b7licitud que "
                                "no \u00e9s v\u00e0lid; no s'ha desat res. Torni-ho a intentar "
                                "m\u00e9s tard.";
    // Checked to be 40 characters. Adding one more character (case seven) is refused, while the 40
    // alone is accepted.
    const std::string quaranta = "2018-abcXYZ_0123456789!#$%&()*+,./:;<=>?";
    ASSERT_EQ(quaranta.size(), 40u);
    struct Caso {
        std::string cos;
        std::string codi; // "" = refused
        bool gzip = false;
    };
    // Refused bodies: a second line, markup, 3,000,000 digits, an embedded NUL, a tab and a byte
    // outside ASCII. Accepted: a trailing line end, the 40-character set, a single character, 17
    // digits and a gzip-encoded body.
    const Caso casos[] = {
        {"OK\r\n2018000777\r\nDECATEGORIA", ""},
        {"OK\r\n<p class=\"codi\">2018000777</p>", ""},
        {"OK\r\n" + std::string(3'000'000, '7'), ""},
        {std::string("OK\r\n2018\0XYZ", 12), ""},
        {"OK\r\n2018\t000777", ""},
        {"OK\r\n2018\xE9", ""},
        {"OK\r\n" + quaranta + "7", ""},
        {"OK\r\n2018000777\r\n", "2018000777"}, // a trailing line end is no part of it
        {"OK\r\n" + quaranta, quaranta},
        {"OK\r\nZ", "Z"},
        {"OK\r\n20180000000012345", "20180000000012345"},
        {"OK\r\n2018000778", "2018000778", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cos.substr(0, 40));
        // c is captured by reference. That holds because the server is destroyed at the end of
        // each loop pass, before c changes.
        LoopbackServer servidor([&c](Connection& conn, const HttpRequest&) {
            if (c.gzip) {
                conn.replyGzip(c.cos);
            } else {
                conn.reply(200, c.cos);
            }
        });
        pointAt(servidor.portText());
        const bool ok = ObtenerCodigo(form.get());
        EXPECT_EQ(ok, !c.codi.empty());
        if (c.codi.empty()) {
            EXPECT_EQ(UltimoError(), noValid);
            EXPECT_EQ(cabeceraEnDisco(), std::make_pair(std::string(), std::string()));
            EXPECT_EQ(form->Solicitud.Get_cabecera().Get_codigoMELVA(), "");
        } else {
            EXPECT_EQ(UltimoError(), "");
            EXPECT_EQ(cabeceraEnDisco(), std::make_pair(c.codi, std::string("Presentada")));
        }
        // Exactly one request per case: a refused code is not retried.
        EXPECT_EQ(servidor.requests().size(), 1u);
    }
    sinTemporales();
}

TEST_F(Sender, EveryFailureOfTheServiceNamesItsCause) {
    const std::string buida = "El servei ha enviat una resposta buida.";
    struct Caso {
        const char* nom;
        std::function<void(Connection&, const HttpRequest&)> servidor;
        std::string perCodi;      // the last text after the code request
        std::string perEnviament; // after the send
    };
    // A header cut short gives the same transfer text for both operations.
    const std::string tall = TFSocket::TextoFallo("12030", "cat") + " (12030)";
    const std::string adreca = "El servei ara respon des d'una altra adre\u00e7a: "
                               "https://nova.varda.example/praxa/obtener (301)";
    const Caso casos[] = {
        {"cut in the header", [](Connection& c, const HttpRequest&) { c.cutInHeader(); }, tall,
         tall},
        {"redirect",
         [](Connection& c, const HttpRequest&) {
             c.redirect(301, "https://nova.varda.example/praxa/obtener");
         },
         adreca, adreca},
        {"empty reply", [](Connection& c, const HttpRequest&) { c.reply(200, " \r\n"); },
         "S'ha produ\u00eft el seg\u00fcent error:." + buida,
         "Error al contactar amb el servidor, si us plau intenteu-ho m\u00e9s tard. Error: " +
             buida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nom);
        LoopbackServer servidor(c.servidor);
        pointAt(servidor.portText());
        EXPECT_FALSE(ObtenerCodigo(form.get()));
        EXPECT_EQ(UltimoError(), c.perCodi);
        EXPECT_EQ(cabeceraEnDisco(), std::make_pair(std::string(), std::string()));
        EnviarSolicitud(form.get());
        EXPECT_EQ(UltimoError(), c.perEnviament);
        EXPECT_EQ(form->Estado, QString());
    }
}

TEST_F(Sender, ACancelSaysTheUserCancelled) {
    // hang() leaves the request unanswered, so only the cancel can end it.
    LoopbackServer servidor([](Connection& c, const HttpRequest&) { c.hang(); });
    pointAt(servidor.portText());
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        TFSocket* w = ventanaConexion();
        // Clicks only while a request is running and the label does not already say it is
        // cancelling, so one request is not cancelled twice.
        if (w && w->http && w->Lmensaje->text() != QStringLiteral("Cancelando ... ")) {
            w->BCancelar->click();
        }
    });
    // The timer keeps firing for the whole test, so it cancels the send as well as the code
    // request.
    cancel.start(100);
    const std::string cancelat =
        "La connexi\u00f3 s'ha cancel\u00b7lat a petici\u00f3 de l'usuari. (12017)";
    EXPECT_FALSE(ObtenerCodigo(form.get()));
    EXPECT_EQ(UltimoError(), cancelat);
    EXPECT_EQ(cabeceraEnDisco(), std::make_pair(std::string(), std::string()));
    EnviarSolicitud(form.get());
    EXPECT_EQ(UltimoError(), cancelat);
    EXPECT_EQ(form->Estado, QString());
}

TEST_F(Sender, CompanyReplyInUtf16IsRead) {
    QDir().mkpath(data.filePath("empreses"));
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><empreses><empresa>"
                            "<nom>Cooperativa L'Olivera</nom></empresa></empreses>\n";
    // "\xFF\xFE" followed by each ASCII byte paired with a zero is the UTF-16 little-endian form
    // of xml.
    std::string utf16 = "\xFF\xFE";
    for (char ch : xml) {
        utf16 += std::string{ch, '\0'}; // the last byte is a zero
    }
    // Placed under empreses/<NIF>.xml in the agency's data folder, from where the lookup below is
    // answered.
    std::ofstream(data.filePath("empreses/B11111111.xml").toStdString(), std::ios::binary) << utf16;
    auto a = agency();
    const std::optional<RespuestaEmpreses> empresa = CargarDatosEmpresa("B11111111");
    ASSERT_TRUE(empresa.has_value()) << UltimoError();
    EXPECT_EQ(empresa->Raiz.Get_empresa().Get_nom(), "Cooperativa L'Olivera");
}

TEST_F(Sender, TheCompanyLookupEndsWhenCancelledAndWaitsNoLongerThanTheCodeRequest) {
    // The NIF field's exit waits for it: a cancel (Esc, the window closing) ends it
    // at once, and a slow agency no later than the code request's time-out.
    auto a = agency({"--delay-ms", "30000", "--fault-on", "datosempresa"});
    std::function<void()> cancelar;
    // After 200 ms the lookup must have filled cancelar; calling it must end the wait at once.
    QTimer::singleShot(200, [&] {
        ASSERT_TRUE(cancelar);
        cancelar();
    });
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(CargarDatosEmpresa("B00000000", &cancelar).has_value());
    EXPECT_LT(reloj.elapsed(), 5000);
    // The lookup empties cancelar when it returns, so later calls cannot reach a finished request.
    EXPECT_FALSE(cancelar);

    reloj.restart();
    EXPECT_FALSE(CargarDatosEmpresa("B00000000").has_value());
    // With no cancel, the wait must end by the lookup's own time-out, before the agency's 30 s
    // delay.
    EXPECT_LT(reloj.elapsed(), 29000);
}

TEST_F(Sender, CompanyLookupRefusals) {
    struct Caso {
        QStringList opciones;
        std::string texto;
    };
    const Caso casos[] = {
        {{"--reply", "wserror:  Sense dades  "}, "Sense dades"},
        {{"--reply", "wserror: "},
         "El servei de c\u00e0rrega de dades ha respost amb un error sense cap descripci\u00f3."},
        {{"--reply", "wsacceso"},
         "No s'ha pogut contactar amb el servei de c\u00e0rrega de dades."},
        {{"--reply", "acceso"}, "Vost\u00e9 no est\u00e0 autoritzat per a usar aquest servei."},
        {{"--reply", "<?xml version=\"1.0\" encoding=\"x-ningu-98\"?><empreses/>"},
         "La resposta del servei de dades d'empresa declara la codificaci\u00f3 \"x-ningu-98\", "
         "que no es coneix; no s'ha llegit."},
    };
    for (const Caso& c : casos) {
        auto a = agency(c.opciones);
        EXPECT_FALSE(CargarDatosEmpresa("B00000000").has_value());
        EXPECT_EQ(UltimoError(), c.texto);
    }
}

} // namespace

namespace {

TEST_F(Sender, PrintingWithoutServiceCodeStoresALocalCode) {
    TFPresentar presentar(form.get());
    // With a delay of 0 the timer fires once the event loop runs, which is inside the modal
    // dialog. It accepts the no-code notice if that is the active modal widget.
    QTimer::singleShot(0, [] {
        if (auto* aviso = qobject_cast<TFsensecodi*>(QApplication::activeModalWidget())) {
            aviso->Btaceptar->click();
        }
    });
    presentar.BitBtn1Click();
    const auto [codigo, estado] = cabeceraEnDisco();
    // The local path stores "PresentadaM" and a code of at least 11 characters, and keeps the
    // stored hash consistent.
    EXPECT_EQ(estado, "PresentadaM");
    EXPECT_GE(codigo.size(), 11u);
    EXPECT_EQ(form->Estado, QStringLiteral("PresentadaM"));
    EXPECT_EQ(form->Componente<TPBEditEx>(QStringLiteral("codMELVA_S_1"))->text(),
              QStringLiteral("PRAXA ") + QString::fromStdString(codigo));
    EXPECT_EQ(ui.lastText(),
              QStringLiteral("Codi obtingut amb \u00e8xit, ara pot imprimir la sol\u00b7licitud."));
    pugi::xml_document doc;
    auto root = FicheroDatos::readApplicationFile(doc, fichero());
    EXPECT_EQ(FicheroDatos::computeHash(root), root.Get_cabecera().Get_hash());
}

} // namespace

namespace {

TEST_F(Sender, SendsTheFormsOwnPackageFromThePageTemplates) {
    // A code of the service's own numbering, one longer than the barcode's picture
    // held at first and one of the longest a code may be: each is sent with its
    // barcode.
    for (const std::string codigo :
         {"2018000001", "20180000000012345", "2018-abcdefghij_ABCDEFGHIJ-0123456789xyz"}) {
        SCOPED_TRACE(codigo);
        QTemporaryDir carpeta;
        enviarConElPaqueteDelFormulario(carpeta, codigo);
        EXPECT_EQ(UltimoError(), "");
        EXPECT_EQ(form->Estado, QStringLiteral("Presentada"));
        std::ifstream stored(
            carpeta.filePath(QString::fromStdString(codigo) + "/paquet.xml").toStdString(),
            std::ios::binary);
        const std::string paquete(std::istreambuf_iterator<char>(stored), {});
        EXPECT_NE(paquete.find("<kvell"), std::string::npos);
        EXPECT_NE(paquete.find("<name>xmlmelva.xml</name>"), std::string::npos);
        // The barcode attachment's content must directly follow its name, so the barcode image is
        // sent for every code length.
        EXPECT_NE(paquete.find("codigobarras.jpg</name>\r\n<content>/9j/"), std::string::npos);
    }
}

void Sender::enviarConElPaqueteDelFormulario(const QTemporaryDir& carpeta,
                                             const std::string& codigo) {
    // Copies each template from the build's program folder unless a copy is already there, so a
    // second call in the loop does not fail on existing files.
    QDir().mkpath(program.filePath("Plantillas"));
    for (const QString& f :
         QDir(QStringLiteral(PRAXA_PROGRAM_DIR "/Plantillas")).entryList(QDir::Files)) {
        const QString copia = program.filePath("Plantillas/" + f);
        ASSERT_TRUE(QFile::exists(copia) ||
                    QFile::copy(QStringLiteral(PRAXA_PROGRAM_DIR "/Plantillas/") + f, copia));
    }
    // Installs the form's own output and the real XML generator that the package built with
    // paqueteReal needs.
    InstalarSalidaFormulario({});
    EstablecerGeneradorXML([](const TFVDRKCoop& f) { return GenerarXML(f); });
    form->paqueteReal = true;
    form->Componente<TPBEditEx>(QStringLiteral("solemp"))
        ->setText(QStringLiteral("Cooperativa L'Olivera"));
    // The service has given the code: the send reads it from the stored file.
    praxa::writeFileAtomic(carpeta.filePath("codis.txt").toStdString(), codigo + "\n");
    Agency a(carpeta.path());
    // The same settings pointAt writes for plain HTTP, aimed at this Agency's port.
    Uxmlini::modifyConfiguration([&](Uxmlini::TXMLIniType ini) {
        ini.Get_servlet().Set_servidor("127.0.0.1");
        ini.Get_servlet().Set_puerto(a.port());
        ini.Get_servlet().Set_modo("True");
        ini.Get_proxy().Set_activo("no");
    });
    // Header code and state are set and saved as if the code request had succeeded. The Agency
    // stays alive until this function returns, after the send.
    form->Solicitud.Get_cabecera().Set_codigoMELVA(codigo);
    form->Solicitud.Get_cabecera().Set_estado("Presentada");
    form->Guardar();
    EnviarSolicitud(form.get());
}

} // namespace
