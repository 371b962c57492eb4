// The message library is reached as the program reaches it: linked at load time,
// found in the program folder, and checked to be there before it is called.
#include "foundation/app/AppPaths.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/text/UMenErr.h"
#include "messages/Tervola.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Expected text of message 2010 in the cat catalogue, as UTF-8 bytes.
const std::string kText2010 =
    "El codi postal s'ha d'introduir amb 5 d\xc3\xadgits. Per exemple: 08080"; // UTF-8

struct ProbeRun {
    int exitCode = -1;
    QStringList lines;
};

// Runs the program with one message number and with LD_LIBRARY_PATH removed, so the loader can
// find the library only through the program's own search path. A crash gives exitCode -1, and
// standard output is split into lines.
ProbeRun runProbe(const QString& program, const QString& number) {
    QProcess process;
    process.setProgram(program);
    process.setArguments({number});
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("LD_LIBRARY_PATH");
    process.setProcessEnvironment(environment);
    process.start();
    EXPECT_TRUE(process.waitForFinished(30000));
    ProbeRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n');
    return run;
}

} // namespace

// dladdr on a function exported by the library gives the file this test process loaded it from,
// which is expected to be the copy in the program folder.
TEST(MessageLibrary, ThisProgramLoadedItFromTheProgramFolder) {
    Dl_info info{};
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&devuelvevalor_cat), &info), 0);
    EXPECT_EQ(std::filesystem::canonical(info.dli_fname),
              std::filesystem::canonical(std::filesystem::path(PRAXA_PROGRAM_DIR) /
                                         UMenErr::kCatalanLibrary));

    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    EXPECT_EQ(UMenErr::ObtenerMensaje("2010", "cat"), kText2010);
    EXPECT_EQ(UMenErr::ObtenerMensaje("2005", "cat"),
              "Ha d'introduir un NIF o NIE v\xc3\xa0lid           ");
    // An unknown number and a non-number both give empty text. A language other than cat gives a
    // fixed not-found text instead of the message.
    EXPECT_EQ(UMenErr::ObtenerMensaje("2027", "cat"), "");
    EXPECT_EQ(UMenErr::ObtenerMensaje("abc", "cat"), "");
    EXPECT_EQ(UMenErr::ObtenerMensaje("2010", "es"), "No se encuentra la libreria Kestrum.dll");
    praxa::AppPaths::setProgramDir({});
}

// The probe and the library are copied into a fresh folder, so the only library the probe can load
// is the one beside it. Its three output lines are the folder, the library file and the message.
TEST(MessageLibrary, AProgramFindsItBesideItselfAndDoesNotStartWithoutIt) {
    QTemporaryDir folder;
    const QString probe = folder.filePath("probe");
    const QString library = folder.filePath(UMenErr::kCatalanLibrary);
    ASSERT_TRUE(QFile::copy(PRAXA_MESSAGE_PROBE, probe));
    ASSERT_TRUE(QFile::copy(QString(PRAXA_PROGRAM_DIR) + "/" + UMenErr::kCatalanLibrary, library));

    const ProbeRun run = runProbe(probe, "2010");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_GE(run.lines.size(), 3);
    EXPECT_EQ(std::filesystem::canonical(run.lines[0].toStdString()),
              std::filesystem::canonical(folder.path().toStdString()));
    EXPECT_EQ(std::filesystem::canonical(run.lines[1].toStdString()),
              std::filesystem::canonical(library.toStdString()));
    EXPECT_EQ(run.lines[2].toStdString(), kText2010);

    // Without the library beside it the program does not start at all.
    ASSERT_TRUE(QFile::remove(library));
    // Only a non-zero exit is expected, not a specific code.
    EXPECT_NE(runProbe(probe, "2010").exitCode, 0);
}
