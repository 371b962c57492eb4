// The folder operations on real small disks: a 2 MB tmpfs that fills up, and a
// FAT image mounted through fusefat, which keeps no modes. Each test skips, saying
// why, where the machine does not let it mount.
#include "shell/manager/Colocacion.h"
#include "shell/manager/SolicitudFolder.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/MountedDisk.h"
#include "tests/support/MuerteEnPaso.h"
#include "tests/support/OtherAccount.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::arbol;
using praxa::test::MountedDisk;
using praxa::test::otherAccountReason;
using praxa::test::ShellTest;

namespace {

std::string informe(int kilobytes, char c) {
    return std::string(std::size_t(kilobytes) * 1024, c);
}

class DiskTest : public ShellTest {
protected:
    void TearDown() override {
        disks.clear(); // unmounted before the program folder goes
        ShellTest::TearDown();
    }
    // Mounts a disk on `dir`; false when the machine does not allow it.
    bool mount(MountedDisk::Kind kind, const fs::path& dir, int kilobytes,
               bool allAccounts = false) {
        disks.push_back(std::make_unique<MountedDisk>(kind, dir, kilobytes, allAccounts));
        skipReason = disks.back()->reason();
        return disks.back()->mounted();
    }
    SolicitudFolder folder() const { return SolicitudFolder(apps); }
    void application(const std::string& name, const std::string& estado,
                     const std::string& report) {
        writeStored(name, header("PRAXA18", "31/05/2018", estado));
        fs::create_directories(apps / name);
        writeFileAtomic(apps / name / "informe.pdf", report);
    }
    // Runs an operation that must fail for want of room: its text says so, and
    // the folders hold what they held.
    void failsForRoom(const char* what, const std::function<void()>& run,
                      const std::vector<fs::path>& folders) {
        SCOPED_TRACE(what);
        std::vector<std::map<std::string, std::string>> before;
        for (const fs::path& f : folders) {
            before.push_back(arbol(f));
        }
        try {
            run();
            ADD_FAILURE() << "it did not fail";
        } catch (const PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos)
                << e.what();
        }
        for (std::size_t i = 0; i < folders.size(); ++i) {
            EXPECT_EQ(arbol(folders[i]), before[i]) << folders[i];
        }
    }

    std::vector<std::unique_ptr<MountedDisk>> disks;
    std::string skipReason;
};

TEST_F(DiskTest, OnAFullDiskImportExportAndDuplicateLeaveWhatWasThere) {
    const fs::path stick = program / "stick";
    if (!mount(MountedDisk::Kind::Tmpfs, apps, 2048) ||
        !mount(MountedDisk::Kind::Tmpfs, stick, 2048)) {
        GTEST_SKIP() << skipReason;
    }
    // A's report takes more than half of the disk: no second copy fits.
    application("A", "Presentada", informe(1100, 'a'));
    const fs::path in = program / "in";
    fs::create_directories(in);
    // A's new report does not fit even in place of the old one.
    for (const auto& [n, kb] : {std::pair{"A", 2100}, std::pair{"N", 1000}}) {
        writeFileAtomic(in / (std::string(n) + ".mlv"),
                        praxa::test::enciphered(header("PRAXA18", "31/05/2018", n)));
        fs::create_directories(in / n);
        writeFileAtomic(in / n / "informe.pdf", informe(kb, 'n'));
    }
    // A's earlier export on a stick of the same size, with the user's own files.
    writeFileAtomic(stick / "altres.dat", informe(1000, 'u'));
    writeFileAtomic(stick / "A.MLV", "earlier export");
    fs::create_directories(stick / "A");
    writeFileAtomic(stick / "A" / "informe.pdf", informe(500, 'e'));

    failsForRoom("import over A", [&] { folder().importar(in / "A.mlv", QStringLiteral("A")); },
                 {apps});
    failsForRoom("import to a new name",
                 [&] { folder().importar(in / "N.mlv", QStringLiteral("N")); }, {apps});
    failsForRoom("duplicate", [&] { folder().duplicar(QStringLiteral("A")); }, {apps});
    failsForRoom("export over the earlier export",
                 [&] { folder().exportar(QStringLiteral("A"), stick / "A.MLV", stick / "A"); },
                 {stick});

    // What fits is copied whole, and no temporary stays behind.
    fs::create_directories(in / "S");
    writeFileAtomic(in / "S.mlv", praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
    writeFileAtomic(in / "S" / "informe.pdf", informe(100, 's'));
    folder().importar(in / "S.mlv", QStringLiteral("S"));
    auto esperado = arbol(apps);
    EXPECT_EQ(esperado.erase("S.mlv") + esperado.erase("S") + esperado.erase("S/informe.pdf"), 3u);
    EXPECT_EQ(esperado.size(), 3u); // A.mlv, A, A/informe.pdf
    EXPECT_EQ(readFileBytes(apps / "S" / "informe.pdf"), informe(100, 's'));
}

TEST_F(DiskTest, ExportToAndImportFromAFatStickThatKeepsNoModes) {
    const fs::path stick = program / "fat";
    if (!mount(MountedDisk::Kind::FuseFat, stick, 4096)) {
        GTEST_SKIP() << skipReason;
    }
    application("A", "", "report");
    fs::create_directories(apps / "A" / "annex");
    writeFileAtomic(apps / "A" / "annex" / "detall.pdf", "detail");
    const std::string a = readFileBytes(apps / "A.mlv");

    folder().exportar(QStringLiteral("A"), stick / "A.MLV", stick / "A");
    EXPECT_EQ(arbol(stick),
              (std::map<std::string, std::string>{{"A.MLV", a},
                                                  {"A", "/"},
                                                  {"A/.praxa-informe", "praxa-informe 2\n"
                                                                       "annex/detall.pdf\n"
                                                                       "informe.pdf\n"},
                                                  {"A/informe.pdf", "report"},
                                                  {"A/annex", "/"},
                                                  {"A/annex/detall.pdf", "detail"}}));
    // Replacing that export: the new report whole, the old one gone.
    fs::remove_all(apps / "A" / "annex");
    writeFileAtomic(apps / "A" / "informe.pdf", "report 2");
    folder().exportar(QStringLiteral("A"), stick / "A.MLV", stick / "A");
    EXPECT_EQ(arbol(stick), (std::map<std::string, std::string>{
                                {"A.MLV", a},
                                {"A", "/"},
                                {"A/.praxa-informe", "praxa-informe 2\ninforme.pdf\n"},
                                {"A/informe.pdf", "report 2"}}));

    // Back in under another name: the owner's alone again inside the folder.
    folder().importar(stick / "A.MLV", QStringLiteral("B"));
    EXPECT_EQ(readFileBytes(apps / "B.mlv"), a);
    EXPECT_EQ(readFileBytes(apps / "B" / "informe.pdf"), "report 2");
    const auto modo = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(modo(apps / "B.mlv"), 0600u);
    EXPECT_EQ(modo(apps / "B"), 0700u);
    EXPECT_EQ(modo(apps / "B" / "informe.pdf"), 0600u);
}

// Runs `run` in a child killed at step `step`; true when the child was killed
// there (false when it ended first).
bool killedAt(int step, const std::function<void()>& run) {
    return praxa::test::muerteEnPaso(step, run) == 9;
}

bool leftovers(const fs::path& dir) {
    for (const auto& [rel, bytes] : arbol(dir)) {
        if (rel.find(".praxa-") != std::string::npos &&
            rel.find(".praxa-informe") == std::string::npos) {
            return true;
        }
    }
    return false;
}

// An export to a stick was killed, and the stick is then read-only: what the
// export left cannot be put right, and an import from there brings in the old
// export or the new one whole, or is refused saying why; never a mix.
TEST_F(DiskTest, AnImportFromAReadOnlyStickNeverBringsInAHalfPlacedExport) {
    const fs::path stick = program / "stick";
    if (!mount(MountedDisk::Kind::Tmpfs, stick, 2048)) {
        GTEST_SKIP() << skipReason;
    }
    const MountedDisk& disk = *disks.back();
    int refused = 0;
    for (int step = 1; step < 200; ++step) {
        SCOPED_TRACE("export killed at step " + std::to_string(step));
        fs::remove_all(apps);
        fs::create_directories(apps);
        for (const auto& e : fs::directory_iterator(stick)) {
            fs::remove_all(e.path());
        }
        application("A", "", "report 1");
        fs::create_directories(apps / "A" / "annex");
        writeFileAtomic(apps / "A" / "annex" / "a.pdf", "annex 1");
        folder().exportar(QStringLiteral("A"), stick / "A.MLV", stick / "A");
        const auto earlier = arbol(apps / "A");
        writeFileAtomic(apps / "A" / "informe.pdf", "report 2");
        writeFileAtomic(apps / "A" / "annex" / "b.pdf", "annex 2");
        const auto later = arbol(apps / "A");
        if (!killedAt(step, [&] {
                folder().exportar(QStringLiteral("A"), stick / "A.MLV", stick / "A");
            })) {
            break;
        }
        ASSERT_TRUE(disk.readOnly(true));
        const auto before = arbol(apps);
        try {
            folder().importar(stick / "A.MLV", QStringLiteral("B"));
            const auto b = arbol(apps / "B");
            EXPECT_TRUE(b == earlier || b == later) << step;
        } catch (const PraxaError& e) {
            ++refused;
            EXPECT_NE(std::string(e.what()).find(stick.string()), std::string::npos) << e.what();
            EXPECT_EQ(arbol(apps), before);
        }
        ASSERT_TRUE(disk.readOnly(false));
    }
    EXPECT_GT(refused, 0);
}

// On a stick that keeps no owners every file shows the mount's owner (root), also
// to the user who wrote it: an export that user's program was killed in is put
// right all the same, leaving nothing.
TEST_F(DiskTest, OnAStickThatKeepsNoOwnersAUsersKilledExportIsPutRight) {
    if (!otherAccountReason().empty()) {
        GTEST_SKIP() << otherAccountReason();
    }
    const fs::path stick = program / "fat";
    if (!mount(MountedDisk::Kind::FuseFat, stick, 4096, true)) {
        GTEST_SKIP() << skipReason;
    }
    application("A", "", "report");
    fs::create_directories(apps / "A" / "annex");
    writeFileAtomic(apps / "A" / "annex" / "detall.pdf", "detail");
    // The program folder is the user's (the other account here) own.
    for (const auto& e : fs::recursive_directory_iterator(program)) {
        if (e.path().string().rfind(stick.string(), 0) != 0) {
            ASSERT_EQ(
                ::lchown(e.path().c_str(), praxa::test::kOtherAccount, praxa::test::kOtherAccount),
                0);
        }
    }
    ASSERT_EQ(::chown(program.c_str(), praxa::test::kOtherAccount, praxa::test::kOtherAccount), 0);
    // The user's side: each step killed, then the export's clean-up; what each
    // left is written down for the test.
    const fs::path notes = program / "notes.txt";
    ASSERT_TRUE(praxa::test::asOtherAccount([&] {
        std::ofstream out(notes);
        for (int step = 1; step < 200; ++step) {
            for (const auto& e : fs::directory_iterator(stick)) {
                fs::remove_all(e.path());
            }
            if (!killedAt(step, [&] {
                    folder().exportar(QStringLiteral("A"), stick / "A.MLV", stick / "A");
                })) {
                break;
            }
            const bool left = leftovers(stick);
            recuperarColocaciones(stick, [](const std::vector<std::string>&,
                                            const std::function<void()>& accion) { accion(); });
            out << "step " << step << (left ? " killed" : "") << (leftovers(stick) ? " left" : "")
                << "\n";
        }
        return true;
    }));
    const std::string log = readFileBytes(notes);
    EXPECT_GE(std::count(log.begin(), log.end(), 'k'), 4) << log; // kills that left a record
    EXPECT_EQ(log.find("left"), std::string::npos) << log;
}

} // namespace
