#include "foundation/system/UUtilShell.h"

#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <unistd.h>

bool EjecutarYEsperar(QWidget* /*propietario*/, const std::string& programa,
                      const std::vector<std::string>& parametros, int /*mostrar*/,
                      const std::string& carpeta, int limiteSegundos, int* codigoSalida,
                      std::string* salidaError) {
    QProcess process;
    QStringList arguments;
    for (const auto& p : parametros) {
        arguments << QString::fromStdString(p);
    }
    if (!carpeta.empty()) {
        process.setWorkingDirectory(QString::fromStdString(carpeta));
    }
    // The child's output is not read; let it reach our own terminal instead of
    // filling a pipe that nobody drains. Its stderr, when the caller wants it, is
    // read as it comes (the last few kilobytes kept) and passed on.
    std::string errores;
    process.setProcessChannelMode(salidaError ? QProcess::ForwardedOutputChannel
                                              : QProcess::ForwardedChannels);
    const auto leerErrores = [&process, &errores] {
        const QByteArray b = process.readAllStandardError();
        std::fwrite(b.constData(), 1, static_cast<std::size_t>(b.size()), stderr);
        errores.append(b.constData(), static_cast<std::size_t>(b.size()));
        constexpr std::size_t kGuardados = 4096;
        if (errores.size() > kGuardados) {
            errores.erase(0, errores.size() - kGuardados);
        }
    };
    if (salidaError) {
        QObject::connect(&process, &QProcess::readyReadStandardError, leerErrores);
    }
    process.setStandardInputFile(QProcess::nullDevice());
    // A program we wait for ends with us: killed while it runs, we leave no checker
    // window or converter behind. (Asked in the child, before it runs the program;
    // a parent already gone by then ends it at once.)
    const pid_t padre = ::getpid();
    process.setChildProcessModifier([padre] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != padre) {
            ::_exit(127);
        }
    });

    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });
    QTimer limit;
    limit.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });

    process.start(QString::fromStdString(programa), arguments);
    if (!process.waitForStarted(-1) || failedToStart) {
        throw praxa::PraxaError("Error ejecutando comando.");
    }
    if (limiteSegundos > 0) {
        limit.start(limiteSegundos * 1000);
    }
    if (process.state() != QProcess::NotRunning) {
        loop.exec();
    }
    if (timedOut) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (codigoSalida != nullptr) {
        *codigoSalida =
            !timedOut && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    if (salidaError != nullptr) {
        leerErrores(); // what came after the last signal
        *salidaError = std::move(errores);
    }
    return !timedOut;
}

std::string LeerArchivo(const std::string& ruta) {
    try {
        return praxa::readFileBytes(std::filesystem::u8path(ruta));
    } catch (const std::exception&) {
        throw praxa::PraxaError("Error leyendo archivo: " + ruta);
    }
}

std::string DirectorioWindows() {
    return "/usr/share";
}

std::string DirectorioFuentes() {
    return DirectorioWindows() + "/fonts/";
}
