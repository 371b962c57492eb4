// The size past which a file the program reads whole is not what it should be.
// Settings, lists and applications are small; one far larger than any of its
// kind is refused before it is read, as reading it would hold the window for as
// long as that takes and cost several times its size in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace praxa {

// Whole megabytes, rounded up, as a person reads them: "2.048".
std::string megabytes(std::uintmax_t bytes);

// Raises PraxaError naming the file when the regular file at `path` is larger
// than `maxBytes`, saying it is too large to be `what` ("una configuració").
// Anything else (a missing file, a pipe) is left to the read that follows.
void refuseOversized(const std::filesystem::path& path, std::uintmax_t maxBytes,
                     const std::string& what);

} // namespace praxa
