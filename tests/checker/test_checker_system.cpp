// The checker's registry lookups and its enciphered log.
#include "checker/UUtilShellProvalix.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"
#include "tests/checker/CheckerFixture.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <sys/stat.h>

using praxa::test::CheckerFolder;

namespace {

const char* const kJre = "[SOFTWARE\\JavaSoft\\Java Runtime Environment]\n";
const char* const kJdk = "[SOFTWARE\\JavaSoft\\Java Development Kit]\n";

TEST(ObtenerRutaJava, ChoosesRuntimeOrKitByVersionNumber) {
    struct Case {
        std::string registry;
        std::string wanted;
        std::string path;    // relative to nothing: exact expected text
        std::string version; // out
    };
    const std::string jre10 = std::string(kJre) +
                              "CurrentVersion=1.10\n[SOFTWARE\\JavaSoft\\Java Runtime "
                              "Environment\\1.10]\nJavaHome=/opt/jre10\n";
    const std::string jdk6 = std::string(kJdk) +
                             "CurrentVersion=1.6\n[SOFTWARE\\JavaSoft\\Java Development "
                             "Kit\\1.6]\nJavaHome=/opt/jdk6\n";
    const Case cases[] = {
        // A runtime at or above the wanted version.
        {std::string(kJre) +
             "CurrentVersion=1.8\n[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8]\n"
             "JavaHome=/opt/jre8\n",
         "1.4", "/opt/jre8/bin/java", "1.8"},
        // 1.10 is above 1.4 by number: the runtime itself, not the kit.
        {jre10 + jdk6, "1.4", "/opt/jre10/bin/java", "1.10"},
        {jre10, "1.4", "/opt/jre10/bin/java", "1.10"},
        // A runtime below the wanted version: the kit is tried, and is lower too.
        {jre10 + jdk6, "1.11", "", "1.6"},
        {std::string(kJre) +
             "CurrentVersion=1.6\n[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.6]\n"
             "JavaHome=/opt/jre6\n" +
             std::string(kJdk) +
             "CurrentVersion=1.10\n[SOFTWARE\\JavaSoft\\Java Development Kit\\1.10]\n"
             "JavaHome=/opt/jdk10\n",
         "1.8", "/opt/jdk10/bin/java", "1.10"},
        // No runtime key at all: the kit is never consulted.
        {std::string(kJdk) + "CurrentVersion=1.6\n[SOFTWARE\\JavaSoft\\Java Development Kit\\1.6]\n"
                             "JavaHome=/opt/jdk6\n",
         "1.4", "", ""},
        // A version that is not a string reads as a missing key.
        {std::string(kJre) + "CurrentVersion=dword:00000008\n", "1.4", "", ""},
        {std::string(kJre) + "CurrentVersion=hex:31,2e,38\n[SOFTWARE\\JavaSoft\\Java Runtime "
                             "Environment\\1.8]\nJavaHome=/opt/jre8\n",
         "1.4", "", ""},
        // A runtime key whose version has no home.
        {std::string(kJre) + "CurrentVersion=1.8\n", "1.4", "", "1.8"},
    };
    for (const auto& c : cases) {
        CheckerFolder folder(c.registry);
        std::string version = c.wanted;
        EXPECT_EQ(ObtenerRutaJava(version), c.path) << c.registry;
        EXPECT_EQ(version, c.version) << c.registry;
    }
}

TEST(LeerCadenaRegistro, OnlyAStringOrAMissingValueOfAnExistingKeyReads) {
    CheckerFolder folder(std::string(kJre) + "Text=1.8\nNumber=dword:00000008\n"
                                             "Bytes=hex:31,2e,38\nBad=dword:zz\n");
    const struct {
        const char* key;
        const char* name;
        bool read;
        const char* value;
    } cases[] = {
        {"SOFTWARE\\JavaSoft\\Java Runtime Environment", "Text", true, "1.8"},
        {"SOFTWARE\\JavaSoft\\Java Runtime Environment", "Missing", true, ""},
        {"SOFTWARE\\JavaSoft\\Java Runtime Environment", "Number", false, ""},
        {"SOFTWARE\\JavaSoft\\Java Runtime Environment", "Bytes", false, ""},
        {"SOFTWARE\\JavaSoft\\Java Runtime Environment", "Bad", false, ""},
        {"SOFTWARE\\Nothing", "Text", false, ""},
    };
    for (const auto& c : cases) {
        std::string valor = "before";
        EXPECT_EQ(LeerCadenaRegistro(praxa::RegistryRoot::LocalMachine, c.key, c.name, valor),
                  c.read)
            << c.name;
        EXPECT_EQ(valor, c.value) << c.name;
    }
}

TEST(ObtenerRutaAcrobat, FindsTheReaderByItsKeysAndOnlyIfItIsThere) {
    struct Case {
        std::string registry;
        std::string wanted;
        std::string path; // under the program folder
        std::string version;
        bool logged;
    };
    const std::string appPaths =
        "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe]\n";
    const Case cases[] = {
        // The entry's own program in its folder.
        {appPaths + "@=/usr/bin/visor\nPath=%PROGRAMDIR%/bin/\n", "5.0", "/bin/visor", "5.0",
         false},
        // A path rule that leads to no program fails the test and is logged.
        {appPaths + "Path=/usr/bin/\n", "5.0", "", "5.0", true},
        // The highest subkey above the wanted version is used for the installer key.
        {"[SOFTWARE\\Adobe\\Acrobat Reader\\5.0]\n[SOFTWARE\\Adobe\\Acrobat "
         "Reader\\7.0\\Installer]\n"
         "Path=%PROGRAMDIR%/reader7/\n[SOFTWARE\\Adobe\\Acrobat Reader\\6.0]\n",
         "5.0", "/reader7/Reader/AcroRd32.exe", "7.0", false},
        {"[SOFTWARE\\Adobe\\Acrobat\\8.0]\n[SOFTWARE\\Adobe\\Adobe Acrobat\\8.0\\InstallPath]\n"
         "@=%PROGRAMDIR%/acrobat8\n",
         "", "/acrobat8/Acrobat.exe", "8.0", false},
        {"", "5.0", "", "5.0", false},
        // A product key without subkeys is a failure that goes to the log.
        {"[SOFTWARE\\Adobe\\Acrobat Reader]\nx=1\n", "5.0", "", "5.0", true},
    };
    for (const auto& c : cases) {
        CheckerFolder folder(c.registry);
        for (const char* program :
             {"bin/visor", "reader7/Reader/AcroRd32.exe", "acrobat8/Acrobat.exe"}) {
            std::filesystem::create_directories((folder.dir() / program).parent_path());
            praxa::test::writeText(folder.dir() / program, "#!/bin/sh\n");
            std::filesystem::permissions(folder.dir() / program, std::filesystem::perms::owner_all);
        }
        std::string version = c.wanted;
        EXPECT_EQ(ObtenerRutaAcrobat(version), c.path.empty() ? "" : folder.dir().string() + c.path)
            << c.registry;
        EXPECT_EQ(version, c.version) << c.registry;
        const auto log = folder.dir() / "log" / "log.bd";
        ASSERT_EQ(std::filesystem::exists(log), c.logged) << c.registry;
        if (c.logged) {
            EXPECT_NE(TCrypto().LeerArchivoCifrado(log).find("Error en ObtenerRutaAcrobat: "),
                      std::string::npos);
        }
    }
    // The registry the build writes leads to the desktop's opener, a program that
    // is there, and counts only when the desktop has an application for PDF files.
    CheckerFolder shipped;
    std::filesystem::copy_file(std::filesystem::path(PRAXA_PROGRAM_DIR) / "registry.ini",
                               shipped.dir() / "registry.ini",
                               std::filesystem::copy_options::overwrite_existing);
    praxa::test::TestDesktop desktop;
    std::string version = "5.0";
    EXPECT_EQ(ObtenerRutaAcrobat(version), "");
    desktop.setPdfApplication(false); // named, but its desktop file is not there
    EXPECT_EQ(ObtenerRutaAcrobat(version), "");
    EXPECT_NE(TCrypto().LeerArchivoCifrado(shipped.dir() / "log" / "log.bd").find("PDF"),
              std::string::npos);
    desktop.setPdfApplication(true);
    const std::string reader = ObtenerRutaAcrobat(version);
    ASSERT_FALSE(reader.empty());
    EXPECT_EQ(::access(reader.c_str(), X_OK), 0) << reader;
}

TEST(EscribirLog, ExtendsTheLogAndStartsAnewPastTheLimit) {
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    // The first entry of a new log has no line break in front.
    EXPECT_EQ(praxa::extendLogText("", "hola", when), "04/03/2026 05:06:07: hola");
    EXPECT_EQ(praxa::extendLogText("a", "b", when), "a\r\n04/03/2026 05:06:07: b");
    const std::string atLimit(praxa::kLogLimit, 'x');
    EXPECT_EQ(praxa::extendLogText(atLimit, "n", when), atLimit + "\r\n04/03/2026 05:06:07: n");
    EXPECT_EQ(praxa::extendLogText(atLimit + "x", "n", when), "04/03/2026 05:06:07: n");
    // Single-byte text: the middle dot is one byte.
    EXPECT_EQ(praxa::extendLogText("", "Sol·licitud", when), "04/03/2026 05:06:07: Sol\xB7licitud");
}

TEST(EscribirLog, WritesTheEncipheredLogEntryByEntry) {
    CheckerFolder folder;
    const auto log = folder.dir() / "log" / "log.bd";
    ASSERT_TRUE(EscribirLog("primera", "log.bd")); // creates the log folder
    ASSERT_TRUE(EscribirLog("segona", "log.bd"));
    const std::string stored = praxa::readFileBytes(log);
    EXPECT_EQ(stored.find("primera"), std::string::npos); // enciphered on disk
    const QString plain = QString::fromStdString(TCrypto().LeerArchivoCifrado(log));
    const QRegularExpression shape(QStringLiteral(
        "^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d: primera\r\n\\d\\d/\\d\\d/\\d{4} "
        "\\d\\d:\\d\\d:\\d\\d: segona$"));
    EXPECT_TRUE(shape.match(plain).hasMatch()) << plain.toStdString();

    // A file too short to be a log of ours is put aside and a new log begins.
    praxa::test::writeText(log, "short");
    ASSERT_TRUE(EscribirLog("nova", "log.bd"));
    EXPECT_TRUE(std::filesystem::exists(folder.dir() / "log" / "log.bd.bad"));
    EXPECT_TRUE(QString::fromStdString(TCrypto().LeerArchivoCifrado(log)).endsWith(": nova"));

    // A failing disk: nothing written, false returned, the old log intact.
    const std::string before = praxa::readFileBytes(log);
    praxa::failNextWritesForTesting(1);
    EXPECT_FALSE(EscribirLog("perduda", "log.bd"));
    EXPECT_EQ(praxa::readFileBytes(log), before);
}

// Every copy of the program shares the pass phrase: the log is the user's alone,
// and so is its folder from its making, whatever the umask; a log an older
// version left readable becomes so at its next entry.
TEST(EscribirLog, TheLogAndItsFolderAreTheUsersAloneWhateverTheUmask) {
    CheckerFolder folder;
    const auto log = folder.dir() / "log" / "log.bd";
    const mode_t before = ::umask(0);
    const bool written = EscribirLog("primera", "log.bd");
    ::chmod(log.c_str(), 0644);
    const bool again = EscribirLog("segona", "log.bd");
    ::umask(before);
    ASSERT_TRUE(written && again);
    for (const auto& [path, mode] :
         {std::pair{folder.dir() / "log", 0700u}, std::pair{log, 0600u}}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << path;
    }
}

TEST(EscribirLog, ALogItCannotDecipherIsLeftAsItIs) {
    CheckerFolder folder;
    const auto log = folder.dir() / "log" / "log.bd";
    const auto ini = folder.dir() / "praxa.ini";
    const std::string settings = praxa::readFileBytes(ini);
    // Logs of one entry and of several, each written under the shipped pass
    // phrase and then met under another one.
    for (const int entries : {1, 5}) {
        SCOPED_TRACE(entries);
        std::filesystem::remove(log);
        for (int i = 0; i < entries; ++i) {
            ASSERT_TRUE(EscribirLog("entrada", "log.bd"));
        }
        const std::string before = praxa::readFileBytes(log);
        praxa::test::writeText(ini, settings + "\n[cipher]\npassphrase=una altra frase\n");
        praxa::Settings::reload();
        ASSERT_EQ(*praxa::Settings::value("cipher", "passphrase"), "una altra frase");
        EXPECT_FALSE(EscribirLog("nova", "log.bd"));
        EXPECT_EQ(praxa::readFileBytes(log), before);
        praxa::test::writeText(ini, settings);
        praxa::Settings::reload();
        // Back under its own pass phrase, the log goes on.
        ASSERT_TRUE(EscribirLog("darrera", "log.bd"));
        const std::string plain = TCrypto().LeerArchivoCifrado(log);
        EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), entries) << plain;
        EXPECT_TRUE(QString::fromStdString(plain).endsWith(": darrera")) << plain;
    }
}

} // namespace
