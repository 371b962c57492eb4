#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"

#include "foundation/text/Errors.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace praxa {

namespace {

std::atomic<int> gFailWrites{0};
std::atomic<int> gFailWritesAfter{0};
std::atomic<int> gFailWritesError{EIO};
std::function<void()> gBeforeRename;

void beforeRename() {
    if (gBeforeRename) {
        gBeforeRename();
    }
}

// mkstemp fills the last six characters of its template.
constexpr std::size_t kTemporarySuffix = 6;
// A write's temporary has a short name of its own, so that any name the folder
// allows can be written; its writer holds an flock on it until it is renamed.
constexpr std::string_view kTemporaryPrefix = ".praxa-";

std::string describe(const std::filesystem::path& path, const char* what, int err) {
    return std::string(what) + " \"" + path.string() + "\": " + std::strerror(err);
}

bool endsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

bool randomPart(std::string_view text) {
    return text.size() == kTemporarySuffix && std::all_of(text.begin(), text.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c));
           });
}

// The target's name inside the name an older version gave its temporaries
// ("." + target + ".XXXXXX"), or empty when the name has not that form.
std::string_view temporaryTarget(std::string_view name) {
    if (name.size() < kTemporarySuffix + 3 || name.front() != '.' ||
        name[name.size() - kTemporarySuffix - 1] != '.' ||
        !randomPart(name.substr(name.size() - kTemporarySuffix))) {
        return {};
    }
    return name.substr(1, name.size() - kTemporarySuffix - 2);
}

bool isTemporaryName(std::string_view name) {
    return name.size() == kTemporaryPrefix.size() + kTemporarySuffix &&
           name.substr(0, kTemporaryPrefix.size()) == kTemporaryPrefix &&
           randomPart(name.substr(kTemporaryPrefix.size()));
}

// A plain file of this user's: nothing else in a folder is ever taken for a
// temporary of ours.
bool ownPlainFile(const std::filesystem::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

// Removes a temporary of today's shape when no write holds it: its writer keeps
// it locked from its making until it is renamed, so a free one is what a killed
// write left.
void removeIfNoWriteHolds(const std::filesystem::path& temporary) {
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat held {};
    struct stat there {};
    // Still the file that was locked: a write may have renamed it away meanwhile.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
        ::lstat(temporary.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
        held.st_ino == there.st_ino) {
        ::unlink(temporary.c_str());
    }
    ::close(fd);
}

// Whether others than its owner may write into `folder`: there another account
// can plant a link. A folder that cannot be looked at counts as such.
bool othersMayWrite(const std::filesystem::path& folder) {
    struct stat st {};
    return ::stat(folder.empty() ? "." : folder.c_str(), &st) != 0 ||
           (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The file a path names once its links are followed (a link that names nothing
// gives the place it names), so that a write replaces that file and the links
// to it stay links. As the kernel does in sticky folders, but in every folder
// that others can write, a link of another account is never followed: it could
// lead the write into any file of the user's. Errors name `shownAs`.
std::filesystem::path linkTarget(std::filesystem::path path, const std::filesystem::path& shownAs) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            break;
        }
        if (st.st_uid != ::geteuid() && othersMayWrite(path.parent_path())) {
            const std::string which =
                path == shownAs ? std::string() : " (\"" + path.string() + "\")";
            throw PraxaError("No es pot desar el fitxer \"" + shownAs.string() +
                             "\": l'enlla\u00e7" + which +
                             " \u00e9s d'un altre usuari i \u00e9s en una carpeta on altres "
                             "usuaris poden escriure; no se segueix.");
        }
        std::error_code ec;
        const std::filesystem::path next = std::filesystem::read_symlink(path, ec);
        if (ec) {
            break;
        }
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Pieces gathered up to this size go to the disk in one write.
constexpr std::size_t kWriteBuffer = 64 * 1024;

// A new temporary in `dir`, locked by its writer: the lock goes with the last of
// its descriptors, the returned one and `lock` (made here), both closed on exec
// so that no program started meanwhile holds it.
int makeTemporary(const std::filesystem::path& dir, std::string& name, int& lock) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = (dir / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) {
            return fd;
        }
        // Best effort: a disk without locks still takes the file.
        ::flock(fd, LOCK_EX);
        // The sweep at start may have taken it before it was locked: another one.
        struct stat made {};
        struct stat there {};
        if (::fstat(fd, &made) == 0 && ::lstat(name.c_str(), &there) == 0 &&
            made.st_dev == there.st_dev && made.st_ino == there.st_ino) {
            lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (lock < 0) {
                const int err = errno;
                ::close(fd);
                ::unlink(name.c_str());
                errno = err;
                return -1;
            }
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// The temporary of a write, locked until this goes.
struct Temporary {
    std::string name;
    int lock = -1;
    // Without `placed`, the temporary is removed too.
    void release(bool placed) {
        if (!placed && !name.empty()) {
            ::unlink(name.c_str());
        }
        if (lock >= 0) {
            ::close(lock);
            lock = -1;
        }
    }
};

// Writes the bytes `produce` makes into a new temporary file in `path`'s folder
// (mode `mode`, or the mode of the file there unless `forceMode`); on any failure
// the temporary goes and the error names `shownAs`.
Temporary writeTemporary(const std::filesystem::path& path, const std::filesystem::path& shownAs,
                         const std::function<void(const WritePiece&)>& produce, unsigned mode,
                         bool forceMode, bool durable) {
    const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    Temporary tmp;
    int fd = makeTemporary(dir, tmp.name, tmp.lock);
    if (fd < 0) {
        throw PraxaError(describe(shownAs, "No es pot desar el fitxer", errno));
    }
    struct stat st {};
    const mode_t wanted =
        !forceMode && ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode;
    // Best effort: a filesystem that keeps no modes (FAT) refuses, and the copy goes on.
    fchmod(fd, wanted);
    const auto failed = [&shownAs](int err) {
        return PraxaError(describe(shownAs, "No es pot desar el fitxer", err));
    };
    try {
        std::string buffer;
        buffer.reserve(kWriteBuffer);
        const auto flush = [&] {
            if (!writeAllTo(fd, buffer)) {
                throw failed(errno);
            }
            buffer.clear();
        };
        produce([&](std::string_view piece) {
            if (buffer.size() + piece.size() > kWriteBuffer) {
                flush();
            }
            if (piece.size() >= kWriteBuffer) {
                if (!writeAllTo(fd, piece)) {
                    throw failed(errno);
                }
            } else {
                buffer.append(piece);
            }
        });
        flush();
        if (durable && ::fsync(fd) != 0) {
            throw failed(errno);
        }
        if (gFailWritesAfter.load() > 0) {
            --gFailWritesAfter;
        } else if (gFailWrites.load() > 0) {
            --gFailWrites;
            throw failed(gFailWritesError.load());
        }
    } catch (...) {
        ::close(fd);
        tmp.release(false);
        throw;
    }
    if (::close(fd) != 0) {
        const int err = errno;
        tmp.release(false);
        throw failed(err);
    }
    return tmp;
}

// Makes a rename in `dir` durable.
void syncFolder(const std::filesystem::path& dir) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

void writeAtomicWith(const std::filesystem::path& given,
                     const std::function<void(const WritePiece&)>& produce, unsigned mode,
                     bool forceMode, bool durable = true) {
    const std::filesystem::path path = linkTarget(given, given);
    const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    Temporary tmp = writeTemporary(path, path, produce, mode, forceMode, durable);
    beforeRename();
    if (::rename(tmp.name.c_str(), path.c_str()) != 0) {
        const int err = errno;
        tmp.release(false);
        throw PraxaError(describe(path, "No es pot desar el fitxer", err));
    }
    tmp.release(true);
    if (durable) {
        syncFolder(dir);
    }
}

void writeAtomic(const std::filesystem::path& given, std::string_view bytes, unsigned mode,
                 bool forceMode, bool durable = true) {
    writeAtomicWith(
        given, [bytes](const WritePiece& write) { write(bytes); }, mode, forceMode, durable);
}

} // namespace

void failNextWritesForTesting(int count, int error, int after) {
    gFailWritesError = error;
    gFailWritesAfter = after;
    gFailWrites = count;
}

void beforeRenameForTesting(std::function<void()> hook) {
    gBeforeRename = std::move(hook);
}

PendingFile::PendingFile(const std::filesystem::path& target,
                         const std::function<void(const WritePiece&)>& produce, unsigned mode,
                         const std::filesystem::path& shownAs)
    : target_(linkTarget(target, shownAs.empty() ? target : shownAs)),
      shownAs_(shownAs.empty() ? target_ : shownAs) {
    Temporary tmp = writeTemporary(target_, shownAs_, produce, mode, true, true);
    temporary_ = tmp.name;
    lock_ = tmp.lock;
}

PendingFile::~PendingFile() {
    Temporary{temporary_.string(), lock_}.release(placed_);
}

void PendingFile::commit() {
    beforeRename();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw PraxaError(describe(shownAs_, "No es pot desar el fitxer", errno));
    }
    placed_ = true;
    Temporary{{}, lock_}.release(true);
    lock_ = -1;
    syncFolder(target_.parent_path().empty() ? "." : target_.parent_path());
}

std::string readFileBytes(const std::filesystem::path& path) {
    const char* const what = "No es pot llegir el fitxer";
    // Without waiting: a pipe in place of a file opens at once and is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw PraxaError(describe(path, what, errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw PraxaError(describe(path, what, err));
    }
    // A device or a pipe may never end; a folder fails at its first read below.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        ::close(fd);
        throw PraxaError(std::string(what) + " \"" + path.string() +
                         "\": no \u00e9s un fitxer corrent.");
    }
    std::string out;
    // Room for the whole file at once: a large one (an attached report) is not
    // copied over and over as it grows.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // A folder (EISDIR) or a failing disk: never a short or empty success.
            const int err = errno;
            ::close(fd);
            throw PraxaError(describe(path, what, err));
        }
    }
    ::close(fd);
    return out;
}

std::string linkRefusal(const std::filesystem::path& path) {
    try {
        linkTarget(path, path);
    } catch (const PraxaError& e) {
        return e.what();
    }
    return {};
}

void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
    writeAtomic(path, bytes, mode, false);
}

void writeFileAtomicInPieces(const std::filesystem::path& path,
                             const std::function<void(const WritePiece&)>& produce, unsigned mode) {
    writeAtomicWith(path, produce, mode, false);
}

void writePrivateFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    writeAtomic(path, bytes, 0600, true);
}
void writePrivateFileAtomicInPieces(const std::filesystem::path& path,
                                    const std::function<void(const WritePiece&)>& produce) {
    writeAtomicWith(path, produce, 0600, true);
}

void writeScratchFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    writeAtomic(path, bytes, 0600, true, false);
}

std::optional<FileStamp> fileStamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    const auto ns = [](const timespec& t) {
        return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
    };
    return FileStamp{static_cast<unsigned long long>(st.st_dev),
                     static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
                     ns(st.st_mtim), ns(st.st_ctim)};
}

void makeTreePrivate(const std::filesystem::path& folder) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        return;
    }
    if ((st.st_mode & 07777) != 0700) {
        ::chmod(folder.c_str(), 0700);
    }
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::filesystem::path entry = it->path();
        struct stat e {};
        if (::lstat(entry.c_str(), &e) != 0 || e.st_uid != ::geteuid()) {
            continue;
        }
        if (S_ISDIR(e.st_mode)) {
            makeTreePrivate(entry);
        } else if (S_ISREG(e.st_mode) && (e.st_mode & 07777) != 0600) {
            ::chmod(entry.c_str(), 0600);
        }
    }
}

bool writeAllTo(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void removeWriteTemporaries(const std::filesystem::path& folder, const std::string& suffix,
                            const RemoveTemporary& remove) {
    std::error_code ec;
    std::vector<std::filesystem::path> found;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        found.push_back(it->path());
    }
    for (const std::filesystem::path& entry : found) {
        const std::string name = entry.filename().string();
        if (!ownPlainFile(entry)) {
            continue;
        }
        if (isTemporaryName(name)) {
            removeIfNoWriteHolds(entry);
            continue;
        }
        const std::string_view target = temporaryTarget(name);
        if (target.size() > suffix.size() && endsWithNoCase(target, suffix)) {
            remove(entry, std::string(target));
        }
    }
}

} // namespace praxa
