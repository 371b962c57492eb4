// The folder operations on real small disks: a 2 MB tmpfs that fills up, and a
// FAT image mounted through fusefat, which keeps no modes. Each test skips, saying
// why, where the machine does not let it mount.
#include "shell/manager/SolicitudFolder.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/MountedDisk.h"

#include <cstring>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::arbol;
using praxa::test::MountedDisk;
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
    bool mount(MountedDisk::Kind kind, const fs::path& dir, int kilobytes) {
        disks.push_back(std::make_unique<MountedDisk>(kind, dir, kilobytes));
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
                                                  {"A/.praxa-informe", "praxa-informe 1\n"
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
                                {"A/.praxa-informe", "praxa-informe 1\ninforme.pdf\n"},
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

} // namespace
