#include "foundation/system/WorkFolder.h"

#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace praxa {

namespace {

constexpr const char* kLockSuffix = ".lock";

// A lock that a live run holds cannot be taken; one of a run that ended can.
int tryLock(const fs::path& lock) {
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

WorkFolder::WorkFolder(const fs::path& parent, const std::string& prefix) {
    try {
        makePrivateFolder(parent);
    } catch (const PraxaError&) {
        // Said below, as the folder that could not be made.
    }
    // The lock comes first, so that a start-up clean-up never takes a folder
    // that is being made.
    for (int attempt = 0; attempt < 10 && lock_ < 0; ++attempt) {
        std::string pattern = (parent / (prefix + "XXXXXX" + kLockSuffix)).string();
        const int fd =
            ::mkstemps(pattern.data(), static_cast<int>(std::string(kLockSuffix).size()));
        if (fd < 0) {
            break;
        }
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        const fs::path lock = pattern;
        fs::path folder = lock;
        folder.replace_extension();
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::mkdir(folder.c_str(), 0700) == 0) {
            lock_ = fd;
            path_ = folder;
        } else {
            ::unlink(lock.c_str());
            ::close(fd);
        }
    }
    if (lock_ < 0) {
        throw PraxaError("No s'ha pogut crear la carpeta de treball a " + parent.string() + ".");
    }
}

WorkFolder::~WorkFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::path lock = path_;
    lock += kLockSuffix;
    ::unlink(lock.c_str());
    ::close(lock_);
}

void writePrivateFile(const fs::path& file, std::string_view bytes) {
    // Never through a link, never waiting on a pipe, only ever into a plain file.
    const int fd = ::open(file.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    struct stat st {};
    bool ok = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0600) == 0 &&
              writeAllTo(fd, bytes);
    if (fd >= 0 && ::close(fd) != 0) {
        ok = false;
    }
    if (!ok) {
        throw PraxaError("No es pot escriure el fitxer " + file.string() + ".");
    }
}

namespace {

void removeStale(const fs::path& parent, const std::string& prefix, bool othersToo) {
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path entry = it->path();
        const std::string name = entry.filename().string();
        const bool ours = startsWith(name, prefix);
        if (ours && endsWith(name, kLockSuffix)) {
            const int fd = tryLock(entry);
            if (fd >= 0) {
                fs::path folder = entry;
                folder.replace_extension();
                std::error_code ignored;
                fs::remove_all(folder, ignored);
                ::unlink(entry.c_str());
                ::close(fd);
            }
            continue;
        }
        if (!ours && !othersToo) {
            continue;
        }
        fs::path lock = entry;
        lock += kLockSuffix;
        std::error_code ignored;
        // A folder with a lock file is the lock's business (above); the rest
        // (folders whose lock is gone, loose page files) belongs to no run.
        if (!fs::exists(fs::symlink_status(lock, ignored))) {
            fs::remove_all(entry, ignored);
        }
    }
}

} // namespace

void removeStaleWorkFolders(const fs::path& parent) {
    removeStale(parent, kWorkFolderPrefix, true);
}

void removeStaleWorkFolders(const fs::path& parent, const std::string& prefix) {
    removeStale(parent, prefix, false);
}

} // namespace praxa
