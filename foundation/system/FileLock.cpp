#include "foundation/system/FileLock.h"

#include "foundation/system/FolderHandle.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace praxa {

namespace {

// The locks this program holds, so that its windows share one and never see
// each other as another program.
std::mutex gMutex;
std::map<std::string, std::weak_ptr<FileLock>>& held() {
    static std::map<std::string, std::weak_ptr<FileLock>> locks;
    return locks;
}

std::string key(const fs::path& file) {
    return file.lexically_normal().string();
}

bool sameFile(int fd, const fs::path& file) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(file.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Opens and locks the file without waiting. A holder removes the file before it
// lets go, so a lock taken on a file the path no longer names is worthless:
// then again, on the file there now. `retryBusy`: a lock held is tried again
// for a moment.
int lockFile(const fs::path& file, bool create, FileLock::Estado& estado, bool retryBusy) {
    // Someone who only looks (ocupadoPorOtro) holds the lock for an instant.
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Made here only when missing, so that a lock this disk cannot keep
        // leaves no file behind.
        bool made = false;
        int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0 && errno == ENOENT && create) {
            fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_CREAT | O_EXCL, 0600);
            made = fd >= 0;
            if (fd < 0 && errno == EEXIST) {
                continue;
            }
        }
        if (fd < 0) {
            estado = FileLock::Estado::Sin;
            return -1;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (made && err != EWOULDBLOCK && sameFile(fd, file)) {
                ::unlink(file.c_str());
            }
            ::close(fd);
            if (err != EWOULDBLOCK) {
                estado = FileLock::Estado::Sin;
                return -1;
            }
            estado = FileLock::Estado::Ocupado;
            if (!retryBusy) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (sameFile(fd, file)) {
            estado = FileLock::Estado::Tomado;
            return fd;
        }
        ::close(fd);
        estado = FileLock::Estado::Sin;
        if (!create) {
            return -1;
        }
    }
    return -1;
}

} // namespace

std::shared_ptr<FileLock> FileLock::tomar(const fs::path& file, Estado* estado) {
    const std::lock_guard<std::mutex> guard(gMutex);
    Estado e = Estado::Sin;
    std::weak_ptr<FileLock>& slot = held()[key(file)];
    std::shared_ptr<FileLock> lock = slot.lock();
    if (!lock) {
        const int fd = lockFile(file, true, e, true);
        if (fd >= 0) {
            // Readable by this user only, whoever made it.
            ::fchmod(fd, 0600);
            lock.reset(new FileLock(file, fd));
            slot = lock;
        }
    }
    if (lock) {
        e = Estado::Tomado;
    } else {
        held().erase(key(file));
    }
    if (estado) {
        *estado = e;
    }
    return lock;
}

bool FileLock::ocupadoPorOtro(const fs::path& file) {
    const std::lock_guard<std::mutex> guard(gMutex);
    if (const auto it = held().find(key(file)); it != held().end() && !it->second.expired()) {
        return false;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

bool FileLock::siLibre(const fs::path& file, const std::function<void()>& accion) {
    // Held throughout, so that no window of this program takes it meanwhile.
    const std::lock_guard<std::mutex> guard(gMutex);
    if (const auto it = held().find(key(file)); it != held().end() && !it->second.expired()) {
        return false;
    }
    Estado estado = Estado::Sin;
    const int fd = lockFile(file, true, estado, false);
    if (fd < 0) {
        return false;
    }
    struct Soltar {
        const fs::path& file;
        int fd;
        ~Soltar() {
            if (sameFile(fd, file)) {
                ::unlink(file.c_str());
            }
            ::close(fd);
        }
    } soltar{file, fd};
    accion();
    return true;
}

FileLock::~FileLock() {
    {
        const std::lock_guard<std::mutex> guard(gMutex);
        if (const auto it = held().find(key(path_)); it != held().end() && it->second.expired()) {
            held().erase(it);
        }
    }
    // Removed while still held, so that no one takes a lock on a file about to go.
    if (sameFile(fd_, path_)) {
        ::unlink(path_.c_str());
    }
    ::close(fd_);
}

void removeStaleLocks(const fs::path& folder, const std::string& suffix) {
    // Through the folder's handle: each lock file opened as it was found, never
    // through a link, and removed only while it is that file and no one holds it.
    FolderHandle dir;
    try {
        dir = FolderHandle::open(folder);
    } catch (const std::exception&) {
        return;
    }
    std::vector<std::string> names;
    try {
        names = dir.names();
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& name : names) {
        if (name.size() <= suffix.size() + 1 || name.front() != '.' ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
            continue;
        }
        const Descriptor fd(
            ::openat(dir.fd(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat abierto {};
        struct stat named {};
        if (fd.valid() && ::fstat(fd.get(), &abierto) == 0 && S_ISREG(abierto.st_mode) &&
            ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir.fd(), name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            abierto.st_dev == named.st_dev && abierto.st_ino == named.st_ino) {
            ::unlinkat(dir.fd(), name.c_str(), 0);
        }
    }
}

} // namespace praxa
