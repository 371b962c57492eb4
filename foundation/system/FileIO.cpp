#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"

#include "foundation/text/Errors.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace praxa {

namespace {

std::atomic<int> gFailWrites{0};
std::atomic<int> gFailWritesAfter{0};
std::atomic<int> gFailWritesError{EIO};

// mkstemp fills the last six characters of its template.
constexpr std::size_t kTemporarySuffix = 6;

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

// The target's name inside a temporary's name ("." + target + ".XXXXXX"), or
// empty when the name has not that form.
std::string_view temporaryTarget(std::string_view name) {
    if (name.size() < kTemporarySuffix + 3 || name.front() != '.') {
        return {};
    }
    const std::string_view random = name.substr(name.size() - kTemporarySuffix);
    if (name[name.size() - kTemporarySuffix - 1] != '.' ||
        !std::all_of(random.begin(), random.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
        return {};
    }
    return name.substr(1, name.size() - kTemporarySuffix - 2);
}

// `remove` removes one temporary, given its path and its target's name.
void removeTemporaries(const std::filesystem::path& folder,
                       bool (*matches)(std::string_view target, const std::string& wanted),
                       const std::string& wanted, const RemoveTemporary& remove) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string_view target = temporaryTarget(name);
        if (target.empty() || !matches(target, wanted)) {
            continue;
        }
        std::error_code statError;
        // Only plain files: a link or a folder of that name is not ours.
        if (std::filesystem::is_regular_file(
                std::filesystem::symlink_status(it->path(), statError))) {
            remove(it->path(), std::string(target));
        }
    }
}

// The file a path names once its links are followed (a link that names nothing
// gives the place it names), so that a write replaces that file and the links
// to it stay links.
std::filesystem::path linkTarget(std::filesystem::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
            break;
        }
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

// Writes the bytes `produce` makes into a new temporary file in `path`'s folder
// (mode `mode`, or the mode of the file there unless `forceMode`) and returns the
// temporary's name; on any failure the temporary goes and the error names `shownAs`.
std::string writeTemporary(const std::filesystem::path& path, const std::filesystem::path& shownAs,
                           const std::function<void(const WritePiece&)>& produce, unsigned mode,
                           bool forceMode, bool durable) {
    const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(tmpl.data());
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
        ::unlink(tmpl.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw failed(err);
    }
    return tmpl;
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
    const std::filesystem::path path = linkTarget(given);
    const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    const std::string tmpl = writeTemporary(path, path, produce, mode, forceMode, durable);
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw PraxaError(describe(path, "No es pot desar el fitxer", err));
    }
    if (durable) {
        syncFolder(dir);
    }
    // A write that a crash interrupted left a full copy beside the file.
    removeTemporaries(
        dir, [](std::string_view target, const std::string& name) { return target == name; },
        path.filename().string(),
        [](const std::filesystem::path& temporary, const std::string&) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
        });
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

PendingFile::PendingFile(const std::filesystem::path& target,
                         const std::function<void(const WritePiece&)>& produce, unsigned mode,
                         const std::filesystem::path& shownAs)
    : target_(linkTarget(target)), shownAs_(shownAs.empty() ? target_ : shownAs),
      temporary_(writeTemporary(target_, shownAs_, produce, mode, true, true)) {}

PendingFile::~PendingFile() {
    if (!placed_) {
        ::unlink(temporary_.c_str());
    }
}

void PendingFile::commit() {
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        throw PraxaError(describe(shownAs_, "No es pot desar el fitxer", errno));
    }
    placed_ = true;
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
    removeTemporaries(
        folder,
        [](std::string_view target, const std::string& wanted) {
            return target.size() > wanted.size() && endsWithNoCase(target, wanted);
        },
        suffix, remove);
}

} // namespace praxa
