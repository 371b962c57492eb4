/*
 * Runs the praxa-xifra program as a child process and checks its results against the library's
 * TCrypto. It covers the plain and --padded forms, exit codes and messages, owner-only output
 * files, writing through symbolic links, and a missing pass phrase setting. SetUp points AppPaths
 * at the program folder, so TCrypto and Uxmlini read the same praxa.ini as the tool; TearDown
 * resets it.
 */
#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/xml/Uxmlini.h"

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

struct XifraRun {
    int exitCode;
    std::string err;
    std::string out;
};

// Waits up to 30 seconds and returns the exit code with stderr and stdout kept apart. A process
// that did not exit normally reports -1, since its exit code means nothing.
XifraRun xifra(const QStringList& args,
               const fs::path& tool = fs::path(PRAXA_PROGRAM_DIR) / "praxa-xifra") {
    QProcess p;
    p.start(QString::fromStdString(tool.string()), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString(), p.readAllStandardOutput().toStdString()};
}

class XifraTest : public ::testing::Test {
protected:
    void SetUp() override { praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR); }
    void TearDown() override { praxa::AppPaths::setProgramDir({}); }
    // The same path inside the temporary folder, once as a QString for process arguments and once
    // as a filesystem path.
    QString file(const char* name) const { return dir.filePath(name); }
    fs::path p(const char* name) const { return file(name).toStdString(); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(XifraTest, EncipherAndDecipherBothVariants) {
    // The text is 25 bytes, including two bytes above 0x7F, plus 8200 more, 8225 in all; that is
    // not a multiple of 16.
    const std::string plain = "<ini>Sol\xB7licitud \x80</ini>\n" + std::string(8200, 'z');
    praxa::writeFileAtomic(p("plain"), plain);

    ASSERT_EQ(xifra({"encipher", file("plain"), file("stored")}).exitCode, 0);
    // The unpadded form adds exactly 24 bytes: 8225 becomes 8249.
    EXPECT_EQ(praxa::readFileBytes(p("stored")).size(), plain.size() + 24);
    TCrypto c;
    EXPECT_EQ(c.LeerArchivoCifrado(p("stored")), plain);
    ASSERT_EQ(xifra({"decipher", file("stored"), file("back")}).exitCode, 0);
    EXPECT_EQ(praxa::readFileBytes(p("back")), plain);
    struct stat st {};
    ASSERT_EQ(::stat(p("back").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // the plain form is the owner's only

    ASSERT_EQ(xifra({"encipher", "--padded", file("plain"), file("padded")}).exitCode, 0);
    const std::string padded = praxa::readFileBytes(p("padded"));
    // Padding always adds 1 to 16 bytes, a whole block when the length is already a multiple of
    // 16. Here 24 + (514 + 1) * 16 = 8264.
    EXPECT_EQ(padded.size(), 24 + (plain.size() / 16 + 1) * 16);
    EXPECT_EQ(c.DescifrarStreamRelleno(padded), plain);
    ASSERT_EQ(xifra({"decipher", "--padded", file("padded"), file("back2")}).exitCode, 0);
    EXPECT_EQ(praxa::readFileBytes(p("back2")), plain);
}

TEST_F(XifraTest, ErrorsExitNonZeroWithAMessage) {
    praxa::writeFileAtomic(p("short"), "0123456789");
    praxa::writeFileAtomic(p("odd"), std::string(24 + 5, 'x'));
    struct Case {
        QStringList args;
        int code;
        const char* mentions;
    } cases[] = {
        {{}, 2, "Usage"},
        {{"encipher", file("plain")}, 2, "Usage"},
        {{"rot13", file("a"), file("b")}, 2, "Usage"},
        {{"encipher", file("missing"), file("b")}, 1, "missing"},
        {{"decipher", file("short"), file("b")}, 1, "short"},
        {{"decipher", "--padded", file("odd"), file("b")}, 1, "odd"},
        {{"encipher", file("short"), file("nofolder/b")}, 1, "nofolder"},
        {{"encipher", dir.path(), file("b")}, 1, "una carpeta"}, // no empty success
    };
    for (const auto& k : cases) {
        const XifraRun r = xifra(k.args);
        EXPECT_EQ(r.exitCode, k.code) << k.args.join(' ').toStdString();
        EXPECT_NE(r.err.find(k.mentions), std::string::npos) << r.err;
    }
    // No failing run may leave an output file behind.
    EXPECT_FALSE(fs::exists(p("b")));
}

TEST_F(XifraTest, OutputThroughALinkGoesToWhatItPointsTo) {
    praxa::writeFileAtomic(p("plain"), "<ini>secret</ini>");
    ASSERT_EQ(xifra({"encipher", file("plain"), file("stored")}).exitCode, 0);
    praxa::writeFileAtomic(p("old"), "old");
    // The links cover a relative link to an existing file, an absolute link to a file not yet
    // created, and a link to standard output. Each must stay a link after the tool writes through
    // it.
    fs::create_symlink("old", p("to-file"));
    fs::create_symlink(p("new"), p("to-new-file"));
    fs::create_symlink("/dev/stdout", p("to-stdout"));
    for (const char* link : {"to-file", "to-new-file", "to-stdout"}) {
        SCOPED_TRACE(link);
        const XifraRun r = xifra({"decipher", file("stored"), file(link)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::is_symlink(p(link)));
        if (std::string(link) == "to-stdout") {
            EXPECT_EQ(r.out, "<ini>secret</ini>"); // the device written directly
        } else {
            EXPECT_EQ(praxa::readFileBytes(p(link)), "<ini>secret</ini>");
            struct stat st {};
            ASSERT_EQ(::stat(p(link).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
    }
}

TEST_F(XifraTest, MissingPassPhraseSettingIsAnError) {
    // A copy of the tool in a folder whose praxa.ini has no [cipher] section.
    for (const char* name : {"praxa-xifra", "libTervola.so"}) {
        // A copy of the tool reads the praxa.ini beside it, whose content here has no [cipher]
        // section; the library is copied along with it.
        fs::copy_file(fs::path(PRAXA_PROGRAM_DIR) / name, p(name));
    }
    praxa::writeFileAtomic(p("praxa.ini"), "[network]\n");
    praxa::writeFileAtomic(p("plain"), "x");
    const XifraRun r = xifra({"encipher", file("plain"), file("stored")}, p("praxa-xifra"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("passphrase"), std::string::npos) << r.err;
    // A failed run must not create the output file.
    EXPECT_FALSE(fs::exists(p("stored")));
}

TEST_F(XifraTest, ShippedConfigurationPointsAtTheLocalAgency) {
    pugi::xml_document doc;
    const Uxmlini::TXMLIniType ini = Uxmlini::readConfiguration(doc);
    EXPECT_EQ(ini.Get_proxy().Get_activo(), "no");
    EXPECT_EQ(ini.Get_servlet().Get_servidor(), "127.0.0.1");
    EXPECT_EQ(ini.Get_servlet().Get_puerto(), "8718");
    EXPECT_EQ(ini.Get_servlet().Get_modo(), "True");
    EXPECT_EQ(ini.Get_servlet().Get_obtener(), "/praxa/obtener");
    EXPECT_EQ(ini.Get_servlet().Get_procesar(), "/praxa/procesar");
    EXPECT_EQ(ini.Get_servlet().Get_registrar(), "/praxa/registrar");
    EXPECT_EQ(ini.Get_servlet().Get_datosempresa(), "/praxa/datosempresa");
    EXPECT_EQ(ini.Get_java().Get_valor(), "");
    // The proxy password and the pass phrase that enciphers it: owner only.
    for (const char* secret : {"conf.bd", "praxa.ini"}) {
        struct stat st {};
        ASSERT_EQ(::stat((fs::path(PRAXA_PROGRAM_DIR) / secret).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << secret;
    }
}
