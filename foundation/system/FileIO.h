// Whole-file reads and atomic writes. A write opens the target's folder once and
// works relative to it: its temporary file (".praxa-XXXXXX", a short name of its
// own, made new and never through a link, locked with flock by its writer until
// it is renamed) is flushed and fsync'ed and renamed over the target in that same
// folder, so a failure leaves the previous file intact. Before it writes, a write
// removes what killed writes left in that folder: this user's temporaries that
// no write holds, and nothing else. Errors raise PraxaError with a text that
// names the file.
//
// A path that is a link writes the file the link names; the link stays. In a
// folder that others than its owner can write (a shared /tmp subfolder, a group
// share), a link that another account owns is never followed: the write is
// refused, naming the place. The same holds for a link in place of the folder.
//
// A read opens without waiting and reads only a regular file: a pipe, a device or
// a folder in its place is refused, naming it and what it is.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/text/Errors.h"

namespace praxa {

// A read refused before a byte was read: the path is there, but it is no file to
// read (a folder, a pipe, a device), or not one the caller takes (a link, another
// account's file). The text names the file; cause() says what it is.
class ReadRefused : public PraxaError {
public:
    ReadRefused(const std::filesystem::path& path, const std::string& cause);
    const std::string& cause() const noexcept { return cause_; }

private:
    std::string cause_;
};

struct ReadRules {
    // False: a link at the path is refused, not followed.
    bool followLinks = true;
    // True: a file another account owns is refused.
    bool ownFileOnly = false;
};

// The whole file. Anything that is not a complete read of a regular file raises:
// ReadRefused for what is there but no file to read under `rules`, PraxaError
// for the rest (a missing file, an input-output error).
std::string readFileBytes(const std::filesystem::path& path, ReadRules rules = {});

// mode: permission bits of a newly created file (an existing file keeps its own).
void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     unsigned mode = 0644);

// Why a write to `path` would be refused for a link there (one of another account
// in a folder others can write), or empty when it would not: for a look before
// anything else opens the path.
std::string linkRefusal(const std::filesystem::path& path);

// The folder `folder` opened (O_DIRECTORY), for work relative to it: a link at its
// last part is followed by hand only where a write would follow it (the user's
// own, or one in a folder others cannot write) and what opens is what was judged.
// Raises PraxaError naming `shownAs` after `what` ("No es pot obrir la carpeta").
// The caller closes the descriptor.
int openFolderFollowingOwnLinks(const std::filesystem::path& folder,
                                const std::filesystem::path& shownAs, const char* what);

// What a write to a path would find at its name, looked at from its folder
// without opening the file, links followed as the write follows them: for a
// look before the write that neither waits on a pipe nor makes a file.
struct WriteTarget {
    enum class Kind { Absent, File, Folder, Other };
    Kind kind = Kind::Absent;
    // For Other: what is there ("és una canonada amb nom (FIFO), no un fitxer.").
    std::string cause;
    // Whether this user may write there: into the folder, and the file if any.
    bool writable = false;
};
// Raises PraxaError naming the path where a write would fail before its file
// (a link it refuses, as linkRefusal says; a folder that is not there).
WriteTarget inspectWriteTarget(const std::filesystem::path& path);

// Takes the next piece of a file's bytes.
using WritePiece = std::function<void(std::string_view)>;
// writeFileAtomic for bytes made in pieces: `produce` gets a WritePiece that adds
// to the file (raising, with the file and the reason, on a failed write). No
// copy of the whole file is held; the file is replaced only once all of it is
// written, and any failure, `produce`'s own exceptions included, keeps the old one.
void writeFileAtomicInPieces(const std::filesystem::path& path,
                             const std::function<void(const WritePiece&)>& produce,
                             unsigned mode = 0644);
// The same for a file that holds secrets: it is 0600 after every write, whatever
// it was before.
void writePrivateFileAtomic(const std::filesystem::path& path, std::string_view bytes);
void writePrivateFileAtomicInPieces(const std::filesystem::path& path,
                                    const std::function<void(const WritePiece&)>& produce);
// A file written whole beside its target, as a write's temporary (locked while
// the object holds it), that only commit() puts in place, by a rename; one never
// committed goes with the object. Its mode is `mode` where the filesystem keeps
// modes (FAT keeps none: the file is written all the same). A target that is a
// link is the file the link names, as for the writes above. Errors name
// `shownAs` (by default the target): the place the user knows, not the temporary.
class PendingFile {
public:
    PendingFile(const std::filesystem::path& target,
                const std::function<void(const WritePiece&)>& produce, unsigned mode = 0600,
                const std::filesystem::path& shownAs = {});
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }
    // Renames the temporary over the target; raises, naming it, when it cannot.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path shownAs_;
    std::filesystem::path temporary_;
    std::string name_;          // the target's name in its folder
    std::string temporaryName_; // the temporary's
    int folder_ = -1;           // the folder both are in, opened once
    int lock_ = -1;
    bool placed_ = false;
};

// Atomic too (a reader sees the whole file or none), readable by this user only,
// but not forced to the disk: for the working files of a run, which a crash makes
// worthless anyway.
void writeScratchFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// What tells one state of a file from another: which file it is and when it last
// changed. A file replaced by an atomic write is another file; one written in
// place has a new change time.
struct FileStamp {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    long long changedNs = 0;
    bool operator==(const FileStamp&) const = default;
    // The same file with the same contents: only its change time may differ (a
    // rename or a change of mode changes it).
    bool sameContents(const FileStamp& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modifiedNs == o.modifiedNs;
    }
};
// The stamp of the file a path names (links followed); nullopt when it is not there.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);

// Leaves a folder and everything in it to this user alone: folders 0700, files
// 0600. Links are neither followed nor changed, nor is what is not this user's;
// what cannot be changed stays as it is. Each folder is opened once and what is
// in it is changed relative to it, never by path.
void makeTreePrivate(const std::filesystem::path& folder);

// Makes `folder` (and any missing folder above it) readable by this user only
// from the moment it exists, whatever the umask. One that is there already is
// left as it is. Raises PraxaError naming the folder when it cannot be made.
void makePrivateFolder(const std::filesystem::path& folder);

// Removes from `folder` what killed atomic writes left there: this user's
// temporaries (plain files of today's short shape) that no write holds. Links,
// folders, other accounts' files and a running write's temporary stay. A
// missing or unreadable folder is left alone.
void removeKilledWriteTemporaries(const std::filesystem::path& folder);

// Writes all of `bytes` to an open file descriptor, going on after interruptions.
// False on the first failed write, errno telling why.
bool writeAllTo(int fd, std::string_view bytes);

// Removes, in `folder` itself, what interrupted atomic writes left: today's
// temporaries that no write holds (their writers lock them), and those older
// versions named after their file (".name.XXXXXX") for files whose name ends in
// `suffix` (any letter case). Only plain files of this user's are taken; links,
// folders and other accounts' files are left alone. Another program may be
// writing one of the older ones now: `remove` gets each with its file's name and
// removes it only when no write of that file can be under way. The older shape
// is taken only in a folder that is this program's alone (the applications
// folder): elsewhere a file of that shape may be someone else's.
using RemoveTemporary =
    std::function<void(const std::filesystem::path& temporary, const std::string& file)>;
void removeWriteTemporaries(const std::filesystem::path& folder, const std::string& suffix,
                            const RemoveTemporary& remove);

} // namespace praxa
