#include "foundation/app/AppPaths.h"

#include "foundation/system/FileIO.h"

#include <mutex>
#include <system_error>

namespace praxa {

namespace {

std::mutex gMutex;
std::filesystem::path gOverride;

std::filesystem::path executableDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return std::filesystem::current_path();
    }
    return exe.parent_path();
}

} // namespace

std::filesystem::path AppPaths::programDir() {
    std::lock_guard lock(gMutex);
    if (!gOverride.empty()) {
        return gOverride;
    }
    static const std::filesystem::path dir = executableDir();
    return dir;
}

void AppPaths::setProgramDir(const std::filesystem::path& dir) {
    std::lock_guard lock(gMutex);
    gOverride = dir.empty() ? dir : std::filesystem::absolute(dir);
}

std::filesystem::path AppPaths::file(const std::string& relative) {
    return programDir() / std::filesystem::u8path(relative);
}

void AppPaths::removeKilledWrites() {
    // The connection settings (with the proxy password) and the printed error
    // list's page are written in the program folder itself.
    for (const std::filesystem::path& folder : {programDir(), file(kPdf), file(kLog)}) {
        removeKilledWriteTemporaries(folder);
    }
}

} // namespace praxa
