// For tests only: a failing disk on demand. Root ignores file permissions, so a
// read-only folder cannot stand in for a disk that fails while a file is written.
#pragma once

#include <cerrno>

namespace praxa {

// Makes `count` atomic writes (FileIO.h, PendingFile included), after the next
// `after` ones, fail before the rename, as the disk would with `error` (ENOSPC: a
// full disk). A count of 0 ends the faults.
void failNextWritesForTesting(int count, int error = EIO, int after = 0);

} // namespace praxa
