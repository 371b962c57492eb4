#include "output/print/ULectorPDF.h"

#include "foundation/app/UiServices.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Started without QProcess: a QProcess would kill the reader when the program
// ends, and a detached start tells nothing of how the reader ended.
pid_t iniciar(const QString& lector, const QString& pdf) {
    const QByteArray programa = lector.toLocal8Bit();
    const QByteArray argumento = pdf.toLocal8Bit();
    std::vector<char*> argv{const_cast<char*>(programa.constData()),
                            const_cast<char*>(argumento.constData()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, programa.constData(), nullptr, nullptr, argv.data(), environ) != 0) {
        return 0;
    }
    return pid;
}

// Reaps the reader when it ends (it is never left a zombie) and reports a failure
// within the first seconds.
void vigilar(pid_t pid, std::function<void()> siFalla) {
    auto* reloj = new QTimer(QCoreApplication::instance());
    auto desde = std::make_shared<QElapsedTimer>();
    desde->start();
    QObject::connect(reloj, &QTimer::timeout, reloj, [reloj, pid, desde, siFalla] {
        int estado = 0;
        const pid_t r = waitpid(pid, &estado, WNOHANG);
        if (r == 0) {
            // Still running: the reader shows the PDF; look less often from now on.
            if (desde->elapsed() > kSegundosAperturaPDF * 1000) {
                reloj->setInterval(1000);
            }
            return;
        }
        const bool bien = r == pid && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
        if (!bien && desde->elapsed() <= kSegundosAperturaPDF * 1000 && siFalla) {
            siFalla();
        }
        reloj->stop();
        reloj->deleteLater();
    });
    reloj->start(100);
}

} // namespace

void AbrirPDF(const QString& lector, const QString& pdf, std::function<void()> siFalla) {
    if (lector.isEmpty()) {
        if (siFalla) {
            siFalla();
        }
        return;
    }
    if (lector == QLatin1String("acrobat")) {
        if (!praxa::ui().openWithDesktop(pdf) && siFalla) {
            siFalla();
        }
        return;
    }
    const pid_t pid = iniciar(lector, pdf);
    if (pid == 0) {
        if (siFalla) {
            siFalla();
        }
        return;
    }
    vigilar(pid, std::move(siFalla));
}
