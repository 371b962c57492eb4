/*
 * Builds a check document from the program's configuration, writes it into a private temporary
 * folder and runs an external checking program on it, through the caller's runner when one is
 * given, else through runAndWait. The caller is disabled while the program runs, and any failure
 * is shown in one error box.
 */
#include "ConfigurationCheck.h"

#include "AppPaths.h"
#include "Errors.h"
#include "FileIO.h"
#include "UiServices.h"
#include "Uxmlini.h"
#include "checkxml.h"

#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

namespace praxa {

void runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& workingFolder, int limitSeconds) {
    QStringList args;
    for (const auto& a : arguments) {
        args << QString::fromStdString(a);
    }
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments(args);
    process.setWorkingDirectory(QString::fromStdString(workingFolder));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    process.start();
    // A program that has not started within 30 seconds raises, and the time limit is counted only
    // from the start.
    if (!process.waitForStarted(30000)) {
        throw PraxaError("Error ejecutando comando.");
    }
    limit.start(limitSeconds * 1000);
    // The loop also quits on errorOccurred, which can come while the process still runs, so each
    // wake-up checks both the state and the timer before waiting again.
    while (process.state() != QProcess::NotRunning && limit.isActive()) {
        loop.exec();
    }
    // Past the limit, for example 60 seconds as a 60000 ms single-shot timer, the process is
    // killed and waited on for up to five seconds.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

void runConfigurationCheck(const std::function<void(bool)>& setCallerEnabled, QWidget* parent,
                           const ProgramRunner& runner) {
    std::string failure;
    bool failed = false;
    try {
        pugi::xml_document conf;
        const Uxmlini::TXMLIniType ini = Uxmlini::readConfiguration(conf);
        pugi::xml_document check;
        checkxml::buildCheckDocument(check, ini);

        // The document may carry the proxy password: it lives in a folder only we
        // can enter, readable only by us, and goes away with the folder.
        QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/praxa-check-XXXXXX"));
        if (!folder.isValid()) {
            throw PraxaError("No es pot crear la carpeta temporal: " +
                             folder.errorString().toStdString());
        }
        const std::filesystem::path file =
            std::filesystem::path(folder.path().toStdString()) / "check.xml";
        writeFileAtomic(file, saveXml(check), 0600);

        // The caller is re-enabled at the end in every case, including a failure before this step
        // or a runner that throws.
        setCallerEnabled(false);
        const std::string program = AppPaths::file("Provalix").string();
        const std::string workingFolder = AppPaths::programDir().string();
        if (runner) {
            runner(program, {file.string()}, workingFolder);
        } else {
            runAndWait(program, {file.string()}, workingFolder);
        }
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    }
    if (failed) {
        ui().error(QStringLiteral("Error"),
                   QStringLiteral("Error:") + QString::fromStdString(failure), parent);
    }
    setCallerEnabled(true);
}

} // namespace praxa
