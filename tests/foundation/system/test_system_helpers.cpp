// Proxy lookup, registry view, process start and wait, whole-file reads.
#include "foundation/app/AppPaths.h"
#include "foundation/net/UConfProxy.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/UUtilShell.h"
#include "foundation/system/UutilsRegistre.h"
#include "foundation/text/Errors.h"
#include "tests/foundation/net/LoopbackServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Writes the bytes in binary mode through a temporary stream, which flushes and closes at the end
// of the statement, so the file is complete before the next line reads it.
void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Removes every proxy and desktop-session variable before and after each test, so a value from the
// runner's own environment cannot change a lookup and nothing set here reaches later tests.
class ProxyEnvironment : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Outside a GNOME or KDE session libproxy reads the environment, so tests set
    // the desktop's proxy through it.
    static void clear() {
        // Both spellings of each proxy variable are cleared, since either may be set on the
        // machine running the tests.
        for (const char* v : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                              "ALL_PROXY", "no_proxy", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                              "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION"}) {
            qunsetenv(v);
        }
    }
};

} // namespace

// The proxy text is either one host:port used for every scheme or a semicolon list of
// scheme=host:port entries, and each case expects the host and port for one scheme. A port that is
// not a number keeps the host with port 0, text with no colon gives no proxy, and a bracketed
// address keeps its brackets, so [::1]:3128 gives host [::1] and port 3128.
TEST(ProxyDeProtocolo, SplitsTheProxyTextForAScheme) {
    struct Case {
        const char* text;
        const char* scheme;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"p0:8080", "http", "p0", 8080},
        {"http=p1:3128;https=p2:443", "http", "p1", 3128},
        {"http=p1:3128;https=p2:443", "https", "p2", 443},
        {"https=p2:443", "https", "p2", 443},
        {"https=p2:443", "http", "", 0}, // a list without the scheme: no proxy for it
        {"HTTP=p1:3128", "http", "", 0}, // the scheme test is case-sensitive
        {"p0", "http", "", 0},           // no colon
        {"p0:abc", "http", "p0", 0},     // port not a number
        {"", "http", "", 0},             // direct connection
        {"[::1]:3128", "http", "[::1]", 3128},
        {"http=[fd00::5]:8080", "http", "[fd00::5]", 8080},
    };
    for (const auto& c : cases) {
        const auto r = praxa::proxyForScheme(c.text, c.scheme);
        EXPECT_EQ(r.host, c.host) << c.text << " / " << c.scheme;
        EXPECT_EQ(r.puerto, c.port) << c.text << " / " << c.scheme;
    }
}

// Each case sets the three variables and expects the lookup rebuilt in the text form parsed above.
// When http and https resolve to one proxy the result is a single host:port, with user, password
// and path dropped. When they differ, or only https has one, it is the scheme list. A missing port
// takes the scheme's default, 80 or 443, and a socks proxy, or all_proxy on its own, gives no HTTP
// proxy.
TEST_F(ProxyEnvironment, RebuildsTheSystemProxyPerScheme) {
    struct Case {
        const char* http;  // http_proxy
        const char* https; // https_proxy
        const char* all;   // all_proxy
        const char* text;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {"http://user:s3cret@p1:3128/", "http://user:s3cret@p1:3128", "", "p1:3128"},
        {"p1:3128", "https://p2:8443/", "", "http=p1:3128;https=p2:8443"},
        {"", "p2:3128", "", "https=p2:3128"},
        {"http://p1", "https://p2", "", "http=p1:80;https=p2:443"}, // the scheme's port
        {"http://[::1]:3128/", "", "", "[::1]:3128"}, // https goes through the http proxy
        {"http://[::1]", "", "", "[::1]:80"},
        {"socks5://s:1080", "", "", ""}, // not an HTTP proxy
        {"", "p2:3128", "socks5h://s:1080", "https=p2:3128"},
        {"", "", "p0:8080", ""}, // curl's own variable, not the desktop's
    };
    for (const Case& c : cases) {
        // Cleared for every case, so a variable set by the previous case cannot carry over.
        clear();
        for (const auto& [name, value] :
             {std::pair{"http_proxy", c.http}, std::pair{"https_proxy", c.https},
              std::pair{"all_proxy", c.all}}) {
            // An empty string in the table leaves the variable unset rather than set to an empty
            // value.
            if (*value) {
                qputenv(name, value);
            }
        }
        EXPECT_EQ(LeerProxySistema(), c.text) << c.http << " | " << c.https << " | " << c.all;
    }
    // With only https_proxy set, the http lookup is expected to have no host while the https
    // lookup gets p2 and 3128.
    clear();
    qputenv("https_proxy", "p2:3128");
    EXPECT_EQ(ProxyHttp().host, ""); // https only: nothing for http
    EXPECT_EQ(ProxyDeProtocolo("https").host, "p2");
    EXPECT_EQ(ProxyDeProtocolo("https").puerto, 3128);
    // Hosts the settings exclude are not what is asked for.
    clear();
    qputenv("http_proxy", "http://p1:3128");
    qputenv("no_proxy", "localhost,127.0.0.1");
    EXPECT_EQ(LeerProxySistema(), "p1:3128");
}

// Points the settings library at a key file in a temporary folder, marks the session as a desktop
// one, and rewrites that file between calls. Each lookup is expected to see the file as it is at
// that moment.
TEST_F(ProxyEnvironment, ReadsTheGnomeProxySettingsAndTheirPacFile) {
    // A GNOME session whose settings live in a key file of the test's own.
    QTemporaryDir config;
    const std::filesystem::path settings =
        std::filesystem::path(config.path().toStdString()) / "glib-2.0" / "settings";
    std::filesystem::create_directories(settings);
    writeFile(settings / "keyfile", "[system/proxy]\nmode='manual'\n\n"
                                    "[system/proxy/http]\nhost='gp.example'\nport=3128\n\n"
                                    "[system/proxy/https]\nhost='gps.example'\nport=3129\n");
    // XDG_CONFIG_HOME makes the key-file backend read glib-2.0/settings/keyfile under the
    // temporary folder, and GSETTINGS_BACKEND selects that backend.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("DESKTOP_SESSION", "gnome");
    qputenv("http_proxy", "http://env.example:8080"); // the desktop's settings win
    EXPECT_EQ(LeerProxySistema(), "http=gp.example:3128;https=gps.example:3129");
    // mode 'none' is expected to give the empty text of a direct connection, even though
    // http_proxy is still set.
    writeFile(settings / "keyfile", "[system/proxy]\nmode='none'\n");
    EXPECT_EQ(LeerProxySistema(), "");
    // A PAC file the settings name.
    praxa::test::LoopbackServer pac([](praxa::test::Connection& c,
                                       const praxa::test::HttpRequest&) {
        c.reply(200,
                "function FindProxyForURL(url, host) { return \"PROXY pp.example:8080; DIRECT\"; }",
                "Content-Type: application/x-ns-proxy-autoconfig\r\n");
    });
    writeFile(settings / "keyfile",
              "[system/proxy]\nmode='auto'\nautoconfig-url='http://127.0.0.1:" + pac.portText() +
                  "/proxy.pac'\n");
    // Of the script's two answers, PROXY and then DIRECT, only the proxy is expected back, in the
    // single host:port form.
    EXPECT_EQ(LeerProxySistema(), "pp.example:8080");
    // clear() does not cover these two variables, so they are removed here. Otherwise later tests
    // would keep reading a key file whose folder is deleted once this test ends.
    for (const char* v : {"XDG_CONFIG_HOME", "GSETTINGS_BACKEND"}) {
        qunsetenv(v);
    }
}

// Registry values come from registry.ini in the program folder. Section headers are key paths and
// lines are name=value, with %PROGRAMDIR% replaced by the folder. @ is the default value, read
// with an empty name. dword: is hexadecimal 32-bit, so 0000002a gives 42. hex: is comma-separated
// bytes kept raw, a zero byte included.
TEST(Registry, ReadsValuesAndSubkeysOfTheProgramFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    writeFile(root / "registry.ini", "[SOFTWARE\\JavaSoft\\Java Runtime Environment]\n"
                                     "CurrentVersion=1.8\n"
                                     "[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8]\n"
                                     "JavaHome=%PROGRAMDIR%/jre\n"
                                     "[SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.10]\n"
                                     "@=default text\n"
                                     "Level=dword:0000002a\n"
                                     "Blob=hex:41,00,e9\n"
                                     "Bad=dword:zz\n");
    // The program folder is process-wide state, and it is reset at the end so no later test sees
    // this deleted temporary folder.
    praxa::AppPaths::setProgramDir(root);
    const auto lm = praxa::RegistryRoot::LocalMachine;

    praxa::RegistryValue v;
    // Leading and trailing backslashes and a differently cased first segment are expected to reach
    // the same section.
    LeerValorRegistro(lm, "\\Software\\JavaSoft\\Java Runtime Environment\\1.8\\", "JavaHome", v);
    EXPECT_EQ(std::get<std::string>(v), (root / "jre").string());
    LeerValorRegistro(lm, "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.10", "Level", v);
    EXPECT_EQ(std::get<std::int32_t>(v), 42);
    LeerValorRegistro(lm, "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.10", "Blob", v);
    EXPECT_EQ(std::get<std::string>(v), std::string("A\0\xE9", 3));
    LeerValorRegistro(lm, "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.10", "", v);
    EXPECT_EQ(std::get<std::string>(v), "default text");

    // Missing key, missing value, unreadable value and other roots leave it as it was.
    v = std::int32_t(7);
    LeerValorRegistro(lm, "SOFTWARE\\Nothing", "JavaHome", v);
    LeerValorRegistro(lm, "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8", "Missing", v);
    LeerValorRegistro(lm, "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.10", "Bad", v);
    // Only LocalMachine is expected to be served from the file; the same key under CurrentUser
    // reads nothing.
    LeerValorRegistro(praxa::RegistryRoot::CurrentUser,
                      "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8", "JavaHome", v);
    EXPECT_EQ(std::get<std::int32_t>(v), 7);

    // Subkeys come back sorted as text, so 1.10 comes before 1.8. Only direct children are listed,
    // so the parent key gives one name and not the nested version keys.
    EXPECT_EQ(ListarSubclavesRegistro(lm, "\\SOFTWARE\\JavaSoft\\Java Runtime Environment"),
              (std::vector<std::string>{"1.10", "1.8"}));
    EXPECT_EQ(ListarSubclavesRegistro(lm, "SOFTWARE\\JavaSoft"),
              (std::vector<std::string>{"Java Runtime Environment"}));
    EXPECT_TRUE(ListarSubclavesRegistro(lm, "SOFTWARE\\JavaSoft\\Java Development Kit").empty());
    // hasKey is expected to be true for a key that has no section of its own but has sections
    // below it. It is false for a name that only matches the start of a path segment.
    EXPECT_TRUE(praxa::RegistryView::programFolder().hasKey(lm, "\\SOFTWARE\\JavaSoft"));
    EXPECT_FALSE(praxa::RegistryView::programFolder().hasKey(lm, "SOFTWARE\\Java"));
    praxa::AppPaths::setProgramDir({});
}

// Reads the registry file shipped in the build's program folder and expects the runtime home to
// resolve, through the folder substitution, to the jre folder there.
TEST(Registry, ShippedFilePointsJavaAtTheProgramFoldersRuntime) {
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    praxa::RegistryValue v;
    LeerValorRegistro(praxa::RegistryRoot::LocalMachine,
                      "SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8", "JavaHome", v);
    ASSERT_TRUE(std::holds_alternative<std::string>(v));
    EXPECT_EQ(std::filesystem::path(std::get<std::string>(v)),
              std::filesystem::path(PRAXA_PROGRAM_DIR) / "jre");
    praxa::AppPaths::setProgramDir({});
}

// A program that cannot be started is expected to throw PraxaError with a fixed message rather
// than return false.
TEST(EjecutarYEsperar, MissingProgramRaises) {
    try {
        EjecutarYEsperar(nullptr, "/nonexistent/praxa-no-such-program", {}, 1, "");
        FAIL() << "no exception";
    } catch (const praxa::PraxaError& e) {
        EXPECT_STREQ(e.what(), "Error ejecutando comando.");
    }
}

// A 50 ms timer runs on the test thread while a 1.5 s child runs. At least 5 ticks, out of about
// 30 possible, show that the wait kept dispatching events instead of blocking.
TEST(EjecutarYEsperar, KeepsTheEventLoopRunningAndUsesTheWorkingFolder) {
    QTemporaryDir dir;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(EjecutarYEsperar(nullptr, "sleep", {"1.5"}, 1, ""));
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_GE(ticks, 5); // timers kept firing while the child ran

    // The name with a space must arrive as a single argument, unsplit by any shell, and the file
    // must appear in the working folder passed last.
    EXPECT_TRUE(EjecutarYEsperar(nullptr, "touch", {"made here"}, 1, dir.path().toStdString()));
    EXPECT_TRUE(std::filesystem::exists(dir.path().toStdString() + "/made here"));
}

TEST(EjecutarYEsperar, KillsAChildThatOutlivesTheLimit) {
    QElapsedTimer clock;
    clock.start();
    // The extra last argument is expected to make the call end the 30 s sleep and return false.
    // The 10 s bound only shows it did not wait the full 30 s.
    EXPECT_FALSE(EjecutarYEsperar(nullptr, "sleep", {"30"}, 1, "", 1));
    EXPECT_LT(clock.elapsed(), 10000);
}

// The program is killed while it waits (a death test's child, which ends at once
// once the started program has told its process number): the started program
// ends with it.
TEST(EjecutarYEsperar, TheStartedProgramEndsWithItsStarter) {
    // The threadsafe style re-executes the test binary for the death test's child instead of
    // forking the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The death test's child runs this body again from its start; it finds the
    // parent's file through the environment it inherits.
    QTemporaryDir dir;
    // Only the parent sets the variable. The child finds it already set and keeps the parent's
    // path instead of its own temporary folder.
    if (!qEnvironmentVariableIsSet("PRAXA_TEST_PID_FILE")) {
        qputenv("PRAXA_TEST_PID_FILE", dir.filePath("pid").toUtf8());
    }
    const std::string pidFile = qgetenv("PRAXA_TEST_PID_FILE").toStdString();
    // In bash -c the argument after the script becomes $0, so $0 is the pid file. The number is
    // written to a .tmp file and renamed, so the poller never reads half a number. exec makes
    // sleep keep that same process number.
    EXPECT_EXIT(
        {
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                // This timer fires only while EjecutarYEsperar keeps the event loop running. _exit
                // ends the child at once, skipping destructors and atexit handlers.
                if (std::filesystem::exists(pidFile)) {
                    ::_exit(0);
                }
            });
            poll.start(20);
            // The program lets go of every inherited descriptor (the death test's
            // pipe among them), or the parent would wait for it to end.
            const std::string programa =
                "for fd in /proc/$$/fd/*; do n=${fd##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; "
                "done; echo $$ > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"; exec sleep 60 >/dev/null 2>&1";
            EjecutarYEsperar(nullptr, "/bin/bash", {"-c", programa, pidFile}, 1, "");
            ::_exit(1);
        },
        ::testing::ExitedWithCode(0), "");
    // echo leaves a trailing newline, at which stoi stops.
    const pid_t child = std::stoi(praxa::readFileBytes(pidFile));
    // Reads the third field of /proc/<pid>/stat, the process state. A missing file fails the read
    // and counts as gone.
    const auto gone = [child] {
        // Gone, or a zombie nobody has reaped yet.
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string pid, name, state;
        return !(stat >> pid >> name >> state) || state == "Z";
    };
    QElapsedTimer clock;
    clock.start();
    // Polls every 20 ms for at most 20 s, well under the 60 s the sleep would last on its own.
    while (!gone() && clock.elapsed() < 20000) {
        QThread::msleep(20);
    }
    // Whatever the outcome, the SIGKILL that follows ends the sleep, so no process is left running
    // for 60 s.
    EXPECT_TRUE(gone());
    ::kill(child, SIGKILL);
    qunsetenv("PRAXA_TEST_PID_FILE");
}

// Writes a zero byte, CR LF and high bytes and expects them back byte for byte. A missing file is
// expected to throw with its full path appended to the message.
TEST(LeerArchivo, ReadsBytesUnchangedOrRaisesWithThePath) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/f.bin";
    const std::string bytes("a\0\xE9\r\n\x80", 6);
    writeFile(path, bytes);
    EXPECT_EQ(LeerArchivo(path), bytes);
    const std::string missing = dir.path().toStdString() + "/missing";
    try {
        LeerArchivo(missing);
        FAIL() << "no exception";
    } catch (const praxa::PraxaError& e) {
        EXPECT_EQ(std::string(e.what()), "Error leyendo archivo: " + missing);
    }
}

// Expects the font folder to end with a slash and to hold the named font file somewhere below it.
TEST(DirectorioFuentes, HoldsTheFontsTheLayoutsAssume) {
    const std::string dir = DirectorioFuentes();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    bool liberation = false;
    std::error_code ec;
    // The error_code overloads end the walk on an unreadable entry instead of throwing out of the
    // test.
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
         it.increment(ec)) {
        liberation = liberation || it->path().filename() == "LiberationSans-Regular.ttf";
    }
    EXPECT_TRUE(liberation) << dir;
}
