#include "foundation/app/AppPaths.h"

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

} // namespace praxa
