// A throw-away program folder for the checker's tests: the shipped settings,
// a registry.ini of the test's choosing and the log folder.
#pragma once

#include "foundation/app/AppPaths.h"
#include "foundation/system/IniFile.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace praxa::test {

inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class CheckerFolder {
public:
    // `extraSettings` is appended to praxa.ini (e.g. a [checker] section).
    explicit CheckerFolder(const std::string& registry = {},
                           const std::string& extraSettings = {}) {
        const std::filesystem::path program(PRAXA_PROGRAM_DIR);
        std::ifstream in(program / "praxa.ini", std::ios::binary);
        std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writeText(dir() / "praxa.ini", ini + "\n" + extraSettings + "\n");
        writeText(dir() / "registry.ini", registry);
        AppPaths::setProgramDir(dir());
        Settings::reload();
    }
    ~CheckerFolder() {
        AppPaths::setProgramDir({});
        Settings::reload();
    }
    CheckerFolder(const CheckerFolder&) = delete;
    CheckerFolder& operator=(const CheckerFolder&) = delete;

    std::filesystem::path dir() const { return tmp_.path().toStdString(); }
    void setRegistry(const std::string& registry) { writeText(dir() / "registry.ini", registry); }

private:
    QTemporaryDir tmp_;
};

} // namespace praxa::test
