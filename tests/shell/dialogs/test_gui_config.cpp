/*
 * Tests the connection settings dialog (TFConexionInternet) and the Java path dialog (TFJava)
 * against an enciphered conf.bd written fresh for each test. After a dialog saves, value() reads
 * the stored configuration back through Uxmlini. The system proxy comes from environment
 * variables; ShellTest clears these first and each test sets only what it needs. The Java tests
 * also swap registry.ini and PATH to drive the search for a runtime.
 */
#include "foundation/xml/Uxmlini.h"
#include "shell/dialogs/UFConfiguracion.h"
#include "shell/dialogs/UFJava.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <pugixml.hpp>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::ShellTest;

namespace {

// The starting configuration: proxy off without credentials, a local servlet with modo True, and
// empty reader and java values.
const std::string kConf =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ini><proxy><activo>no</activo><server/>"
    "<pport/><autentificacion>no</autentificacion><user/><pwd/></proxy><servlet>"
    "<servidor>127.0.0.1</servidor><puerto>8718</puerto><obtener>/praxa/obtener</obtener>"
    "<procesar>/praxa/procesar</procesar><registrar>/praxa/registrar</registrar>"
    "<datosempresa>/praxa/datosempresa</datosempresa><modo>True</modo></servlet>"
    "<acrobat><valor/></acrobat><java><valor/></java></ini>";

class ConfigTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Stored enciphered, so the dialogs read it through the same cipher the program uses.
        writeFileAtomic(program / "conf.bd", praxa::test::enciphered(kConf));
    }
    // Reads the whole configuration on each call, so it sees the latest save. The path is relative
    // to the root element, and a missing element gives an empty string.
    std::string value(const std::string& path) {
        pugi::xml_document doc;
        Uxmlini::readConfiguration(doc);
        return doc.document_element().first_element_by_path(path.c_str()).text().get();
    }
    // Sets only the plain http proxy variable.
    static void systemProxy(const char* proxy) { qputenv("http_proxy", proxy); }
};

TEST_F(ConfigTest, ProxyWithCredentialsRoundTrips) {
    {
        TFConexionInternet d;
        // A direct connection (RadioButton1) is checked by default for this configuration.
        EXPECT_TRUE(d.RadioButton1->isChecked());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Assistent de configuraci\u00f3 del servidor"));
        d.RadioButton2->setChecked(true);
        d.Edit1->setText(QStringLiteral("proxy.local"));
        d.Edit2->setText(QStringLiteral("3128"));
        d.CheckBox1->setChecked(true);
        d.usuario->setText(QStringLiteral("joan"));
        d.password->setText(QStringLiteral("s3cr\u00e8t"));
        d.segur->setChecked(true);
        // Saving with segur checked stores modo as False (checked below).
        d.BitBtn1Click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // The password must not appear in plain text in the stored bytes.
    EXPECT_EQ(readFileBytes(program / "conf.bd").find("s3cr"), std::string::npos);
    EXPECT_EQ(value("proxy/activo"), "si");
    EXPECT_EQ(value("proxy/autentificacion"), "si");
    EXPECT_EQ(value("proxy/pwd"), "s3cr\u00e8t");
    EXPECT_EQ(value("servlet/modo"), "False");
    EXPECT_EQ(value("servlet/procesar"), "/praxa/procesar"); // untouched values stay
    // Saving leaves no plain conf.xml beside the enciphered file.
    EXPECT_FALSE(fs::exists(program / "conf.xml"));

    // With a saved proxy, opening the dialog shows the file's values and ignores the environment.
    systemProxy("http://system.proxy:8080"); // the file's values win when the dialog opens
    TFConexionInternet again;
    EXPECT_TRUE(again.RadioButton2->isChecked());
    EXPECT_EQ(again.Edit1->text(), QStringLiteral("proxy.local"));
    EXPECT_EQ(again.Edit2->text(), QStringLiteral("3128"));
    EXPECT_TRUE(again.CheckBox1->isChecked());
    EXPECT_EQ(again.usuario->text(), QStringLiteral("joan"));
    EXPECT_EQ(again.password->text(), QStringLiteral("s3cr\u00e8t"));
    EXPECT_TRUE(again.segur->isChecked());
    EXPECT_FALSE(again.estandard->isChecked());

    // Back to a direct connection: credentials are emptied in the file.
    again.RadioButton1->setChecked(true);
    // Choosing the direct connection also clears the authentication box, so saving writes
    // autentificacion "no" and an empty password.
    EXPECT_FALSE(again.CheckBox1->isChecked());
    again.BitBtn1Click();
    EXPECT_EQ(value("proxy/activo"), "no");
    EXPECT_EQ(value("proxy/autentificacion"), "no");
    EXPECT_EQ(value("proxy/pwd"), "");
}

// An empty port, and then empty credentials, each stop the save with a message. The dialog stays
// open and the file stays byte for byte the same.
TEST_F(ConfigTest, MissingProxyFieldsSaveNothing) {
    const std::string before = readFileBytes(program / "conf.bd");
    TFConexionInternet d;
    d.RadioButton2->setChecked(true);
    d.Edit1->setText(QStringLiteral("proxy.local"));
    d.Edit2->clear();
    d.BitBtn1Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("Los campos servidor y puerto en la configuraci\u00f3n "
                                            "del PROXY no pueden estar vac\u00edos."));
    d.Edit2->setText(QStringLiteral("3128"));
    d.CheckBox1->setChecked(true);
    d.usuario->setText(QStringLiteral("joan"));
    d.BitBtn1Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("Los campos usuario y contrase\u00f1a en la "
                                            "configuraci\u00f3n del PROXY no pueden estar "
                                            "vac\u00edos."));
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(readFileBytes(program / "conf.bd"), before);
    // The mode is never undefined.
    d.segur->setChecked(true);
    d.segur->setChecked(false);
    // Unchecking segur checks estandard, so one of the two modes is always set.
    EXPECT_TRUE(d.estandard->isChecked());
}

// The primera.bd marker in Llistats makes the dialog take the system proxy, split into host and
// port. The marker is deleted as soon as the dialog opens, before any save.
TEST_F(ConfigTest, FirstRunTakesTheSystemProxyAndDeletesTheMarker) {
    writeFileAtomic(program / "Llistats" / "primera.bd", "");
    systemProxy("http://system.proxy:8080");
    {
        TFConexionInternet d;
        EXPECT_TRUE(d.RadioButton2->isChecked());
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("system.proxy"));
        EXPECT_EQ(d.Edit2->text(), QStringLiteral("8080"));
        EXPECT_EQ(d.servidor->text(), QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(fs::exists(program / "Llistats" / "primera.bd"));
        d.BitBtn1Click();
    }
    qunsetenv("http_proxy");
    // With the variable gone, the values shown can only come from the saved file.
    TFConexionInternet again; // the saved values now
    EXPECT_EQ(again.Edit1->text(), QStringLiteral("system.proxy"));
}

// Only https_proxy is set. In the default mode the fetched proxy is empty. After switching to
// segur and fetching again, the HTTPS proxy is used, with its scheme and trailing slash removed.
TEST_F(ConfigTest, SystemProxyIsTheOneOfTheConnectionModesScheme) {
    // Only an HTTPS proxy is set: it serves an HTTPS service, never as "https=..." text.
    qputenv("https_proxy", "http://secure.proxy:3128/");
    TFConexionInternet d;
    d.RadioButton2->setChecked(true); // fills the proxy from the system
    EXPECT_EQ(d.Edit1->text(), QString());
    d.segur->setChecked(true);
    d.obtener_proxyClick();
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("secure.proxy"));
    EXPECT_EQ(d.Edit2->text(), QStringLiteral("3128"));
    qunsetenv("https_proxy");
}

// Without conf.bd the dialog shows the read-error message, followed by the cause.
TEST_F(ConfigTest, MissingConfigurationShowsTheReadError) {
    fs::remove(program / "conf.bd");
    TFConexionInternet d;
    EXPECT_TRUE(ui.lastText().startsWith(
        QStringLiteral("ERROR al leer el fichero de configuraci\u00f3n:\n")));
}

// BuscarJava reads registry.ini sections for the runtime, then the development kit, and appends
// bin/java to JavaHome. Versions compare by number, so 1.10 beats 1.8. A section without JavaHome,
// or no matching section, gives an empty path.
TEST_F(ConfigTest, JavaSearchTable) {
    struct Case {
        const char* name;
        std::string registry;
        std::string expected;
    } cases[] = {
        {"no JavaSoft", "[SOFTWARE\\Other]\nx=1\n", ""},
        {"runtime, highest version by number",
         "[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.4]\nJavaHome=/jre/1.4\n"
         "[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.10]\nJavaHome=/jre/1.10\n"
         "[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8]\nJavaHome=/jre/1.8/\n",
         "/jre/1.10/bin/java"},
        {"development kit only",
         "[SOFTWARE\\JavaSoft\\Java Development Kit\\1.6]\nJavaHome=/jdk/1.6\n",
         "/jdk/1.6/bin/java"},
        {"runtime without a home", "[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8]\n", ""},
        {"the shipped view", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.registry.empty()) {
            fs::copy_file(fs::path(PRAXA_PROGRAM_DIR) / "registry.ini", program / "registry.ini",
                          fs::copy_options::overwrite_existing);
            const std::string found = TFJava::BuscarJava().toStdString();
            // The shipped registry.ini leads to the program folder's own jre.
            EXPECT_EQ(found, (program / "jre/bin/java").string()); // the folder's own runtime
        } else {
            writeFileAtomic(program / "registry.ini", c.registry);
            EXPECT_EQ(TFJava::BuscarJava().toStdString(), c.expected);
        }
    }
    // Parts compare as numbers, the part after "_" included: 10.0 beats 9 and 1.8.0_292, and
    // 1.6.0_20 beats 1.6.0_3. On a tie the first name wins.
    const std::pair<QStringList, QString> mayores[] = {
        {{"1.8", "1.10", "1.4"}, "1.10"},
        {{"9", "10.0", "1.8.0_292"}, "10.0"},
        {{"1.8", "1.8.0"}, "1.8"}, // equal by number: the first
        {{"1.6.0_20", "1.6.0_3"}, "1.6.0_20"},
    };
    for (const auto& [nombres, mayor] : mayores) {
        EXPECT_EQ(TFJava::VersionMayor(nombres), mayor) << nombres.join(' ').toStdString();
    }
}

TEST_F(ConfigTest, JavaPathIsCheckedAndStored) {
    TFJava d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Configuraci\u00f3"));
    // A full path to a missing file shows a message and stores nothing.
    d.Edit1->setText(QString::fromStdString((program / "nowhere" / "java").string()));
    d.BitBtn1Click();
    EXPECT_EQ(ui.lastText(), QStringLiteral("Introduce una ruta completa correcta."));
    EXPECT_EQ(value("java/valor"), "");
    // The bare program name goes through the PATH: taken when found there.
    const fs::path bin = program / "bin";
    fs::create_directories(bin);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.string()));
    // A bare name is looked up in PATH. Here bin is still empty, so nothing is stored; "java.exe"
    // is refused the same way.
    d.Edit1->setText(QStringLiteral("java"));
    d.BitBtn1Click();
    EXPECT_EQ(value("java/valor"), "");
    d.Edit1->setText(QStringLiteral("java.exe")); // not this platform's name
    d.BitBtn1Click();
    EXPECT_EQ(value("java/valor"), "");
    // Once an executable bin/java exists, the bare name is accepted and stored as typed, not as
    // the resolved path.
    writeFileAtomic(bin / "java", "#!/bin/sh\n", 0755);
    d.Edit1->setText(QStringLiteral("java"));
    d.BitBtn1Click();
    // PATH is restored before the checks, so a failing expectation cannot leave it changed.
    qputenv("PATH", path);
    EXPECT_EQ(value("java/valor"), "java");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // A newly opened dialog shows the stored value.
    TFJava again;
    EXPECT_EQ(again.Edit1->text(), QStringLiteral("java"));
}

} // namespace
