// A temporary program folder for one test: the named files of the built program
// folder copied in, the applications folder made, and AppPaths pointed at it
// until the object goes.
#pragma once

#include "foundation/app/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <initializer_list>

namespace praxa::test {

class ProgramFolder {
public:
    explicit ProgramFolder(std::initializer_list<const char*> files = {"praxa.ini",
                                                                       "libTervola.so"}) {
        for (const char* file : files) {
            ok_ = QFile::copy(QStringLiteral(PRAXA_PROGRAM_DIR "/") + QString::fromUtf8(file),
                              dir_.filePath(QString::fromUtf8(file))) &&
                  ok_;
        }
        ok_ = QDir(dir_.path()).mkdir(QString::fromUtf8(AppPaths::kApplications)) && ok_;
        AppPaths::setProgramDir(dir_.path().toStdString());
    }
    ~ProgramFolder() { AppPaths::setProgramDir({}); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    // False when a file could not be copied or the folder not made.
    bool ok() const { return ok_ && dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    bool ok_ = true;
};

} // namespace praxa::test
