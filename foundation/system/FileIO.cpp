#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"

#include "foundation/text/Errors.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace praxa {

namespace {

namespace fs = std::filesystem;

std::atomic<int> gFailWrites{0};
std::atomic<int> gFailWritesAfter{0};
std::atomic<int> gFailWritesError{EIO};
std::function<void()> gBeforeRename;

// The random part of a temporary's name.
constexpr std::size_t kTemporarySuffix = 6;
// A write's temporary has a short name of its own, so that any name the folder
// allows can be written; its writer holds an flock on it until it is renamed.
constexpr std::string_view kTemporaryPrefix = ".praxa-";

const char* const kCannotWrite = "No es pot desar el fitxer";
const char* const kCannotRead = "No es pot llegir el fitxer";

std::string describe(const fs::path& path, const char* what, int err) {
    return std::string(what) + " \"" + path.string() + "\": " + std::strerror(err);
}

// A descriptor closed with its owner.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset(std::exchange(o.fd_, -1));
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

std::string randomName() {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kTemporarySuffix] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // Never short of entropy after boot; a clash only costs another try.
        static std::atomic<unsigned> counter{0};
        const unsigned seed = counter++ ^ static_cast<unsigned>(::getpid()) ^
                              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&bytes));
        for (std::size_t i = 0; i < sizeof bytes; ++i) {
            bytes[i] = static_cast<unsigned char>(seed >> (i * 5));
        }
    }
    std::string name(kTemporaryPrefix);
    for (const unsigned char b : bytes) {
        name += kLetters[b % kLetters.size()];
    }
    return name;
}

// The names in the folder open as `dir`, read through a descriptor of their own.
std::vector<std::string> namesIn(int dir) {
    std::vector<std::string> names;
    const int own = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (own < 0) {
        return names;
    }
    DIR* listing = ::fdopendir(own);
    if (!listing) {
        ::close(own);
        return names;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(listing);
    return names;
}

// Removes a temporary of today's shape in the folder open as `dir` when it is a
// plain file of this user's that no write holds: its writer keeps it locked from
// its making until it is renamed, so a free one is what a killed write left.
void removeIfNoWriteHolds(int dir, const std::string& name) {
    struct stat there {};
    if (::fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(there.st_mode) ||
        there.st_uid != ::geteuid()) {
        return;
    }
    const Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat held {};
    // Still the file that was locked: a write may have renamed it away meanwhile.
    if (fd.ok() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(fd.get(), &held) == 0 &&
        ::fstatat(dir, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, there)) {
        ::unlinkat(dir, name.c_str(), 0);
    }
}

void sweepTemporaries(int dir) {
    for (const std::string& name : namesIn(dir)) {
        if (isTemporaryName(name)) {
            removeIfNoWriteHolds(dir, name);
        }
    }
}

// Whether others than its owner may write into the folder open as `dir`: there
// another account can plant a link. A folder that cannot be looked at counts as
// such.
bool othersMayWrite(int dir) {
    struct stat st {};
    return ::fstat(dir, &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// The refusal of a link of another account, kept apart from other failures.
class LinkRefused : public PraxaError {
public:
    using PraxaError::PraxaError;
};

[[noreturn]] void refuseLink(const fs::path& link, const fs::path& shownAs, const char* why) {
    const std::string which = link == shownAs ? std::string() : " (\"" + link.string() + "\")";
    throw LinkRefused(std::string(kCannotWrite) + " \"" + shownAs.string() + "\": l'enlla\u00e7" +
                      which + why);
}

// The text of the link `name` in the folder open as `dir`, or nullopt when
// `name` is no link. As the kernel does in sticky folders, but in every folder
// that others can write, a link of another account is never followed: it could
// lead the write into any file of the user's. A link cannot change, so one read
// whose entry is still the same link is the one that was judged. `shown` is the
// link's path, for the refusal.
std::optional<std::string> followableLink(int dir, const std::string& name, const fs::path& shown,
                                          const fs::path& shownAs) {
    struct stat st {};
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
        return std::nullopt;
    }
    if (st.st_uid != ::geteuid() && othersMayWrite(dir)) {
        refuseLink(shown, shownAs,
                   " \u00e9s d'un altre usuari i \u00e9s en una carpeta on altres usuaris poden "
                   "escriure; no se segueix.");
    }
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlinkat(dir, name.c_str(), text.data(), text.size());
    struct stat again {};
    if (n <= 0 || static_cast<std::size_t>(n) >= text.size() ||
        ::fstatat(dir, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(st, again)) {
        refuseLink(shown, shownAs, " ha canviat mentre es llegia; no se segueix.");
    }
    text.resize(static_cast<std::size_t>(n));
    return text;
}

constexpr int kMaxLinks = 40;

// `folder` opened once for what a write does in it: never through a link at its
// last part that followableLink would not follow (a link there is followed by
// hand, as a file's is, and what is opened is what was judged). Failures name
// `shownAs` after `what`.
Fd openFolder(fs::path folder, const fs::path& shownAs, fs::path& opened,
              const char* what = kCannotWrite) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        if (folder.empty()) {
            folder = ".";
        }
        Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.ok()) {
            opened = folder;
            return dir;
        }
        const int err = errno;
        if (err != ELOOP && err != ENOTDIR) {
            throw PraxaError(describe(shownAs, what, err));
        }
        fs::path parent = folder.parent_path();
        const std::string name = folder.filename().string();
        const Fd up(
            ::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        const std::optional<std::string> text =
            up.ok() && !name.empty() ? followableLink(up.get(), name, folder, shownAs)
                                     : std::nullopt;
        if (!text) {
            throw PraxaError(describe(shownAs, what, err));
        }
        const fs::path next(*text);
        folder = next.is_absolute() ? next : parent / next;
    }
    throw PraxaError(describe(shownAs, what, ELOOP));
}

// Where a write puts its file: the folder, opened once, and the name in it. A
// path that is a link is the file the link names (a link naming nothing gives
// the place it names), so that a write replaces that file and the links to it
// stay links.
struct Destination {
    Fd folder;
    fs::path path; // as the user would name it, for the errors
    std::string name;
};

Destination destination(fs::path path, const fs::path& shownAs) {
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        const std::string name = path.filename().string();
        if (name.empty() || name == "." || name == "..") {
            throw PraxaError(describe(shownAs, kCannotWrite, EISDIR));
        }
        fs::path opened;
        Fd folder = openFolder(path.parent_path(), shownAs, opened);
        const fs::path here = path.parent_path().empty() ? fs::path(name) : opened / name;
        const std::optional<std::string> text = followableLink(folder.get(), name, here, shownAs);
        if (!text) {
            return {std::move(folder), here, name};
        }
        const fs::path next(*text);
        path = next.is_absolute() ? next : opened / next;
    }
    throw PraxaError(describe(shownAs, kCannotWrite, ELOOP));
}

// Pieces gathered up to this size go to the disk in one write.
constexpr std::size_t kWriteBuffer = 64 * 1024;

// The temporary of a write in the folder open as `folder`, locked until this goes.
struct Temporary {
    int folder = -1;
    std::string name;
    int lock = -1;
    // Without `placed`, the temporary is removed too.
    void release(bool placed) {
        if (!placed && !name.empty()) {
            ::unlinkat(folder, name.c_str(), 0);
        }
        if (lock >= 0) {
            ::close(lock);
            lock = -1;
        }
    }
};

// A new temporary in the folder open as `dir`, made there and nowhere else (never
// through a link, never an existing file), locked by its writer: the lock goes
// with the last of its descriptors, the returned one and `tmp.lock` (made here),
// both closed on exec so that no program started meanwhile holds it.
int makeTemporary(int dir, Temporary& tmp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmp.name = randomName();
        const int fd = ::openat(dir, tmp.name.c_str(),
                                O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return fd;
        }
        // Best effort: a disk without locks still takes the file.
        ::flock(fd, LOCK_EX);
        // A sweep may have taken it before it was locked: another one.
        struct stat made {};
        struct stat there {};
        if (::fstat(fd, &made) == 0 &&
            ::fstatat(dir, tmp.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(made, there)) {
            tmp.lock = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
            if (tmp.lock < 0) {
                const int err = errno;
                ::close(fd);
                ::unlinkat(dir, tmp.name.c_str(), 0);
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

// Writes the bytes `produce` makes into a new temporary file beside the target
// (mode `mode`, or the mode of the file there unless `forceMode`), after taking
// away what killed writes left in that folder; on any failure the temporary goes
// and the error names `shownAs`.
Temporary writeTemporary(const Destination& to, const fs::path& shownAs,
                         const std::function<void(const WritePiece&)>& produce, unsigned mode,
                         bool forceMode, bool durable) {
    const int dir = to.folder.get();
    sweepTemporaries(dir);
    Temporary tmp;
    tmp.folder = dir;
    const int fd = makeTemporary(dir, tmp);
    if (fd < 0) {
        throw PraxaError(describe(shownAs, kCannotWrite, errno));
    }
    struct stat st {};
    const mode_t wanted = !forceMode &&
                                  ::fstatat(dir, to.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                                  S_ISREG(st.st_mode)
                              ? (st.st_mode & 07777)
                              : mode;
    // Best effort: a filesystem that keeps no modes (FAT) refuses, and the copy goes on.
    ::fchmod(fd, wanted);
    const auto failed = [&shownAs](int err) {
        return PraxaError(describe(shownAs, kCannotWrite, err));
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

void beforeRename() {
    if (gBeforeRename) {
        gBeforeRename();
    }
}

void writeAtomicWith(const fs::path& given, const std::function<void(const WritePiece&)>& produce,
                     unsigned mode, bool forceMode, bool durable = true) {
    const Destination to = destination(given, given);
    Temporary tmp = writeTemporary(to, to.path, produce, mode, forceMode, durable);
    beforeRename();
    // Whatever stands at the name now (another account's link made meanwhile) is
    // replaced, not followed.
    if (::renameat(to.folder.get(), tmp.name.c_str(), to.folder.get(), to.name.c_str()) != 0) {
        const int err = errno;
        tmp.release(false);
        throw PraxaError(describe(to.path, kCannotWrite, err));
    }
    tmp.release(true);
    if (durable) {
        ::fsync(to.folder.get());
    }
}

void writeAtomic(const fs::path& given, std::string_view bytes, unsigned mode, bool forceMode,
                 bool durable = true) {
    writeAtomicWith(
        given, [bytes](const WritePiece& write) { write(bytes); }, mode, forceMode, durable);
}

std::string whatItIs(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "\u00e9s una carpeta, no un fitxer.";
    }
    if (S_ISFIFO(mode)) {
        return "\u00e9s una canonada amb nom (FIFO), no un fitxer.";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "\u00e9s un dispositiu, no un fitxer.";
    }
    if (S_ISSOCK(mode)) {
        return "\u00e9s un s\u00f2col, no un fitxer.";
    }
    return "no \u00e9s un fitxer corrent.";
}

// Leaves the folder open as `dir`, and what is in it, to this user alone.
void makePrivate(int dir) {
    struct stat st {};
    if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid()) {
        return;
    }
    if ((st.st_mode & 07777) != 0700) {
        ::fchmod(dir, 0700);
    }
    for (const std::string& name : namesIn(dir)) {
        struct stat e {};
        if (::fstatat(dir, name.c_str(), &e, AT_SYMLINK_NOFOLLOW) != 0 || e.st_uid != ::geteuid()) {
            continue;
        }
        if (S_ISDIR(e.st_mode)) {
            const Fd sub(
                ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub.ok()) {
                makePrivate(sub.get());
            }
        } else if (S_ISREG(e.st_mode) && (e.st_mode & 07777) != 0600) {
            // Relative to the folder, and refused for a link put there meanwhile.
            ::fchmodat(dir, name.c_str(), 0600, AT_SYMLINK_NOFOLLOW);
        }
    }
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

ReadRefused::ReadRefused(const std::filesystem::path& path, const std::string& cause)
    : PraxaError(std::string(kCannotRead) + " \"" + path.string() + "\": " + cause), cause_(cause) {
}

PendingFile::PendingFile(const std::filesystem::path& target,
                         const std::function<void(const WritePiece&)>& produce, unsigned mode,
                         const std::filesystem::path& shownAs) {
    Destination to = destination(target, shownAs.empty() ? target : shownAs);
    target_ = to.path;
    shownAs_ = shownAs.empty() ? target_ : shownAs;
    const Temporary tmp = writeTemporary(to, shownAs_, produce, mode, true, true);
    name_ = to.name;
    temporaryName_ = tmp.name;
    temporary_ = target_.parent_path() / tmp.name;
    lock_ = tmp.lock;
    folder_ = to.folder.release();
}

PendingFile::~PendingFile() {
    Temporary{folder_, temporaryName_, lock_}.release(placed_);
    if (folder_ >= 0) {
        ::close(folder_);
    }
}

void PendingFile::commit() {
    beforeRename();
    if (::renameat(folder_, temporaryName_.c_str(), folder_, name_.c_str()) != 0) {
        throw PraxaError(describe(shownAs_, kCannotWrite, errno));
    }
    placed_ = true;
    Temporary{folder_, {}, lock_}.release(true);
    lock_ = -1;
    ::fsync(folder_);
}

std::string readFileBytes(const std::filesystem::path& path, ReadRules rules) {
    // Without waiting: a pipe in place of a file opens at once and is refused below.
    const Fd fd(::open(path.c_str(),
                       O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rules.followLinks ? 0 : O_NOFOLLOW)));
    if (!fd.ok()) {
        const int err = errno;
        struct stat st {};
        if (err == ELOOP && !rules.followLinks && ::lstat(path.c_str(), &st) == 0 &&
            S_ISLNK(st.st_mode)) {
            throw ReadRefused(path, "\u00e9s un enlla\u00e7 simb\u00f2lic; no se segueix.");
        }
        throw PraxaError(describe(path, kCannotRead, err));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw PraxaError(describe(path, kCannotRead, errno));
    }
    // A device or a pipe may never end, and a folder holds no bytes.
    if (!S_ISREG(st.st_mode)) {
        throw ReadRefused(path, whatItIs(st.st_mode));
    }
    if (rules.ownFileOnly && st.st_uid != ::geteuid()) {
        throw ReadRefused(path, "\u00e9s d'un altre usuari; no es llegeix.");
    }
    std::string out;
    // Room for the whole file at once: a large one (an attached report) is not
    // copied over and over as it grows.
    if (st.st_size > 0) {
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            // A failing disk: never a short or empty success.
            throw PraxaError(describe(path, kCannotRead, errno));
        }
    }
    return out;
}

std::string linkRefusal(const std::filesystem::path& path) {
    try {
        destination(path, path);
    } catch (const LinkRefused& e) {
        return e.what();
    } catch (const PraxaError&) {
        // Not about a link: the write itself says what is wrong.
    }
    return {};
}

int openFolderFollowingOwnLinks(const std::filesystem::path& folder,
                                const std::filesystem::path& shownAs, const char* what) {
    fs::path opened;
    return openFolder(folder, shownAs, opened, what).release();
}

WriteTarget inspectWriteTarget(const std::filesystem::path& path) {
    const Destination to = destination(path, path);
    const int dir = to.folder.get();
    WriteTarget target;
    struct stat st {};
    if (::fstatat(dir, to.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        target.writable = ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0;
        return target;
    }
    if (S_ISREG(st.st_mode)) {
        target.kind = WriteTarget::Kind::File;
    } else if (S_ISDIR(st.st_mode)) {
        target.kind = WriteTarget::Kind::Folder;
    } else {
        target.kind = WriteTarget::Kind::Other;
        target.cause = whatItIs(st.st_mode);
    }
    target.writable =
        ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0 &&
        ::faccessat(dir, to.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0;
    return target;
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
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.ok()) {
        makePrivate(dir.get());
    }
}

void makePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0) {
        int err = errno;
        if (err == ENOENT && !folder.parent_path().empty() && folder.parent_path() != folder) {
            makePrivateFolder(folder.parent_path());
            err = ::mkdir(folder.c_str(), 0700) == 0 ? 0 : errno;
        }
        if (err == EEXIST) {
            return;
        }
        if (err != 0) {
            throw PraxaError("No s'ha pogut crear la carpeta \"" + folder.string() +
                             "\": " + std::strerror(err));
        }
    }
    // The umask may have taken the owner's own bits: the folder just made, opened
    // without following a link, gets them back.
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (dir.ok() && ::fstat(dir.get(), &st) == 0 && st.st_uid == ::geteuid() &&
        (st.st_mode & 07777) != 0700) {
        ::fchmod(dir.get(), 0700);
    }
}

void removeKilledWriteTemporaries(const std::filesystem::path& folder) {
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.ok()) {
        sweepTemporaries(dir.get());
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
    const Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.ok()) {
        return;
    }
    for (const std::string& name : namesIn(dir.get())) {
        if (isTemporaryName(name)) {
            removeIfNoWriteHolds(dir.get(), name);
            continue;
        }
        struct stat st {};
        const std::string_view target = temporaryTarget(name);
        // Only a plain file of this user's is ever taken for a temporary of ours.
        if (target.size() > suffix.size() && endsWithNoCase(target, suffix) &&
            ::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
            remove(folder / name, std::string(target));
        }
    }
}

} // namespace praxa
