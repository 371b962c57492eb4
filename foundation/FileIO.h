// Whole-file reads and atomic writes. A write goes to a temporary file in the
// target's folder, is flushed and fsync'ed, and is renamed over the target, so a
// failure leaves the previous file intact. Errors raise PraxaError with a text
// that names the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace praxa {

std::string readFileBytes(const std::filesystem::path& path);

// mode: permission bits of a newly created file (an existing file keeps its own).
void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                     unsigned mode = 0644);

// Tests: make the next `count` atomic writes fail before the rename (root ignores
// file permissions, so a read-only folder cannot stand in for a failing disk).
void failNextWritesForTesting(int count);

} // namespace praxa
