// Private working folders for the runs of the external tools (the PDF pipeline,
// the attach tool). The files in them hold the whole application in plain text,
// so each run works in a new folder of its own that only this user can read, and
// nothing of one run can mix with another's. A run that ends removes its folder;
// one that could not (the program was killed) leaves it for the next start, which
// removes every folder no running program holds.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace praxa {

// The name every working folder of the program folder starts with.
inline constexpr const char* kWorkFolderPrefix = "exec-";

class WorkFolder {
public:
    // A new empty folder (mode 0700) in `parent`, which is made when missing, named
    // `prefix` and six random characters. Raises PraxaError when the folder cannot
    // be made.
    explicit WorkFolder(const std::filesystem::path& parent,
                        const std::string& prefix = kWorkFolderPrefix);
    // Removes the folder with everything in it.
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The folder's name, for paths relative to the parent.
    std::string name() const { return path_.filename().string(); }

private:
    std::filesystem::path path_;
    int lock_ = -1; // held while the run lives: the start-up clean-up skips the folder
};

// Writes `bytes` to `file` (created or replaced) readable by this user only.
// Raises PraxaError naming the file.
void writePrivateFile(const std::filesystem::path& file, std::string_view bytes);

// Removes from `parent` every working folder that no running program holds and
// every loose file earlier versions left there.
void removeStaleWorkFolders(const std::filesystem::path& parent);

// Removes from a folder shared with other programs (the system's temporary folder)
// the working folders named `prefix`... that no running program holds, and
// nothing else.
void removeStaleWorkFolders(const std::filesystem::path& parent, const std::string& prefix);

} // namespace praxa
