// praxa-agency of the program folder started on a free port of 127.0.0.1 with the
// given options, and stopped when the object goes.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string>

namespace praxa::test {

class Agency {
public:
    explicit Agency(const QString& dataDir, QStringList options = {}) {
        options << "--port"
                << "0"
                << "--data" << dataDir;
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(PRAXA_PROGRAM_DIR "/praxa-agency"), options);
        // A loaded machine may take a while to start it: a minute at most.
        while (port_.empty() && process_.waitForReadyRead(60000)) {
            while (port_.empty() && process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line.contains(QStringLiteral("listening on"))) {
                    port_ = line.section(':', -1).toStdString();
                }
            }
        }
    }
    ~Agency() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    Agency(const Agency&) = delete;
    Agency& operator=(const Agency&) = delete;

    // Empty when the stand-in did not start.
    const std::string& port() const { return port_; }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
    std::string port_;
};

} // namespace praxa::test
