// A desktop of its own for a test whose fault lives in the real window system: an
// X server (Xvfb, on a display number it picks itself), a window manager (openbox)
// on it, and the test run once more in a child process on that display, on Qt's
// X11 platform. Keys are typed through the X server (xdotool), so they go where the
// window manager's focus is, as a keyboard's do; another program (an xterm) stands
// for what the user works in besides. A machine without these tools skips, naming
// what is missing.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace praxa::test {

// Set in the child that runs on the test's own desktop.
inline bool enEscritorioX() {
    return qEnvironmentVariableIsSet("PRAXA_ESCRITORIO_X");
}

class EscritorioX {
public:
    EscritorioX() {
        for (const char* programa : {"Xvfb", "openbox", "xdotool", "xprop", "xterm"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(programa)).isEmpty()) {
                falta_ = std::string(programa) + " is not installed (scripts/setup.sh installs it)";
                return;
            }
        }
        int tubo[2];
        if (::pipe(tubo) != 0) {
            falta_ = "no pipe for the X server's display number";
            return;
        }
        xvfb_ = ::fork();
        if (xvfb_ == 0) {
            ::close(tubo[0]);
            callar();
            const std::string fd = std::to_string(tubo[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1366x768x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(tubo[1]);
        std::string numero;
        char c = 0;
        while (::read(tubo[0], &c, 1) == 1 && c != '\n') {
            numero += c;
        }
        ::close(tubo[0]);
        if (xvfb_ <= 0 || numero.empty()) {
            falta_ = "Xvfb did not start";
            return;
        }
        display_ = QByteArray(":") + QByteArray::fromStdString(numero);
        wm_ = ::fork();
        if (wm_ == 0) {
            callar();
            ::setenv("DISPLAY", display_.constData(), 1);
            ::execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The window manager is up once it names its check window on the root.
        const bool arriba = QTest::qWaitFor(
            [this] {
                return ejecutar("xprop", {QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains("window id");
            },
            180000);
        if (!arriba) {
            falta_ = "openbox did not start on " + display_.toStdString();
        }
    }
    ~EscritorioX() {
        for (pid_t pid : {wm_, xvfb_}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                int estado = 0;
                ::waitpid(pid, &estado, 0);
            }
        }
    }
    EscritorioX(const EscritorioX&) = delete;
    EscritorioX& operator=(const EscritorioX&) = delete;

    // Empty when the desktop is up; else why not, for the test's skip.
    const std::string& falta() const { return falta_; }

    // A program run to its end on this desktop; its output.
    QByteArray ejecutar(const QString& programa, const QStringList& argumentos) const {
        QProcess p;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
        p.setProcessEnvironment(entorno);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(programa, argumentos);
        p.waitForFinished(60000);
        return p.readAll();
    }

    // The running test once more, alone, in a child on this desktop; false, with its
    // output, when it did not pass.
    ::testing::AssertionResult correrPrueba() const {
        const ::testing::TestInfo* prueba = ::testing::UnitTest::GetInstance()->current_test_info();
        QProcess p;
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display_));
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        entorno.insert(QStringLiteral("PRAXA_ESCRITORIO_X"), QStringLiteral("1"));
        p.setProcessEnvironment(entorno);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromLatin1(prueba->test_suite_name()),
                          QString::fromLatin1(prueba->name()))});
        // A busy machine is slow, never stuck: ten minutes at most.
        if (!p.waitForFinished(600000)) {
            p.kill();
            p.waitForFinished();
            return ::testing::AssertionFailure() << "the child did not end:\n"
                                                 << p.readAll().toStdString();
        }
        const QByteArray salida = p.readAll();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 ||
            !salida.contains("[  PASSED  ] 1 test")) {
            return ::testing::AssertionFailure() << salida.toStdString();
        }
        return ::testing::AssertionSuccess();
    }

private:
    // In a child: the server's and the window manager's chatter stays out of the
    // test's output.
    static void callar() {
        const int nulo = ::open("/dev/null", O_WRONLY);
        if (nulo >= 0) {
            ::dup2(nulo, 1);
            ::dup2(nulo, 2);
        }
    }

    std::string falta_;
    QByteArray display_;
    pid_t xvfb_ = -1;
    pid_t wm_ = -1;
};

// In the parent: starts a desktop, runs the test in it and reports; true when the
// caller must stop there (it was run on the desktop, or skipped).
#define PRAXA_EN_ESCRITORIO_X()                                                                    \
    if (!::praxa::test::enEscritorioX()) {                                                         \
        ::praxa::test::EscritorioX escritorio;                                                     \
        if (!escritorio.falta().empty()) {                                                         \
            GTEST_SKIP() << escritorio.falta();                                                    \
        }                                                                                          \
        EXPECT_TRUE(escritorio.correrPrueba());                                                    \
        return;                                                                                    \
    }

} // namespace praxa::test
