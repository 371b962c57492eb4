/*
 * Tests the enciphered program configuration, conf.bd, and the check that is built from it. Each
 * fixture test copies the shipped praxa.ini into a fresh temporary program folder, points AppPaths
 * at it and reloads Settings, so the pass phrase and agency addresses come from that copy.
 * storeConf and confPlain read and write the enciphered file directly through TCrypto. The code
 * under test goes through Uxmlini's readConfiguration and modifyConfiguration instead. Other tests
 * build the check document with checkxml, or run runConfigurationCheck with an injected runner or
 * a shell script, then inspect file modes, leftovers and the exact error text.
 */
#include "foundation/app/ConfigurationCheck.h"
#include "foundation/system/FileIOFaults.h"
#include "foundation/xml/Uxmlini.h"
#include "foundation/xml/checkxml.h"

#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/IniFile.h"
#include "foundation/system/RegistryView.h"
#include "foundation/system/WorkFolder.h"
#include "foundation/text/Errors.h"
#include "tests/support/ScriptedUi.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using praxa::PraxaError;
namespace fs = std::filesystem;

namespace {

// A full configuration with proxy credentials, five servlet paths and acrobat/java entries. The
// empty java <valor/> lets tests fill it in, and these values reappear in the expected check
// document further down.
const char* kConf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ini>\n"
                    "  <proxy><activo>si</activo><server>proxy.local</server><pport>3128</pport>"
                    "<autentificacion>si</autentificacion><user>usu</user><pwd>s3cret</pwd>"
                    "</proxy>\n"
                    "  <servlet><servidor>127.0.0.1</servidor><puerto>8718</puerto>"
                    "<obtener>/praxa/obtener</obtener><procesar>/praxa/procesar</procesar>"
                    "<registrar>/praxa/registrar</registrar>"
                    "<datosempresa>/praxa/datosempresa</datosempresa><modo>True</modo></servlet>\n"
                    "  <acrobat><valor>x</valor></acrobat><java><valor/></java>\n</ini>\n";

// A program folder of its own with the shipped settings and a conf.bd.
class ConfigurationTest : public ::testing::Test {
protected:
    // Settings::reload runs last so it reads the praxa.ini just copied into the folder that
    // setProgramDir has just made current.
    void SetUp() override {
        programDir = fs::path(program.path().toStdString());
        fs::copy_file(fs::path(PRAXA_PROGRAM_DIR) / "praxa.ini", programDir / "praxa.ini");
        praxa::AppPaths::setProgramDir(programDir);
        praxa::Settings::reload();
    }
    // Setting an empty program folder and reloading keeps this test's settings out of tests that
    // run after it.
    void TearDown() override {
        praxa::AppPaths::setProgramDir({});
        praxa::Settings::reload();
    }
    // A fresh TCrypto on each call enciphers with whatever settings are loaded at that moment,
    // which is how the pass-phrase test produces a file the changed settings cannot read.
    void storeConf(const std::string& plain) {
        TCrypto c;
        c.EscribirArchivoCifrado(programDir / "conf.bd", plain);
    }
    std::string confPlain() {
        TCrypto c;
        return c.LeerArchivoCifrado(programDir / "conf.bd");
    }
    // Sorting makes the list comparable, since directory_iterator gives no fixed order. Tests use
    // it to prove that no plain copy or temporary file was left beside conf.bd.
    std::vector<std::string> programFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(programDir)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // A new empty folder per test, deleted with the fixture, so files written by one test never
    // reach another.
    QTemporaryDir program;
    fs::path programDir;
};

// Needs no files or settings: it parses the text, binds its root with GetIni, builds the check
// document from that binding and serialises it. This lets plain TESTs check the mapping alone.
std::string checkXmlFor(const std::string& conf) {
    pugi::xml_document ini;
    praxa::loadXml(ini, conf, "conf");
    pugi::xml_document check;
    checkxml::buildCheckDocument(check, Uxmlini::GetIni(ini));
    return praxa::saveXml(check);
}

// Holds only the fields the proxy and SSL rules read. Port 443 and the two paths are fixed, and
// registrar, datosempresa and autentificacion are left out.
std::string confWith(const char* activo, const char* user, const char* modo,
                     const char* servidor = "srv") {
    return std::string("<ini><proxy><activo>") + activo + "</activo><server>p</server><pport>8080" +
           "</pport><user>" + user + "</user><pwd>pw</pwd></proxy><servlet><servidor>" + servidor +
           "</servidor><puerto>443</puerto><obtener>/o</obtener><procesar>/p</procesar><modo>" +
           modo + "</modo></servlet></ini>";
}

} // namespace

// modifyConfiguration hands the lambda a binding to the deciphered document and enciphers it again
// afterwards. The binding is taken by value, yet the edits persist because it refers to the
// document's nodes.
TEST_F(ConfigurationTest, RoundTripKeepsOtherElementsAndWritesNoPlainCopy) {
    storeConf(kConf);
    Uxmlini::modifyConfiguration([](Uxmlini::TXMLIniType ini) {
        ini.Get_java().Set_valor("/opt/praxa/jre/bin/java");
        ini.Get_proxy().Set_activo("no");
        ini.Get_servlet().Set_modo("False");
    });
    // Exactly two files: neither the deciphered text nor a temporary file from the atomic write
    // remains.
    EXPECT_EQ(programFiles(), (std::vector<std::string>{"conf.bd", "praxa.ini"}));
    // It holds the proxy password: rewritten owner-only though it was readable.
    struct stat st {};
    ASSERT_EQ(::stat((programDir / "conf.bd").c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    pugi::xml_document doc;
    const Uxmlini::TXMLIniType ini = Uxmlini::readConfiguration(doc);
    EXPECT_EQ(ini.Get_java().Get_valor(), "/opt/praxa/jre/bin/java");
    EXPECT_EQ(ini.Get_proxy().Get_activo(), "no");
    // The password, registrar, datosempresa and acrobat values were never touched, so they prove
    // the rewrite keeps elements the lambda left alone.
    EXPECT_EQ(ini.Get_proxy().Get_pwd(), "s3cret");
    EXPECT_EQ(ini.Get_servlet().Get_modo(), "False");
    EXPECT_EQ(ini.Get_servlet().Get_registrar(), "/praxa/registrar");
    EXPECT_EQ(ini.Get_servlet().Get_datosempresa(), "/praxa/datosempresa");
    EXPECT_EQ(ini.Get_acrobat().Get_valor(), "x");

    // A failed write keeps the previous file.
    const std::string before = praxa::readFileBytes(programDir / "conf.bd");
    // The injected fault makes the next write fail. modifyConfiguration must then throw
    // PraxaError, and the byte comparison and file list show that neither the old file nor the
    // folder changed.
    praxa::failNextWritesForTesting(1);
    EXPECT_THROW(Uxmlini::modifyConfiguration(
                     [](Uxmlini::TXMLIniType i) { i.Get_java().Set_valor("lost"); }),
                 PraxaError);
    EXPECT_EQ(praxa::readFileBytes(programDir / "conf.bd"), before);
    EXPECT_EQ(programFiles(), (std::vector<std::string>{"conf.bd", "praxa.ini"}));

    // Elements the file lacks read empty through the binding.
    storeConf("<ini><proxy><activo>si</activo></proxy></ini>");
    // The stored file has only proxy/activo, so each other getter must give an empty string rather
    // than throw.
    pugi::xml_document sparse;
    const Uxmlini::TXMLIniType few = Uxmlini::readConfiguration(sparse);
    EXPECT_EQ(few.Get_proxy().Get_activo(), "si");
    EXPECT_EQ(few.Get_proxy().Get_pwd(), "");
    EXPECT_EQ(few.Get_servlet().Get_datosempresa(), "");
    EXPECT_EQ(few.Get_java().Get_valor(), "");
}

// Reads back after three stores of the java path: the same value twice, then a different one.
TEST_F(ConfigurationTest, AValueStoredAgainUnchangedLeavesTheFileAsItWas) {
    storeConf(kConf);
    auto java = [](const char* path) {
        Uxmlini::modifyConfiguration(
            [path](Uxmlini::TXMLIniType ini) { ini.Get_java().Set_valor(path); });
    };
    java("/opt/praxa/jre/bin/java");
    const std::string stored = praxa::readFileBytes(programDir / "conf.bd");
    // Every write draws a fresh salt, so a rewrite would change the bytes.
    java("/opt/praxa/jre/bin/java");
    // Identical bytes after the second store show that no write happened at all when the value was
    // already there.
    EXPECT_EQ(praxa::readFileBytes(programDir / "conf.bd"), stored);
    java("/usr/bin/java");
    // A real change is written, so the bytes differ and reading the file gives the new path.
    EXPECT_NE(praxa::readFileBytes(programDir / "conf.bd"), stored);
    pugi::xml_document doc;
    EXPECT_EQ(Uxmlini::readConfiguration(doc).Get_java().Get_valor(), "/usr/bin/java");
}

TEST_F(ConfigurationTest, AgencyAddressesComeFromTheSettings) {
    // Shipped pointing at the local agency stand-in.
    EXPECT_EQ(praxa::agencyWebAddress(), "http://127.0.0.1:8718/");
    EXPECT_EQ(praxa::agencyDownloadAddress(), "http://127.0.0.1:8718/");
    // writeFileAtomic replaces praxa.ini, but the accessors only see the new values after
    // Settings::reload.
    praxa::writeFileAtomic(programDir / "praxa.ini", "[agency]\nweb=https://varda.example/\n"
                                                     "downloads=https://varda.example/baixades\n");
    praxa::Settings::reload();
    EXPECT_EQ(praxa::agencyWebAddress(), "https://varda.example/");
    EXPECT_EQ(praxa::agencyDownloadAddress(), "https://varda.example/baixades");

    // A settings file that is there but cannot be read is an error, not no settings.
    fs::remove(programDir / "praxa.ini");
    // A directory named praxa.ini exists but cannot be read as a file, and Settings::value must
    // throw rather than behave as if there were no settings.
    fs::create_directory(programDir / "praxa.ini");
    praxa::Settings::reload();
    EXPECT_THROW(praxa::Settings::value("agency", "web"), PraxaError);
    fs::remove(programDir / "praxa.ini");
    praxa::Settings::reload();
    // Once praxa.ini is absent, the missing key reads as an empty address instead of raising.
    EXPECT_EQ(praxa::agencyWebAddress(), "");
}

TEST_F(ConfigurationTest, SingleByteDeclarationIsKept) {
    storeConf("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ini><java><valor>C:\\Programes\\"
              "Java\xF3</valor></java></ini>");
    pugi::xml_document doc;
    // The single byte stored under the ISO-8859-1 declaration reads back converted to the UTF-8
    // letter compared here.
    EXPECT_EQ(Uxmlini::readConfiguration(doc).Get_java().Get_valor(), "C:\\Programes\\Java\u00f3");
    Uxmlini::modifyConfiguration(
        [](Uxmlini::TXMLIniType ini) { ini.Get_acrobat().Set_valor("Sol\u00b7licitud"); });
    // After a rewrite the plain text still starts with the single-byte declaration. Both the old
    // letter and the newly set one are stored as single bytes, not UTF-8.
    const std::string plain = confPlain();
    EXPECT_EQ(plain.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0), 0u) << plain;
    EXPECT_NE(plain.find("Java\xF3"), std::string::npos);
    EXPECT_NE(plain.find("Sol\xB7licitud"), std::string::npos);
}

TEST_F(ConfigurationTest, MissingDamagedOrForeignConfigurationRaisesNamingTheFile) {
    pugi::xml_document doc;
    // Three stored forms: nothing (the empty string skips the write, so conf.bd is absent), two
    // junk bytes, and kConf written without enciphering. The failure message prints the size to
    // tell the cases apart.
    for (const std::string& stored :
         {std::string(), std::string("\x01\x02"), std::string(kConf) /* never enciphered */}) {
        if (!stored.empty()) {
            praxa::writeFileAtomic(programDir / "conf.bd", stored);
        }
        try {
            Uxmlini::readConfiguration(doc);
            ADD_FAILURE() << stored.size();
        } catch (const PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find("conf.bd"), std::string::npos) << e.what();
        }
    }
    // Enciphered, well-formed XML whose root is not ini is refused as well.
    storeConf("<solicitud/>");
    EXPECT_THROW(Uxmlini::readConfiguration(doc), PraxaError);
}

TEST_F(ConfigurationTest, AnotherPassPhraseIsToldApartFromAFileThatIsNoXml) {
    // Gives the error text, or an empty string when the read succeeded, so a missing throw shows
    // up as a mismatch.
    const auto error = [] {
        pugi::xml_document doc;
        try {
            Uxmlini::readConfiguration(doc);
        } catch (const PraxaError& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    storeConf(kConf);
    // The file was enciphered under the shipped phrase. After this phrase change and a reload it
    // cannot be deciphered, and the message must say so in full.
    praxa::writeFileAtomic(programDir / "praxa.ini", "[cipher]\npassphrase=una altra frase\n");
    praxa::Settings::reload();
    EXPECT_EQ(error(), "El fitxer \"" + (programDir / "conf.bd").string() +
                           "\" no es pot desxifrar amb la frase de pas de praxa.ini: s'ha xifrat "
                           "amb una altra frase de pas o est\u00e0 malm\u00e8s.");
    // Restoring the shipped praxa.ini, with overwrite because the file exists, before storing text
    // that is not XML. That read then fails later, at parsing, with the XML message.
    fs::copy_file(fs::path(PRAXA_PROGRAM_DIR) / "praxa.ini", programDir / "praxa.ini",
                  fs::copy_options::overwrite_existing);
    praxa::Settings::reload();
    storeConf("no s\u00f3c XML");
    EXPECT_NE(error().find("no \u00e9s un document XML v\u00e0lid"), std::string::npos) << error();
}

TEST_F(ConfigurationTest, DamagedSettingsAreToldInCatalanWithWhereTheyBreak) {
    // Every expected message starts with the full path in quotes. The cases run in order and each
    // one replaces conf.bd entirely, so none depends on the one before.
    const std::string file = "El fitxer \"" + (programDir / "conf.bd").string() + "\" ";
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { praxa::writeFileAtomic(programDir / "conf.bd", ""); },
         file + "\u00e9s buit: no \u00e9s un fitxer xifrat v\u00e0lid."},
        {[&] { praxa::writeFileAtomic(programDir / "conf.bd", "0123456789"); },
         file + "\u00e9s massa curt (10 bytes) per ser un fitxer xifrat: est\u00e0 malm\u00e8s o "
                "incomplet."},
        {[&] { storeConf("<?xml version=\"1.0\"?>\n<ini>\n  <proxy>s\u00ed</prixy>\n</ini>\n"); },
         file +
             "no \u00e9s un document XML v\u00e0lid: una etiqueta de tancament no correspon a la "
             "d'obertura (l\u00ednia 3, columna 14)."},
        {[&] { storeConf("<ini><proxy><activo>si</activo>"); },
         file + "no \u00e9s un document XML v\u00e0lid: el text s'acaba abans de tancar tots els "
                "elements (el fitxer \u00e9s incomplet)."},
        {[&] { storeConf("<ini a=></ini>"); },
         file + "no \u00e9s un document XML v\u00e0lid: hi ha un atribut mal format (l\u00ednia 1, "
                "columna 8)."},
        {[&] { storeConf(" \r\n"); },
         file + "no \u00e9s un document XML v\u00e0lid: no t\u00e9 cap element."},
    };
    // Each store is followed by a read that must throw exactly the paired message. The messages
    // cover an empty file, one too short (10 bytes), parse errors that give line and column or
    // incompleteness, and whitespace with no element.
    for (const auto& [store, expected] : cases) {
        store();
        try {
            pugi::xml_document doc;
            Uxmlini::readConfiguration(doc);
            ADD_FAILURE() << expected;
        } catch (const PraxaError& e) {
            EXPECT_EQ(e.what(), expected);
        }
    }
}

TEST_F(ConfigurationTest, SettingsFarLargerThanAnyAreRefusedUnread) {
    const struct {
        const char* file;
        const char* what;
        std::function<void()> read;
    } cases[] = {
        {"conf.bd", "una configuraci\u00f3",
         [] {
             pugi::xml_document doc;
             Uxmlini::readConfiguration(doc);
         }},
        {"praxa.ini", "un fitxer de par\u00e0metres",
         [] {
             praxa::Settings::reload();
             praxa::Settings::value("cipher", "passphrase");
         }},
        {"registry.ini", "la vista del registre del programa",
         [] { praxa::RegistryView::programFolder(); }},
    };
    for (const auto& c : cases) {
        // Sparse: it takes no room, and reading it would take all of its size.
        const fs::path file = programDir / c.file;
        // Keeps the current bytes to restore later. A file that did not exist is kept as an empty
        // string and is restored as an empty file.
        const std::string kept = fs::exists(file) ? praxa::readFileBytes(file) : std::string();
        praxa::writeFileAtomic(file, "");
        // One byte over 1 MiB, that is 1048577 bytes. The message reports this as 2 MB, so the
        // size is rounded up to whole megabytes and compared against the 1 MB limit without the
        // contents being read.
        fs::resize_file(file, 1024 * 1024 + 1);
        try {
            c.read();
            ADD_FAILURE() << c.file;
        } catch (const PraxaError& e) {
            EXPECT_EQ(e.what(), "El fitxer \"" + file.string() + "\" \u00e9s massa gran per ser " +
                                    c.what +
                                    ": ocupa 2 MB i el m\u00e0xim \u00e9s 1 MB. No s'ha llegit.");
        }
        // Restored before the next case, so the praxa.ini case does not leave an oversized file
        // for the registry.ini read.
        praxa::writeFileAtomic(file, kept);
    }
}

TEST(CheckDocument, WrittenInTheAgreedOrder) {
    // activo "si" gives proxy S with server, port, user and password, and modo "True" gives ssl N.
    // Both URLs use the servlet's address and port, with only the obtener and procesar paths.
    // Acrobat and Java come with fixed versions, and registrar and datosempresa do not appear.
    EXPECT_EQ(checkXmlFor(kConf),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Provalix><idioma>cat</idioma>"
              "<Acrobat><check>S</check><version>5.0</version></Acrobat>"
              "<Java><check>S</check><version>1.4</version></Java>"
              "<conf_internet><proxy>S</proxy><servidor>proxy.local</servidor><port>3128</port>"
              "<usuario>usu</usuario><password>s3cret</password></conf_internet><urls>"
              "<url><servidor>127.0.0.1</servidor><descripcion>Obtenir codi VARDA</descripcion>"
              "<port>8718</port><ssl>N</ssl><ruta>/praxa/obtener</ruta><metodo>GET</metodo></url>"
              "<url><servidor>127.0.0.1</servidor><descripcion>Presentar Sol\u00b7licitud"
              "</descripcion><port>8718</port><ssl>N</ssl><ruta>/praxa/procesar</ruta>"
              "<metodo>GET</metodo></url></urls></Provalix>");
}

TEST(CheckDocument, ProxyAndModeRules) {
    struct Case {
        const char* activo;
        const char* user;
        const char* modo;
        const char* servidor;
        const char* proxy;
        const char* ssl;
    } cases[] = {
        {"si", "u", "False", "srv", "S", "S"},
        {"SI", "u", "True", "srv", "N", "N"},
        {"no", "u", "false", "srv", "N", "N"},
        {"si", "", "x", "", "S", "N"},
    };
    for (const auto& k : cases) {
        pugi::xml_document doc;
        // Serialising and parsing again checks the document as it is written, not the in-memory
        // nodes.
        praxa::loadXml(doc, checkXmlFor(confWith(k.activo, k.user, k.modo, k.servidor)), "check");
        const checkxml::TXMLProvalixType p = checkxml::GetProvalix(doc);
        const pugi::xml_node net = p.Get_conf_internet().node();
        SCOPED_TRACE(std::string(k.activo) + "/" + k.modo);
        EXPECT_EQ(p.Get_conf_internet().Get_proxy(), k.proxy);
        if (std::string(k.proxy) == "S") {
            // Present even when empty: the checker then uses no credentials.
            EXPECT_TRUE(net.child("usuario"));
            EXPECT_TRUE(net.child("password"));
            EXPECT_EQ(p.Get_conf_internet().Get_usuario(), k.user);
        } else {
            // Without a proxy, conf_internet has just the proxy child: no server, port, user or
            // password is written.
            EXPECT_EQ(std::distance(net.begin(), net.end()), 1);
        }
        ASSERT_EQ(p.Get_urls().Count(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(p.Get_urls().Get_url(i).Get_ssl(), k.ssl);
            EXPECT_EQ(p.Get_urls().Get_url(i).Get_servidor(), k.servidor);
        }
        // Not written: reading gives empty text and no items.
        EXPECT_EQ(p.Get_Acrobat().Get_ruta(), "");
        // Reading absent elements through the binding gives empty text and zero counts instead of
        // throwing.
        EXPECT_EQ(p.Get_urls().Get_url(0).Get_parametros().Count(), 0);
        EXPECT_EQ(p.Get_Certificados().Count(), 0);
    }
}

TEST_F(ConfigurationTest, CheckRunsWithAPrivateDocumentRemovedAfterwards) {
    storeConf(kConf);
    praxa::test::ScriptedUi ui;
    std::vector<bool> enabled;
    std::string seenProgram, seenFolder, seenFile, seenPassword;
    unsigned fileMode = 0, folderMode = 0;
    // The arguments are the enable callback, nullptr and a runner that replaces starting the
    // checker. The runner receives the program, its arguments and the working folder, and inspects
    // the document while it still exists.
    praxa::runConfigurationCheck(
        [&](bool on) { enabled.push_back(on); }, nullptr,
        [&](const std::string& program, const std::vector<std::string>& args,
            const std::string& folder) {
            seenProgram = program;
            seenFolder = folder;
            // An ASSERT inside the runner only leaves the lambda, but the failure is still
            // recorded for the test.
            ASSERT_EQ(args.size(), 1u);
            seenFile = args[0];
            struct stat st {};
            ASSERT_EQ(::stat(seenFile.c_str(), &st), 0);
            fileMode = st.st_mode & 0777;
            ASSERT_EQ(::stat(fs::path(seenFile).parent_path().c_str(), &st), 0);
            folderMode = st.st_mode & 0777;
            pugi::xml_document doc;
            seenPassword =
                checkxml::readCheckDocument(doc, seenFile).Get_conf_internet().Get_password();
            // While the runner runs, the callback has been called only with false, so the action
            // is disabled for the whole run.
            EXPECT_EQ(enabled, std::vector<bool>{false});
        });
    EXPECT_TRUE(ui.shown.empty());
    // After the run, no message was shown and the action is enabled again.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    // The checker is taken from the program folder and runs with that folder as its working
    // folder.
    EXPECT_EQ(seenProgram, (programDir / "Provalix").string());
    EXPECT_EQ(seenFolder, programDir.string());
    EXPECT_TRUE(fs::path(seenFile).is_absolute());
    EXPECT_EQ(fs::path(seenFile).filename(), "check.xml");
    EXPECT_EQ(fileMode, 0600u);
    EXPECT_EQ(folderMode, 0700u);
    EXPECT_EQ(seenPassword, "s3cret");
    // The document's private folder is gone once the run ends, and the program folder holds only
    // its two files.
    EXPECT_FALSE(fs::exists(fs::path(seenFile).parent_path()));
    EXPECT_EQ(programFiles(), (std::vector<std::string>{"conf.bd", "praxa.ini"}));
}

// A check killed before its end leaves its document (with the proxy password)
// behind; the next start removes it, and nothing of a running check or of anyone
// else in the temporary folder.
TEST_F(ConfigurationTest, StartRemovesCheckDocumentsOfKilledRuns) {
    QTemporaryDir tmp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    // TMPDIR points at this test's own directory, so the work folder and the stale-folder scan
    // touch nothing else. It is restored at the end.
    qputenv("TMPDIR", tmp.path().toUtf8());
    const fs::path temporal = tmp.path().toStdString();
    const auto escribir = [](const fs::path& file) { praxa::writePrivateFileAtomic(file, "pwd"); };
    // A run in progress: found through the real check, which leaves it to the runner.
    storeConf(kConf);
    praxa::test::ScriptedUi ui;
    std::vector<std::string> quedan;
    praxa::runConfigurationCheck([](bool) {}, nullptr,
                                 [&](auto&&, auto&& args, auto&&) {
                                     {
                                         // Killed runs: a folder whose lock nobody holds, one an
                                         // older version made without a lock.
                                         const praxa::WorkFolder muerta(temporal, "praxa-check-");
                                         // The copies of the folder and its lock file outlive
                                         // muerta's scope, which leaves a lock with no holder.
                                         fs::copy(muerta.path(), temporal / "praxa-check-muerta");
                                         fs::copy_file(temporal / (muerta.name() + ".lock"),
                                                       temporal / "praxa-check-muerta.lock");
                                     }
                                     escribir(temporal / "praxa-check-muerta" / "check.xml");
                                     fs::create_directory(temporal / "praxa-check-Ab12Cd");
                                     escribir(temporal / "praxa-check-Ab12Cd" / "check.xml");
                                     fs::create_directory(temporal / "altre-programa");
                                     escribir(temporal / "altre-programa" / "f");
                                     escribir(temporal / "solt.txt");
                                     // Called from inside the runner, so the real check's folder
                                     // and lock exist and are held during the scan.
                                     praxa::removeStaleCheckFolders();
                                     for (const auto& e : fs::directory_iterator(temporal)) {
                                         quedan.push_back(e.path().filename().string());
                                     }
                                     std::sort(quedan.begin(), quedan.end());
                                     // The running check's document must survive the cleanup.
                                     EXPECT_TRUE(fs::exists(args[0]));
                                 });
    // Printing the last UI text explains a failure that comes from an error shown by the check.
    ASSERT_EQ(quedan.size(), 4u) << ui.lastText().toStdString();
    EXPECT_EQ(quedan[0], "altre-programa");
    EXPECT_EQ(quedan[1].rfind("praxa-check-", 0), 0u); // the running check's folder and lock
    EXPECT_EQ(quedan[2], quedan[1] + ".lock");
    EXPECT_EQ(quedan[3], "solt.txt");
    // And the run's own folder goes when it ends.
    EXPECT_FALSE(fs::exists(temporal / quedan[1]));
    EXPECT_FALSE(fs::exists(temporal / quedan[2]));
    if (savedTmp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmp);
    }
}

// The real runner: a stand-in checker records its argument and working folder.
TEST_F(ConfigurationTest, CheckStartsProvalixOfTheProgramFolder) {
    storeConf(kConf);
    const fs::path script = programDir / "Provalix";
    // Mode 0755 makes the script executable. Because it writes seen.xml, seen-arg and seen-mode by
    // relative path, their presence in the program folder proves it ran there.
    praxa::writeFileAtomic(script,
                           "#!/bin/sh\ncp \"$1\" seen.xml\necho \"$1\" > seen-arg\n"
                           "stat -c %a \"$1\" > seen-mode\n",
                           0755);
    praxa::test::ScriptedUi ui;
    bool enabled = false;
    // With only the enable callback, the default runner starts the program folder's checker.
    praxa::runConfigurationCheck([&](bool on) { enabled = on; });
    EXPECT_TRUE(ui.shown.empty()) << ui.lastText().toStdString();
    EXPECT_TRUE(enabled);
    std::string arg = praxa::readFileBytes(programDir / "seen-arg");
    // Drops the newline that echo added after the path.
    arg.pop_back();
    EXPECT_TRUE(fs::path(arg).is_absolute());
    // The argument was an absolute path that no longer exists after the run, while the script's
    // copy of it remains readable.
    EXPECT_FALSE(fs::exists(arg));
    EXPECT_EQ(praxa::readFileBytes(programDir / "seen-mode"), "600\n");
    pugi::xml_document doc;
    EXPECT_EQ(checkxml::readCheckDocument(doc, programDir / "seen.xml").Get_idioma(), "cat");
}

TEST_F(ConfigurationTest, FailuresShowErrorAndLeaveNothingBehind) {
    QTemporaryDir tmp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    praxa::test::ScriptedUi ui;
    bool enabled = false;
    bool ran = false;

    // No conf.bd: the runner is never reached.
    praxa::runConfigurationCheck([&](bool on) { enabled = on; }, nullptr,
                                 [&](auto&&...) { ran = true; });
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.lastText().startsWith("Error:"));
    EXPECT_TRUE(ui.lastText().contains("conf.bd"));
    EXPECT_EQ(ui.shown[0].icon, praxa::MsgIcon::Error);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(enabled);

    // No Provalix in the program folder.
    storeConf(kConf);
    enabled = false;
    // With conf.bd present but no checker in the program folder, the default runner fails with
    // this exact message.
    praxa::runConfigurationCheck([&](bool on) { enabled = on; });
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.lastText(), "Error:Error ejecutando comando.");
    EXPECT_TRUE(enabled);

    // The temporary folder is empty after both failures, so no work folder or lock was left
    // behind.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(programFiles(), (std::vector<std::string>{"conf.bd", "praxa.ini"}));
    if (savedTmp.isNull()) {
        qunsetenv("TMPDIR");
    } else {
        qputenv("TMPDIR", savedTmp);
    }
}
