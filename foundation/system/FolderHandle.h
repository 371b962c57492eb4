// A folder opened once and worked in relative to that handle. In a folder others
// can reach, a path is a question asked again at every use: a name checked one
// moment may be another account's link the next. Through a handle every entry is
// reached with openat/mkdirat/renameat2/unlinkat, never following a link
// (O_NOFOLLOW), every file opened is checked by fstat on what was opened, folders
// are made 0700 from birth and nothing is replaced where nothing should be. A
// link, or an entry of the wrong kind, is refused with its place named.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace praxa {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor();
    Descriptor(Descriptor&& o) noexcept : fd_(o.release()) {}
    Descriptor& operator=(Descriptor&& o) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

class FolderHandle {
public:
    FolderHandle() = default;

    // The folder at `path`. A link at its last part is followed only where a write
    // would follow it (the user's own, or one in a folder others cannot write).
    // Raises, naming the path, for another link, no folder, or a failed open.
    static FolderHandle open(const std::filesystem::path& path);

    bool valid() const { return fd_.valid(); }
    // A second handle of the same folder.
    FolderHandle again() const;
    int fd() const { return fd_.get(); }
    // The path it was opened as: for messages, never to reach it again.
    const std::filesystem::path& shown() const { return shown_; }
    std::filesystem::path shown(const std::string& name) const { return shown_ / name; }
    // What the handle holds now.
    struct stat info() const;

    // The entry `name` as it is (a link as a link); nullopt when there is none.
    std::optional<struct stat> entry(const std::string& name) const;
    // The names of its entries, "." and ".." aside.
    std::vector<std::string> names() const;

    // The subfolder `name`. Raises when it is a link or no folder, or cannot be opened.
    FolderHandle sub(const std::string& name) const;
    // The same, or an invalid handle when nothing has that name.
    FolderHandle subIfThere(const std::string& name) const;
    // A new subfolder, 0700 from its birth (and fchmod'ed so whatever the umask):
    // raises when the name is taken, or when what opens under the name is not the
    // empty folder of this user's just made (another account swapped it).
    FolderHandle make(const std::string& name) const;

    // A regular file opened for reading, never through a link and without waiting
    // at a pipe; `st` gets what was opened. Raises when it is anything else.
    Descriptor openRead(const std::string& name, struct stat* st = nullptr) const;
    // A new file (never one that is there), mode `mode`, for writing.
    Descriptor create(const std::string& name, unsigned mode = 0600) const;

    // Moves `name` into `to` as `toName`, never replacing what is there. Where the
    // file system knows no such rename (FAT through FUSE), a look and a plain
    // rename stand in. Raises naming `shownAs` (the place the user knows).
    void move(const std::string& name, const FolderHandle& to, const std::string& toName,
              const std::filesystem::path& shownAs) const;
    // The same, replacing the entry there (a link there is replaced, not followed).
    void replace(const std::string& name, const FolderHandle& to, const std::string& toName,
                 const std::filesystem::path& shownAs) const;
    // Removes the file (or link) `name`; false when there was none.
    bool remove(const std::string& name) const;
    // Removes the subfolder `name` when it is empty; false when it is not there or
    // not empty.
    bool removeEmpty(const std::string& name) const;
    // Removes the subfolder `name` with everything in it, links as links; false
    // when there was none.
    bool removeTree(const std::string& name) const;

    // Leaves it to its owner alone (0700); raises when `required` and it cannot.
    void makePrivate(bool required) const;
    // Its entries on the disk (fsync).
    void sync() const;
    // Everything written on its disk so far, on the disk (syncfs).
    void syncDisk() const;
    // True when its disk is served by a program (FUSE): there a flush of the
    // whole disk may not reach each file, and each is flushed on its own.
    bool onFuse() const;
    // True when its file system keeps no owners (FAT, exFAT, NTFS through FUSE):
    // every entry shows the one owner the mount gives.
    bool keepsNoOwners() const;
    // True when `st` is this user's: its owner, or on a disk that keeps no owners,
    // the owner every entry there shows.
    bool mine(const struct stat& st) const;

private:
    FolderHandle(Descriptor fd, std::filesystem::path shown)
        : fd_(std::move(fd)), shown_(std::move(shown)) {}
    Descriptor fd_;
    std::filesystem::path shown_;
    mutable std::optional<bool> noOwners_;
};

// Why an entry that is no regular file is refused, for a message: "és un enllaç",
// "és una carpeta", "no és un fitxer corrent".
std::string whatItIs(const struct stat& st);

// Copies what `from` holds, from where it stands, to the end of `to`, in pieces
// (in the kernel where it can), each reported to the current thread's Avance
// (`avanzar`: a cancel raises there). Errors name `shownFrom` or `shownTo`.
void copyData(int from, int to, const std::filesystem::path& shownFrom,
              const std::filesystem::path& shownTo);
// Writes the pieces `produce` gives to `to`, gathered into larger writes, each
// reported as above.
using WriteData = std::function<void(std::string_view)>;
void writeData(int to, const std::function<void(const WriteData&)>& produce,
               const std::filesystem::path& shownTo);
// Ends a file written through a handle: the whole of it on the disk when
// `durable`, then closed; a failure (a full disk shows at the latest here)
// raises naming `shownTo`.
void finishFile(Descriptor& file, bool durable, const std::filesystem::path& shownTo);

// For tests only: makes `count` of the files written through handles (a copy's
// writes), after the next `after` ones, fail as the disk would with `error`. A
// count of 0 ends the faults.
void failNextFileWritesForTesting(int count, int error, int after = 0);
// True, consuming one fault, when a test asked this write to fail; `error` gets
// the failure.
bool fileWriteFaultForTesting(int& error);

} // namespace praxa
