// praxa-agency as a program: the program's own transport talks to it on 127.0.0.1.
#include "foundation/app/AppPaths.h"
#include "foundation/net/UThttpRTC.h"
#include "foundation/system/IniFile.h"
#include "tests/support/AgencyProcess.h"
#include "tests/tools/PackageEncoding.h"
#include "tools/agency/AgencyService.h"

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using praxa::test::Agency;

// Builds a POST record for /praxa/<service> on the agency's local port. The first three parameters
// match the ServiceOptions defaults that AgencyService::refusal compares, so changing any of them
// turns every reply into "acceso" or "version". Any extra parameters are appended after those
// three.
tfConexion post(const Agency& agency, const std::string& service,
                std::vector<std::string> extra = {}) {
    tfConexion c;
    c.servidor = "127.0.0.1";
    c.port = agency.port();
    c.ruta = "/praxa/" + service;
    c.metodo = "POST";
    c.parametros = {"proyecto=MELVA_2010", "aplicacion=PRAXA18", "version=1.0"};
    c.parametros.insert(c.parametros.end(), extra.begin(), extra.end());
    return c;
}

// Runs the record the way the connection window does, with the chosen client.
void run(tfConexion& c, ThttpRTC::FailureCodes codes = ThttpRTC::FailureCodes::StatusOnly) {
    // The codes value picks which failures fill codigo. In FaultOptionsDriveEveryBranch a dropped
    // connection leaves "0" under StatusOnly but a different numeric code under EveryFailure.
    ThttpRTC http(codes);
    praxa::prepareClient(http, c);
    // The lambda turns a code into message text; these tests read only respuesta and codigo.
    praxa::runRequest(http, c, [](const std::string& code) { return "text " + code; });
}

class AgencyProgram : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v :
             {"http_proxy", "https_proxy", "all_proxy", "HTTPS_PROXY", "ALL_PROXY"}) {
            qunsetenv(v);
        }
    }
    // A temporary data folder that is given to the program, so each test starts with no issued
    // codes and the first one is 2018000001.
    QTemporaryDir data;
};

} // namespace

TEST_F(AgencyProgram, ServesTheWholeRoadOfAnApplication) {
    Agency agency(data.path());
    // ASSERT stops the test here because every request below needs the port.
    ASSERT_FALSE(agency.port().empty());

    for (const char* path :
         {"/praxa/obtener", "/praxa/procesar", "/praxa/registrar", "/praxa/datosempresa"}) {
        tfConexion get;
        get.servidor = "127.0.0.1";
        get.port = agency.port();
        get.ruta = path;
        get.metodo = "GET";
        run(get);
        // The program answers a GET on each service path with a plain text line, so a body and no
        // failure code are expected.
        EXPECT_TRUE(get.respuesta.has_value()) << path;
        EXPECT_EQ(get.codigo, "") << path;
    }

    // This is the first code on an empty folder: no lines are counted yet, so the number is
    // "000001" and the reply is "OK\r\n2018000001".
    tfConexion code = post(agency, "obtener", {"origen=012345678"});
    run(code);
    ASSERT_TRUE(code.respuesta.has_value());
    EXPECT_EQ(*code.respuesta, "OK\r\n2018000001");

    // A package of a few megabytes, with Windows-1252 text in it.
    std::string package = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><kvells>";
    // Grows the document until it holds at least 3,000,000 bytes; the attribute value changes with
    // i, so no two elements repeat exactly.
    for (int i = 0; package.size() < 3'000'000; ++i) {
        package += "<p n=\"" + std::to_string(i * 7919 % 100003) + "\">Sol\xB7licitud</p>";
    }
    package += "</kvells>";
    // The compressed bytes go out in the variant base64 with their MD5 beside them. procesar
    // recomputes the MD5 with md5Text and answers HASHROIN on any mismatch, so md5Hex must give
    // the same text.
    const std::string packed = praxa::test::zlibBytes(package);
    tfConexion send = post(agency, "procesar",
                           {"codMELVA=2018000001", "xml=" + praxa::test::variantBase64(packed),
                            "comprobacion=" + praxa::test::md5Hex(packed)});
    send.timeout = 1800;
    run(send);
    ASSERT_TRUE(send.respuesta.has_value());
    // DECATEGORIA is procesar's success word. The code passes isIssued because obtener recorded it
    // above.
    EXPECT_EQ(*send.respuesta, "DECATEGORIA");
    // procesar writes the inflated package to <data>/<code>/paquet.xml. Comparing it byte for byte
    // checks that the Windows-1252 bytes survive the whole chain.
    std::ifstream stored(data.path().toStdString() + "/2018000001/paquet.xml", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), package);

    // B00000000 is the company that datosempresa answers from built-in text.
    tfConexion company = post(agency, "datosempresa", {"cif=B00000000"});
    run(company);
    ASSERT_TRUE(company.respuesta.has_value());
    EXPECT_NE(company.respuesta->find("<empreses>"), std::string::npos);

    // Malformed input gets a failure word and the stand-in keeps serving.
    tfConexion broken = post(agency, "procesar", {"codMELVA=2018000001", "xml=%%%"});
    run(broken);
    EXPECT_EQ(broken.respuesta, "HASHROIN");
    tfConexion again = post(agency, "obtener", {"origen=1"});
    // The next code is 2018000002, which shows the failed post recorded nothing and the program
    // still serves.
    run(again);
    EXPECT_EQ(again.respuesta, "OK\r\n2018000002");
}

TEST_F(AgencyProgram, FaultOptionsDriveEveryBranch) {
    // Each case has the program options, the service to post to, the expected reply, and the
    // codigo expected under StatusOnly (mainCode) and under EveryFailure (checkerCode).
    struct Case {
        QStringList options;
        std::string service;
        std::optional<std::string> reply;
        std::string mainCode;
        std::string checkerCode;
        int timeout = 0;
    };
    // For example, --fault-on procesar leaves obtener untouched even with --fail-status 503. A
    // 3000 ms delay against a timeout of 1 ends without a reply. A 5000-byte body against
    // --max-body 1000 gets HASHROIN.
    const std::vector<Case> cases = {
        {{"--fail-status", "500"}, "obtener", std::nullopt, "500", "500"},
        {{"--fail-status", "503", "--fault-on", "procesar"}, "obtener", "OK\r\n2018000001", "", ""},
        {{"--close"}, "procesar", std::nullopt, "0", "12152"},
        {{"--reply", "acceso"}, "obtener", "acceso", "", ""},
        {{"--delay-ms", "3000"}, "obtener", std::nullopt, "0", "10060", 1},
        {{"--max-body", "1000"}, "procesar", "HASHROIN", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        for (const auto codes :
             {ThttpRTC::FailureCodes::StatusOnly, ThttpRTC::FailureCodes::EveryFailure}) {
            // A fresh folder and process for each client mode, so codes restart at 2018000001 in
            // the second round too.
            QTemporaryDir dir;
            Agency agency(dir.path(), c.options);
            ASSERT_FALSE(agency.port().empty());
            tfConexion r = post(agency, c.service, {"xml=" + std::string(5000, 'A')});
            r.timeout = c.timeout;
            run(r, codes);
            EXPECT_EQ(r.respuesta, c.reply);
            EXPECT_EQ(r.codigo,
                      codes == ThttpRTC::FailureCodes::StatusOnly ? c.mainCode : c.checkerCode);
            // No fault option may stop the program itself.
            EXPECT_TRUE(agency.running());
        }
    }
}

TEST_F(AgencyProgram, ASecondOneOnAPortInUseRefusesToStart) {
    Agency first(data.path());
    ASSERT_FALSE(first.port().empty());
    QProcess second;
    // The second program is started directly rather than through Agency, so that its exit code and
    // error text can be read.
    second.start(QStringLiteral(PRAXA_PROGRAM_DIR "/praxa-agency"),
                 {"--port", QString::fromStdString(first.port()), "--data", data.path()});
    ASSERT_TRUE(second.waitForFinished(10000)); // it does not stay to serve
    EXPECT_NE(second.exitCode(), 0);
    // The text matches the line main logs when binding fails; the first program must keep serving.
    EXPECT_TRUE(second.readAllStandardError().contains(QByteArray("cannot listen on 127.0.0.1:") +
                                                       QByteArray::fromStdString(first.port())));
    EXPECT_TRUE(first.running());
}

TEST_F(AgencyProgram, ServesHttpsWithAGivenCertificate) {
    QTemporaryDir program;
    QProcess openssl;
    openssl.setWorkingDirectory(program.path());
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                   "-nodes", "-keyout", "key.pem", "-out", "cert.pem", "-days", "2", "-subj",
                   "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1"});
    ASSERT_TRUE(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
    std::ofstream(program.path().toStdString() + "/praxa.ini") << "[network]\ncafile=cert.pem\n";
    // Pointing the program folder at the new praxa.ini and reloading the settings makes the client
    // read cafile from it.
    praxa::AppPaths::setProgramDir(program.path().toStdString());
    praxa::Settings::reload();

    Agency agency(data.path(),
                  {"--cert", program.path() + "/cert.pem", "--key", program.path() + "/key.pem"});
    tfConexion c = post(agency, "obtener", {"origen=1"});
    c.ssl = true;
    run(c);
    EXPECT_EQ(c.respuesta, "OK\r\n2018000001");

    // Restores the default program folder and settings, so later tests do not use this praxa.ini.
    praxa::AppPaths::setProgramDir({});
    praxa::Settings::reload();
}
