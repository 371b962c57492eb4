// A throw-away program folder for the checker's tests: the shipped settings,
// a registry.ini of the test's choosing and the log folder.
#pragma once

#include "foundation/app/AppPaths.h"
#include "foundation/system/IniFile.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace praxa::test {

// Binary and truncating: the text is written byte for byte, with no newline conversion.
inline void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Points the global AppPaths program dir at its temporary folder and reloads Settings. The
// destructor clears the dir and reloads again, so tests should hold one folder at a time.
class CheckerFolder {
public:
    // `extraSettings` is appended to praxa.ini (e.g. a [checker] section).
    explicit CheckerFolder(const std::string& registry = {},
                           const std::string& extraSettings = {}) {
        const std::filesystem::path program(PRAXA_PROGRAM_DIR);
        std::ifstream in(program / "praxa.ini", std::ios::binary);
        // The shipped praxa.ini is read whole. The added newline keeps the extra settings off its
        // last line.
        std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        writeText(dir() / "praxa.ini", ini + "\n" + extraSettings + "\n");
        writeText(dir() / "registry.ini", registry);
        // Both files are written before the switch, so the reload finds them.
        AppPaths::setProgramDir(dir());
        Settings::reload();
    }
    ~CheckerFolder() {
        AppPaths::setProgramDir({});
        Settings::reload();
    }
    // A copy's destructor would also reset the global program dir.
    CheckerFolder(const CheckerFolder&) = delete;
    CheckerFolder& operator=(const CheckerFolder&) = delete;

    std::filesystem::path dir() const { return tmp_.path().toStdString(); }
    void setRegistry(const std::string& registry) { writeText(dir() / "registry.ini", registry); }

private:
    QTemporaryDir tmp_;
};

// A desktop of the test's own (the XDG folders and no desktop session), which
// opens PDF files with nothing until told to.
class TestDesktop {
public:
    // Each set() saves the earlier value first. The data and config dirs point at a folder never
    // created, so no system-wide MIME defaults or desktop files are found.
    TestDesktop() {
        const std::filesystem::path root = tmp_.path().toStdString();
        set("XDG_DATA_HOME", root / "data");
        set("XDG_CONFIG_HOME", root / "config");
        set("XDG_DATA_DIRS", root / "none");
        set("XDG_CONFIG_DIRS", root / "none");
        // The desktop-session variables are saved and then unset, so no session is detected.
        for (const char* v : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                              "GNOME_DESKTOP_SESSION_ID"}) {
            save(v);
            qunsetenv(v);
        }
        // Created up front so that setPdfApplication can write into them.
        std::filesystem::create_directories(root / "data" / "applications");
        std::filesystem::create_directories(root / "config");
    }
    ~TestDesktop() {
        // Each saved variable is restored, and one that was unset before is unset again.
        for (const auto& [name, value] : saved_) {
            value ? qputenv(name.c_str(), *value) : qunsetenv(name.c_str());
        }
    }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    // The default application for PDF files, and (when `installed`) its desktop file.
    void setPdfApplication(bool installed) {
        const std::filesystem::path root = tmp_.path().toStdString();
        // Without installed, the default names visor.desktop, but no such file exists.
        writeText(root / "config" / "mimeapps.list",
                  "[Default Applications]\napplication/pdf=visor.desktop\n");
        if (installed) {
            // Exec runs `true` on the file, which exits at once with success.
            writeText(root / "data" / "applications" / "visor.desktop",
                      "[Desktop Entry]\nType=Application\nName=Visor\nExec=true %f\n"
                      "MimeType=application/pdf;\n");
        }
    }

private:
    // Records whether the variable was set at all, so an unset variable is told apart from one set
    // to empty.
    void save(const char* name) {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                      ? std::optional<QByteArray>(qgetenv(name))
                                      : std::nullopt);
    }
    void set(const char* name, const std::filesystem::path& value) {
        save(name);
        qputenv(name, QByteArray::fromStdString(value.string()));
    }
    QTemporaryDir tmp_;
    std::vector<std::pair<std::string, std::optional<QByteArray>>> saved_;
};

} // namespace praxa::test
