// A lock that other programs see: an flock on a lock file that is never
// replaced. The system drops the lock when its holder ends, however it ends, so
// a program that was killed blocks no one; the file it leaves behind is taken
// over by the next holder.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace praxa {

class FileLock {
public:
    enum class Estado {
        Tomado,  // this program holds it
        Ocupado, // another program holds it
        Sin      // the lock file cannot be made (a folder nobody may write to)
    };

    // Takes the lock of `file` (made, readable by this user only, when missing).
    // Within this program it is shared: a second take of the same file while the
    // first is alive gives the same lock. Null when not Tomado.
    static std::shared_ptr<FileLock> tomar(const std::filesystem::path& file, Estado* estado);
    // True when another program holds the lock of `file` now.
    static bool ocupadoPorOtro(const std::filesystem::path& file);
    // Runs `accion` holding the lock of `file` (made when missing) when no
    // program, this one included, holds it; the lock file goes afterwards, as
    // with any holder. False, having run nothing, when it is held or cannot be
    // made. Does not wait for a holder.
    static bool siLibre(const std::filesystem::path& file, const std::function<void()>& accion);

    // Removes the file, then lets the lock go.
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    FileLock(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    std::filesystem::path path_;
    int fd_;
};

// Removes the lock files in `folder` whose name ends in `suffix` that no program
// holds (those of killed programs); links and anything else are left alone.
void removeStaleLocks(const std::filesystem::path& folder, const std::string& suffix);

} // namespace praxa
