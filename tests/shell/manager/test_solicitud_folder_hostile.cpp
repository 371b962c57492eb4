// The folder operations where another account can change the folder under them
// (a shared folder anyone may write, a stick) and where the file system keeps no
// locks: nothing outside the chosen folder is ever reached, nothing of another
// account's is written, and nothing loops or is left behind.
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "shell/manager/Colocacion.h"
#include "shell/manager/SolicitudFolder.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/OtherAccount.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::arbol;
using praxa::test::asOtherAccount;
using praxa::test::kOtherAccount;
using praxa::test::otherAccountReason;
using praxa::test::ShellTest;

namespace {

// A file system whose locks fail: every flock of this program fails with this
// error while it is not 0 (for the first few hundred calls, so that a loop ends).
std::atomic<int> gLockError{0};
std::atomic<int> gLocksRefused{0};

} // namespace

namespace {

// A file replaced between its check and its reading: the first open of a file of
// this name swaps it first (another account's move, at the worst moment).
std::atomic<bool> gSwapArmed{false};
std::string gSwapName;
std::function<void()> gSwap;

void beforeOpen(const char* path) {
    if (gSwapArmed.load() && path) {
        const std::string p(path);
        const std::string name = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
        if (name == gSwapName && gSwapArmed.exchange(false)) {
            gSwap();
        }
    }
}

template <typename Real> Real realSymbol(const char* name) {
    return reinterpret_cast<Real>(::dlsym(RTLD_NEXT, name));
}

mode_t modeArg(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(ap, int)) : 0;
}

} // namespace

extern "C" int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArg(flags, ap);
    va_end(ap);
    beforeOpen(path);
    static const auto real = realSymbol<int (*)(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArg(flags, ap);
    va_end(ap);
    beforeOpen(path);
    static const auto real = realSymbol<int (*)(const char*, int, ...)>("open64");
    return real(path, flags, mode);
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArg(flags, ap);
    va_end(ap);
    beforeOpen(path);
    static const auto real = realSymbol<int (*)(int, const char*, int, ...)>("openat");
    return real(dir, path, flags, mode);
}

extern "C" int openat64(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeArg(flags, ap);
    va_end(ap);
    beforeOpen(path);
    static const auto real = realSymbol<int (*)(int, const char*, int, ...)>("openat64");
    return real(dir, path, flags, mode);
}

extern "C" int flock(int fd, int operation) {
    using Real = int (*)(int, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "flock"));
    if (gLockError.load() != 0 && gLocksRefused.fetch_add(1) < 500) {
        errno = gLockError.load();
        return -1;
    }
    return real(fd, operation);
}

namespace {

mode_t modo(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

uid_t dueno(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_uid : 0;
}

class HostileTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The other account reaches the shared folders inside, as in a home
        // others may pass through.
        ::chmod(program.c_str(), 0711);
    }
    SolicitudFolder folder() const { return SolicitudFolder(apps); }
    void application(const std::string& name) {
        writeStored(name, header("PRAXA18", "31/05/2018"));
        fs::create_directories(apps / name / "annex");
        writeFileAtomic(apps / name / "memoria.pdf", "report " + name);
        writeFileAtomic(apps / name / "annex" / "detall.pdf", "detail " + name);
    }
    // An empty folder of `mode` that other accounts share.
    fs::path shared(const std::string& name, mode_t mode) {
        const fs::path p = program / name;
        fs::remove_all(p);
        fs::create_directories(p);
        EXPECT_EQ(::chown(p.c_str(), 0, kOtherAccount), 0);
        EXPECT_EQ(::chmod(p.c_str(), mode), 0);
        return p;
    }
    // Runs `run` once for each of its steps, `atStep` done at that step of that
    // run, until a run takes no step of that number; `check` after each run.
    static void atEachStep(const std::function<void()>& prepare, const std::function<void()>& run,
                           const std::function<void()>& atStep,
                           const std::function<void(int)>& check) {
        for (int step = 1; step < 200; ++step) {
            SCOPED_TRACE("at step " + std::to_string(step));
            prepare();
            bool fired = false;
            setPasoColocacionForTesting([&](int paso) {
                if (paso == step) {
                    fired = true;
                    atStep();
                }
            });
            try {
                run();
            } catch (const PraxaError&) {
                // Refused or failed: what matters is what it left.
            }
            setPasoColocacionForTesting({});
            check(step);
            if (!fired) {
                break;
            }
        }
    }
};

// The other account exchanges the user's earlier export folder for a link to the
// user's documents, or for a folder of its own, at each step of the next export.
TEST_F(HostileTest, AnEarlierExportExchangedAtAnyStepLeadsTheExportNowhereElse) {
    if (!otherAccountReason().empty()) {
        GTEST_SKIP() << otherAccountReason();
    }
    application("A");
    const fs::path docs = program / "Documents";
    for (const mode_t mode : {mode_t(0777), mode_t(02770)}) {
        for (const bool link : {true, false}) {
            SCOPED_TRACE(std::to_string(mode) + (link ? " link" : " folder"));
            const fs::path p = program / "compartida";
            std::map<std::string, std::string> documents;
            std::map<std::string, std::string> theirs;
            atEachStep(
                [&] {
                    fs::remove_all(docs);
                    fs::create_directories(docs / "sub");
                    writeFileAtomic(docs / "carta.odt", "the user's letter");
                    writeFileAtomic(docs / "sub" / "foto.jpg", "the user's photo");
                    ::chmod(docs.c_str(), 0755);
                    documents = arbol(docs);
                    shared("compartida", mode);
                    folder().exportar(QStringLiteral("A"), p / "A.MLV", p / "A");
                    ASSERT_TRUE(asOtherAccount([&] {
                        if (link) {
                            return ::symlink(docs.c_str(), (p / ".seu").c_str()) == 0;
                        }
                        return ::mkdir((p / ".seu").c_str(), 0755) == 0 &&
                               ::close(::creat((p / ".seu" / "seu.txt").c_str(), 0644)) == 0;
                    }));
                    theirs = link ? decltype(theirs){} : arbol(p / ".seu");
                },
                [&] { folder().exportar(QStringLiteral("A"), p / "A.MLV", p / "A"); },
                [&] {
                    asOtherAccount([&] {
                        return ::renameat2(AT_FDCWD, (p / "A").c_str(), AT_FDCWD,
                                           (p / ".seu").c_str(), RENAME_EXCHANGE) == 0;
                    });
                },
                [&](int) {
                    EXPECT_EQ(arbol(docs), documents);
                    EXPECT_EQ(modo(docs), 0755u);
                    if (!link) {
                        // Whichever name it has now, their folder holds what it held.
                        const fs::path seu = dueno(p / "A") == kOtherAccount ? p / "A" : p / ".seu";
                        EXPECT_EQ(arbol(seu), theirs);
                    }
                });
        }
    }
}

// The other account replaces a report file on a stick with a link to the user's
// secret just after the import looked at it and before it reads it: nothing is
// read through the link.
TEST_F(HostileTest, AnImportNeverReadsAReportFileThroughALinkPutInItsPlace) {
    if (!otherAccountReason().empty()) {
        GTEST_SKIP() << otherAccountReason();
    }
    const fs::path secret = program / "secret.txt";
    writeFileAtomic(secret, "the user's secret");
    const fs::path stick = shared("llapis", 0777);
    writeFileAtomic(stick / "A.MLV", praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
    fs::create_directories(stick / "A");
    ::chmod((stick / "A").c_str(), 0777);
    for (const char* f : {"a.pdf", "b.pdf", "c.pdf"}) {
        writeFileAtomic(stick / "A" / f, std::string("report ") + f);
    }
    const fs::path swapped = stick / "A" / "b.pdf";
    gSwapName = "b.pdf";
    gSwap = [&] {
        asOtherAccount([&] {
            return ::unlink(swapped.c_str()) == 0 &&
                   ::symlink(secret.c_str(), swapped.c_str()) == 0;
        });
    };
    gSwapArmed = true;
    std::string error;
    try {
        folder().importar(stick / "A.MLV", QStringLiteral("A"));
    } catch (const PraxaError& e) {
        error = e.what();
    }
    const bool fired = !gSwapArmed.exchange(false);
    EXPECT_TRUE(fired);
    EXPECT_TRUE(fs::is_symlink(swapped));
    for (const auto& [rel, bytes] : arbol(apps)) {
        EXPECT_EQ(bytes.find("secret"), std::string::npos) << rel;
    }
    // Refused, naming the entry that is no file now.
    EXPECT_NE(error.find(swapped.string()), std::string::npos) << error;
}

// flock fails (a network disk whose lock service does not answer): every
// operation ends at once, saying why, and leaves nothing of its own behind.
TEST_F(HostileTest, WhereLocksFailEachOperationEndsAtOnceAndLeavesNothing) {
    application("A");
    const fs::path out = program / "out";
    const fs::path in = program / "in";
    fs::create_directories(out);
    fs::create_directories(in / "I");
    writeFileAtomic(in / "I.mlv", praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
    writeFileAtomic(in / "I" / "informe.pdf", "report I");
    struct Case {
        const char* what;
        fs::path where;
        std::function<void()> run;
    } cases[] = {
        {"export", out, [&] { folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A"); }},
        {"import", apps, [&] { folder().importar(in / "I.mlv", QStringLiteral("I")); }},
        {"duplicate", apps, [&] { folder().duplicar(QStringLiteral("A")); }},
        {"rename", apps, [&] { folder().renombrar(QStringLiteral("A"), QStringLiteral("R")); }},
        {"delete", apps,
         [&] {
             QString motivo;
             if (!folder().eliminar(QStringLiteral("A"), &motivo)) {
                 throw PraxaError(motivo.toStdString());
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = arbol(program);
        gLocksRefused = 0;
        gLockError = ENOLCK;
        std::string error;
        try {
            c.run();
        } catch (const PraxaError& e) {
            error = e.what();
        }
        gLockError = 0;
        EXPECT_LT(gLocksRefused.load(), 20) << "it kept trying";
        EXPECT_NE(error.find(std::strerror(ENOLCK)), std::string::npos) << error;
        EXPECT_NE(error.find(c.where.string()), std::string::npos) << error;
        EXPECT_EQ(arbol(program), before);
    }
}

} // namespace
