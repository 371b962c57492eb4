// A placement killed at any of its steps, then the next start (or the next export
// to that stick): every application whole, old or new, and nothing left behind.
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileLock.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/FicheroDatos.h"
#include "shell/manager/Colocacion.h"
#include "shell/manager/SolicitudFolder.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/MuerteEnPaso.h"
#include "tests/support/OtherProgram.h"

#include <cstring>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::arbol;
using praxa::test::ShellTest;

namespace {

// The entries in which two trees differ, for a failure's text.
std::string diferencias(const std::map<std::string, std::string>& a,
                        const std::map<std::string, std::string>& b) {
    std::string d;
    for (const auto& [k, v] : a) {
        if (!b.count(k) || b.at(k) != v) {
            d += " -" + k;
        }
    }
    for (const auto& [k, v] : b) {
        if (!a.count(k) || a.at(k) != v) {
            d += " +" + k;
        }
    }
    return d;
}

class CrashTest : public ShellTest {
protected:
    SolicitudFolder folder() const { return SolicitudFolder(apps); }
    // The program folder's tree, stored files by their plain text (each write
    // enciphers anew).
    std::map<std::string, std::string> estado() {
        auto t = arbol(program);
        for (auto& [rel, bytes] : t) {
            const std::string ext = rel.size() > 4 ? rel.substr(rel.size() - 4) : "";
            if (ext == ".mlv" || ext == ".MLV") {
                bytes = TCrypto().LeerArchivoCifrado(program / rel);
            }
        }
        return t;
    }
    fs::path in() const { return program / "in"; }
    fs::path out() const { return program / "out"; }

    void prepare() {
        for (const fs::path& d : {apps, in(), out()}) {
            fs::remove_all(d);
            fs::create_directories(d);
        }
        writeStored("A", header("PRAXA18", "31/05/2018", "Presentada"));
        fs::create_directories(apps / "A" / "annex");
        writeFileAtomic(apps / "A" / "memoria.pdf", "report A");
        writeFileAtomic(apps / "A" / "annex" / "detall.pdf", "detail A");
        // A's earlier export on a stick, made by this program.
        folder().exportar(QStringLiteral("A"), out() / "A.MLV", out() / "A");
        writeFileAtomic(apps / "A" / "memoria.pdf", "report A, later");
        writeFileAtomic(apps / "A" / "annex" / "nou.pdf", "new annex");
        // Another version of A to import over it.
        writeFileAtomic(in() / "A.mlv",
                        praxa::test::enciphered(header("PRAXA18", "31/05/2018", "PresentadaM")));
        fs::create_directories(in() / "A" / "annex");
        writeFileAtomic(in() / "A" / "memoria2.pdf", "report A2");
        writeFileAtomic(in() / "A" / "annex" / "x.pdf", "x");
    }
    // Puts right what a killed placement left: the next start, and the next
    // export to the stick.
    void start() {
        folder().borrarTemporales();
        recuperarColocaciones(out(), [](const std::vector<std::string>&,
                                        const std::function<void()>& accion) { accion(); });
    }
};

TEST_F(CrashTest, AKillAtAnyStepLeavesEachApplicationWholeAndNothingBehind) {
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"import over an application",
         [&] { folder().importar(in() / "A.mlv", QStringLiteral("A")); }},
        {"export over an earlier export",
         [&] { folder().exportar(QStringLiteral("A"), out() / "A.MLV", out() / "A"); }},
        {"duplicate", [&] { folder().duplicar(QStringLiteral("A")); }},
        {"rename", [&] { folder().renombrar(QStringLiteral("A"), QStringLiteral("R")); }},
        {"delete",
         [&] {
             if (!folder().eliminar(QStringLiteral("A"))) {
                 throw PraxaError("not deleted");
             }
         }},
    };
    for (const Case& c : cases) {
        prepare();
        c.run();
        const auto after = estado();
        int kills = 0;
        int olds = 0;
        for (int step = 1; step < 200; ++step) {
            SCOPED_TRACE(std::string(c.what) + ", killed at step " + std::to_string(step));
            prepare();
            const auto before = estado();
            const int fin = praxa::test::muerteEnPaso(step, c.run);
            ASSERT_TRUE(fin == 0 || fin == 9) << fin;
            start();
            const auto now = estado();
            if (fin == 0) {
                EXPECT_TRUE(now == after) << diferencias(after, now);
                break;
            }
            ++kills;
            // Old or new, never a mix, and no temporary, record or lock left.
            if (now == before) {
                ++olds;
            } else {
                EXPECT_TRUE(now == after) << "neither old nor new:" << diferencias(after, now)
                                          << " / old:" << diferencias(before, now);
            }
        }
        // The steps of the file and of every report file, cut on both sides of
        // the moment the old report goes aside.
        EXPECT_GE(kills, 8) << c.what;
        EXPECT_GT(olds, 0) << c.what;
        EXPECT_LT(olds, kills) << c.what;
    }
}

TEST_F(CrashTest, ADamagedOrForeignRecordDeletesAndMovesNothingElse) {
    prepare();
    fs::create_directories(apps / ".praxa-other1" / "x");
    writeFileAtomic(apps / ".praxa-other1" / "x" / "keep.pdf", "another placement's");
    fs::create_directories(program / "outside");
    writeFileAtomic(program / "outside" / "precious.pdf", "keep");
    const std::string header = "praxa-colocacio 1\n";
    const std::string records[] = {
        // Another placement's temporary.
        header + "temporal .praxa-other1\nprevia no\ncarpeta B\ninforme\ncopiada\n",
        // Places outside the folder.
        header + "temporal .praxa-abc123\nprevia carpeta\ncarpeta ../outside\norigen A\n"
                 "informe\ncopiada\napartada\n",
        header + "temporal .praxa-abc123\nprevia no\ncarpeta ../outside\ninforme\ncopiada\n",
        header + "temporal .praxa-abc123\nfichero /etc/passwd\norigen-fichero A.mlv\ncopiada\n"
                 "apartada\n",
        // Another placement's temporary as its target.
        header + "temporal .praxa-abc123\nprevia carpeta\ncarpeta .praxa-other1\ninforme\n"
                 "copiada\n",
        // No record at all.
        std::string("carpeta A\ninforme\ncopiada\n"),
        std::string("\x01\x02 binary"),
    };
    const auto whole = arbol(program);
    for (const std::string& r : records) {
        SCOPED_TRACE(r);
        writeFileAtomic(apps / ".praxa-abc123.diari", r, 0600);
        folder().borrarTemporales();
        EXPECT_FALSE(fs::exists(apps / ".praxa-abc123.diari"));
        EXPECT_EQ(arbol(program), whole);
    }
}

TEST_F(CrashTest, ADuplicateHoldsItsSourceAndFailsWhenItChangesUnderIt) {
    prepare();
    writeFileAtomic(apps / "A" / "annex" / "z1.pdf", "z1");
    const auto before = arbol(program);
    bool held = false;
    bool removed = false;
    // Another program deletes the report's files while the copy reads them.
    // The steps: the record, its folder, the report's copy begun, its first file
    // read.
    setPasoColocacionForTesting([&](int paso) {
        const test::OtherProgram other(FicheroDatos::applicationLockFile(apps, "A"));
        held = held || !other.holds();
        if (paso == 4) {
            std::error_code ec;
            for (const char* f :
                 {"memoria.pdf", "annex/detall.pdf", "annex/nou.pdf", "annex/z1.pdf"}) {
                removed = fs::remove(apps / "A" / f, ec) || removed;
            }
        }
    });
    std::string error;
    try {
        folder().duplicar(QStringLiteral("A"));
    } catch (const PraxaError& e) {
        error = e.what();
    }
    setPasoColocacionForTesting({});
    EXPECT_TRUE(held); // a delete in another program is refused meanwhile
    ASSERT_TRUE(removed);
    EXPECT_NE(error.find((apps / "A").string()), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
    auto now = arbol(program);
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it->first.rfind("Sol", 0) == 0 && it->first.find("/A/") != std::string::npos) {
            now.emplace(it->first, it->second); // the files the other program deleted
        }
    }
    EXPECT_FALSE(fs::exists(apps / "Copia de A.mlv"));
    EXPECT_FALSE(fs::exists(apps / "Copia de A"));
    EXPECT_EQ(now, before);
}

// Another program, running all along, saves the application after an import of
// it was killed: the next start never finishes the import over that save.
TEST_F(CrashTest, AKilledImportIsNeverFinishedOverASaveMadeSince) {
    const std::string saved = header("PRAXA18", "31/05/2018", "Desada");
    int kills = 0;
    for (int step = 1; step < 200; ++step) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        prepare();
        const auto old = arbol(apps / "A");
        const auto imported = arbol(in() / "A");
        const int fin = praxa::test::muerteEnPaso(
            step, [this] { folder().importar(in() / "A.mlv", QStringLiteral("A")); });
        if (fin == 0) {
            break;
        }
        ASSERT_EQ(fin, 9);
        ++kills;
        writeStored("A", saved);
        start();
        EXPECT_EQ(TCrypto().LeerArchivoCifrado(apps / "A.mlv"), saved);
        const auto report = arbol(apps / "A");
        EXPECT_TRUE(report == old || report == imported) << diferencias(old, report);
        for (const auto& [rel, bytes] : arbol(apps)) {
            EXPECT_EQ(rel.find(".praxa-"), std::string::npos) << rel;
        }
    }
    EXPECT_GE(kills, 8);
}

} // namespace
