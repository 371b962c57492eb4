// For tests only: a failing disk on demand. Root ignores file permissions, so a
// read-only folder cannot stand in for a disk that fails while a file is written.
#pragma once

#include <cerrno>

namespace praxa {

// Makes the next `count` atomic writes (FileIO.h) fail before the rename, as the
// disk would with `error` (ENOSPC: a full disk).
void failNextWritesForTesting(int count, int error = EIO);

} // namespace praxa
