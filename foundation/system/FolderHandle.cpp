/*
 * Implements folder handles, owned descriptors and the data-copying helpers that write files
 * through them. Each operation on a handle works relative to its descriptor with the *at calls,
 * and turns any failure into a PraxaError that names the place as the user knows it. copyData and
 * writeData report each piece to the current Avance through avanzar, and finishFile ends a written
 * file. A test can make finishFile fail by setting the fault counters, which finishFile consumes
 * one write at a time.
 */
#include "foundation/system/FolderHandle.h"

#include "foundation/system/Avance.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace praxa {

namespace {

// Test fault state: gFaults is how many writes still fail, gFaultsAfter is how many pass first,
// and gFaultError is the errno each failure reports.
std::atomic<int> gFaults{0};
std::atomic<int> gFaultsAfter{0};
std::atomic<int> gFaultError{EIO};

// Every error message here has the form: action, the quoted path, then the cause.
[[noreturn]] void fail(const char* what, const fs::path& place, const std::string& cause) {
    throw PraxaError(std::string(what) + " \"" + place.string() + "\": " + cause);
}

[[noreturn]] void failErrno(const char* what, const fs::path& place, int err) {
    fail(what, place, std::strerror(err));
}

// The file systems whose entries all show the one owner the mount gives.
bool typeKeepsNoOwners(const std::string& type) {
    // Compared by exact name against the file-system type field of mountinfo.
    static const char* const kTypes[] = {"vfat",         "msdos",      "exfat",     "fuseblk",
                                         "fuse.fusefat", "fuse.exfat", "fuse.fat",  "ntfs",
                                         "ntfs3",        "fat",        "fuse.vfat", "umsdos"};
    for (const char* t : kTypes) {
        if (type == t) {
            return true;
        }
    }
    return false;
}

// The type of the mounted file system a device number belongs to.
std::string mountType(dev_t device) {
    // Each mountinfo line starts with a mount id, a parent id and a "major:minor" field. The type
    // is the first word after the " - " separator, because the optional fields before that
    // separator vary in number. An empty string means no mount matched, and typeKeepsNoOwners then
    // gives false.
    std::ifstream in("/proc/self/mountinfo");
    const std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, parent, numbers;
        fields >> id >> parent >> numbers;
        if (numbers != wanted) {
            continue;
        }
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(dash + 3));
        std::string type;
        rest >> type;
        return type;
    }
    return {};
}

} // namespace

Descriptor::~Descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// Self-assignment is skipped, because closing first would otherwise close the descriptor that is
// about to be kept.
Descriptor& Descriptor::operator=(Descriptor&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = o.release();
    }
    return *this;
}

// st comes from a look that does not follow links, so a link is reported as a link before its kind
// is tested.
std::string whatItIs(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) {
        return "\u00e9s un enlla\u00e7, i els enlla\u00e7os no se segueixen";
    }
    if (S_ISDIR(st.st_mode)) {
        return "\u00e9s una carpeta";
    }
    if (S_ISFIFO(st.st_mode)) {
        return "\u00e9s una canonada (FIFO), no un fitxer corrent";
    }
    if (S_ISREG(st.st_mode)) {
        return "\u00e9s un fitxer";
    }
    return "no \u00e9s un fitxer corrent";
}

FolderHandle FolderHandle::open(const fs::path& path) {
    // An empty path opens the current folder, but messages still name the path as it was given.
    const fs::path place = path.empty() ? fs::path(".") : path;
    struct stat st {};
    // The path is refused up front only when lstat succeeds and shows something that is neither a
    // folder nor a link. Other failures are left to the open that follows.
    if (::lstat(place.c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) {
        fail("No es pot obrir la carpeta", path, whatItIs(st) + ".");
    }
    // The folder a user picks may be a link of theirs (a Documents folder kept on
    // another disk); one that another account could have put there is refused.
    return FolderHandle(
        Descriptor(openFolderFollowingOwnLinks(place, path, "No es pot obrir la carpeta")), path);
}

FolderHandle FolderHandle::again() const {
    // Opening "." through the descriptor gives a separate open of the same folder, even if the
    // folder's path has been renamed meanwhile.
    Descriptor fd2(::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd2.valid()) {
        failErrno("No es pot obrir la carpeta", shown_, errno);
    }
    return FolderHandle(std::move(fd2), shown_);
}

struct stat FolderHandle::info() const {
    struct stat st {};
    if (::fstat(fd(), &st) != 0) {
        failErrno("No es pot llegir la carpeta", shown_, errno);
    }
    return st;
}

std::optional<struct stat> FolderHandle::entry(const std::string& name) const {
    struct stat st {};
    if (::fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        failErrno("No es pot llegir", shown(name), errno);
    }
    return st;
}

std::vector<std::string> FolderHandle::names() const {
    // The listing reads a fresh open of ".", because fdopendir takes over its descriptor and
    // closedir closes it. The handle's own descriptor and read position are left untouched.
    const int again = ::openat(fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = again < 0 ? nullptr : ::fdopendir(again);
    if (!dir) {
        const int err = errno;
        if (again >= 0) {
            ::close(again);
        }
        failErrno("No es pot llegir la carpeta", shown_, err);
    }
    std::vector<std::string> out;
    // readdir returns null both at the end and on error. errno is cleared before each call so that
    // the two cases can be told apart.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") {
            out.push_back(n);
        }
        errno = 0;
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) {
        failErrno("No es pot llegir la carpeta", shown_, err);
    }
    return out;
}

FolderHandle FolderHandle::subIfThere(const std::string& name) const {
    // With O_NOFOLLOW and O_DIRECTORY, a link or a non-folder fails to open. The following entry()
    // look then decides between nothing there (an invalid handle), the wrong kind (a message
    // naming it), or the open's own errno.
    Descriptor sub(::openat(fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!sub.valid()) {
        const int err = errno;
        const std::optional<struct stat> st = entry(name);
        if (!st) {
            return {};
        }
        if (!S_ISDIR(st->st_mode)) {
            fail("No es pot obrir la carpeta", shown(name), whatItIs(*st) + ".");
        }
        failErrno("No es pot obrir la carpeta", shown(name), err);
    }
    return FolderHandle(std::move(sub), shown(name));
}

// A missing subfolder is reported as ENOENT, where subIfThere would return an invalid handle.
FolderHandle FolderHandle::sub(const std::string& name) const {
    FolderHandle h = subIfThere(name);
    if (!h.valid()) {
        failErrno("No es pot obrir la carpeta", shown(name), ENOENT);
    }
    return h;
}

FolderHandle FolderHandle::make(const std::string& name) const {
    // mkdirat fails with EEXIST when the name is taken, so an existing folder is never adopted.
    // The umask can only remove bits from 0700.
    if (::mkdirat(fd(), name.c_str(), 0700) != 0) {
        failErrno("No es pot crear la carpeta", shown(name), errno);
    }
    FolderHandle made = subIfThere(name);
    // Between the making and the opening another account may have put something
    // of its own under the name: what opened must be this user's, and empty.
    if (!made.valid() || !made.mine(made.info()) || !made.names().empty()) {
        fail("No es pot crear la carpeta", shown(name),
             "una altra cosa n'ha pres el lloc mentre es creava.");
    }
    // Not required, because a file system that keeps no modes refuses fchmod and the folder is
    // still usable.
    made.makePrivate(false);
    return made;
}

Descriptor FolderHandle::openRead(const std::string& name, struct stat* out) const {
    // O_NONBLOCK keeps the open from waiting for a writer at a FIFO; on a regular file it does not
    // change reads. O_NOCTTY keeps a terminal from becoming the controlling one.
    Descriptor f(
        ::openat(fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!f.valid()) {
        const int err = errno;
        struct stat st {};
        // When the open fails, a second look says what the entry is, such as a link (which
        // O_NOFOLLOW refused), so the message names its kind rather than a bare errno.
        if (::fstatat(fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
            fail("No es pot llegir el fitxer", shown(name), whatItIs(st) + ".");
        }
        failErrno("No es pot llegir el fitxer", shown(name), err);
    }
    struct stat st {};
    if (::fstat(f.get(), &st) != 0) {
        failErrno("No es pot llegir el fitxer", shown(name), errno);
    }
    // The open may succeed on a FIFO or a device, so the kind is checked on what was actually
    // opened.
    if (!S_ISREG(st.st_mode)) {
        fail("No es pot llegir el fitxer", shown(name), whatItIs(st) + ".");
    }
    if (out) {
        *out = st;
    }
    return f;
}

Descriptor FolderHandle::create(const std::string& name, unsigned mode) const {
    // O_EXCL with O_NOFOLLOW fails on any existing name, including a link that points nowhere.
    Descriptor f(::openat(fd(), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode));
    if (!f.valid()) {
        failErrno("No es pot desar el fitxer", shown(name), errno);
    }
    // Best effort: a file system that keeps no modes (FAT) refuses.
    ::fchmod(f.get(), mode);
    return f;
}

void FolderHandle::move(const std::string& name, const FolderHandle& to, const std::string& toName,
                        const fs::path& shownAs) const {
    if (::renameat2(fd(), name.c_str(), to.fd(), toName.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    // Only the errors meaning that RENAME_NOREPLACE is not supported fall through to the fallback.
    // Any other error, EEXIST included, raises here.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        failErrno("No es pot moure", shownAs, errno);
    }
    // No such rename on this file system: a look, then a plain rename.
    if (to.entry(toName)) {
        failErrno("No es pot moure", shownAs, EEXIST);
    }
    replace(name, to, toName, shownAs);
}

void FolderHandle::replace(const std::string& name, const FolderHandle& to,
                           const std::string& toName, const fs::path& shownAs) const {
    // renameat replaces an existing target entry as it is; it does not follow a link there.
    if (::renameat(fd(), name.c_str(), to.fd(), toName.c_str()) != 0) {
        failErrno("No es pot moure", shownAs, errno);
    }
}

bool FolderHandle::remove(const std::string& name) const {
    if (::unlinkat(fd(), name.c_str(), 0) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        failErrno("No es pot esborrar", shown(name), errno);
    }
    return true;
}

bool FolderHandle::removeEmpty(const std::string& name) const {
    // Any failure gives false, not only a missing or non-empty folder.
    return ::unlinkat(fd(), name.c_str(), AT_REMOVEDIR) == 0;
}

// Depth first: each entry of a subfolder is removed through the subfolder's own handle, then the
// emptied folder goes. A failure inside raises and stops the removal partway.
bool FolderHandle::removeTree(const std::string& name) const {
    const std::optional<struct stat> st = entry(name);
    if (!st) {
        return false;
    }
    if (!S_ISDIR(st->st_mode)) {
        return remove(name);
    }
    const FolderHandle sub = subIfThere(name);
    if (sub.valid()) {
        for (const std::string& n : sub.names()) {
            sub.removeTree(n);
        }
    }
    // ENOENT is accepted, because the folder may already be gone by the time it is removed.
    if (::unlinkat(fd(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
        failErrno("No es pot esborrar la carpeta", shown(name), errno);
    }
    return true;
}

void FolderHandle::makePrivate(bool required) const {
    if (::fchmod(fd(), 0700) != 0 && required) {
        failErrno("No es pot fer privada la carpeta", shown_, errno);
    }
}

void FolderHandle::sync() const {
    ::fsync(fd());
}

void FolderHandle::syncDisk() const {
    // syncfs flushes the whole file system that holds the folder, not only this folder.
    if (::syncfs(fd()) != 0) {
        failErrno("No es pot desar al disc", shown_, errno);
    }
}

bool FolderHandle::onFuse() const {
    // Compared with the type that fstatfs reports for the handle's file system.
    constexpr long kFuseMagic = 0x65735546;
    struct statfs st {};
    return ::fstatfs(fd(), &st) == 0 && st.f_type == kFuseMagic;
}

bool FolderHandle::keepsNoOwners() const {
    // Computed on first use and cached for the life of the handle, so mountinfo is read at most
    // once per handle.
    if (!noOwners_) {
        noOwners_ = typeKeepsNoOwners(mountType(info().st_dev));
    }
    return *noOwners_;
}

bool FolderHandle::mine(const struct stat& st) const {
    // On a file system that keeps no owners, every entry shows the same uid, so matching the
    // folder's own uid counts as this user's.
    return st.st_uid == ::geteuid() || (keepsNoOwners() && st.st_uid == info().st_uid);
}

void copyData(int from, int to, const fs::path& shownFrom, const fs::path& shownTo) {
    // copy_file_range with null offsets moves the files' own offsets, so when it is unsupported,
    // the read/write loop below continues from where the pieces already copied ended. n == 0 means
    // the source is exhausted.
    constexpr std::size_t kPiece = 8 * 1024 * 1024;
    for (;;) {
        const ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, kPiece, 0);
        if (n > 0) {
            avanzar(static_cast<std::uint64_t>(n));
            continue;
        }
        if (n == 0) {
            return;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP &&
            errno != EBADF && errno != EPERM) {
            failErrno("No es pot desar el fitxer", shownTo, errno);
        }
        break; // not between these two: by reads and writes
    }
    // The fallback copy goes through a 1 MiB buffer. An interrupted read is retried, and a short
    // write is left to writeAllTo.
    std::vector<char> buffer(1024 * 1024);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failErrno("No es pot llegir el fitxer", shownFrom, errno);
        }
        if (n == 0) {
            return;
        }
        if (!writeAllTo(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) {
            failErrno("No es pot desar el fitxer", shownTo, errno);
        }
        avanzar(static_cast<std::uint64_t>(n));
    }
}

void writeData(int to, const std::function<void(const WriteData&)>& produce,
               const fs::path& shownTo) {
    // Pieces are gathered until the next one would pass 256 KiB, and then the buffer is written
    // first. For example, pieces of 200 and 100 KiB write 200 KiB, then 100 KiB at the end. A
    // single piece larger than the limit is still appended whole.
    constexpr std::size_t kPiece = 256 * 1024;
    std::string buffer;
    buffer.reserve(kPiece);
    const auto flush = [&] {
        if (!writeAllTo(to, buffer)) {
            failErrno("No es pot desar el fitxer", shownTo, errno);
        }
        avanzar(buffer.size());
        buffer.clear();
    };
    produce([&](std::string_view piece) {
        if (buffer.size() + piece.size() > kPiece) {
            flush();
        }
        buffer.append(piece);
    });
    // The last flush runs even when nothing is buffered.
    flush();
}

void finishFile(Descriptor& file, bool durable, const fs::path& shownTo) {
    int error = 0;
    // The test fault is consumed before fsync and whether or not the write is durable. The
    // assignment inside the condition keeps fsync's errno for the message.
    if (fileWriteFaultForTesting(error) ||
        (durable && ::fsync(file.get()) != 0 && (error = errno))) {
        failErrno("No es pot desar el fitxer", shownTo, error);
    }
    // close can report a delayed write error, so its failure also raises. release() stops the
    // Descriptor from closing the file a second time.
    if (::close(file.release()) != 0) {
        failErrno("No es pot desar el fitxer", shownTo, errno);
    }
    avanzar(0, 1);
}

void failNextFileWritesForTesting(int count, int error, int after) {
    // The count is stored last, so a write that sees a positive count also sees the new error and
    // the new number of writes that pass first.
    gFaultError = error;
    gFaultsAfter = after;
    gFaults = count;
}

bool fileWriteFaultForTesting(int& error) {
    if (gFaults.load() <= 0) {
        return false;
    }
    // The writes that pass come first. With a count of 1 and an after of 2, the first two calls
    // pass and the third fails with gFaultError.
    if (gFaultsAfter.load() > 0) {
        --gFaultsAfter;
        return false;
    }
    --gFaults;
    error = gFaultError.load();
    return true;
}

} // namespace praxa
