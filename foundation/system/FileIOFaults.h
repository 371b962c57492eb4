// For tests only: a failing disk on demand, and a write cut short. Root ignores
// file permissions, so a read-only folder cannot stand in for a disk that fails
// while a file is written.
#pragma once

#include <cerrno>
#include <functional>

namespace praxa {

// Makes `count` atomic writes (FileIO.h, PendingFile included), after the next
// `after` ones, fail before the rename, as the disk would with `error` (ENOSPC: a
// full disk). A count of 0 ends the faults.
void failNextWritesForTesting(int count, int error = EIO, int after = 0);

// Runs `hook` in every atomic write (PendingFile's commit included) once its
// temporary is whole and on the disk, just before the rename puts it in place: a
// test ends the process there, as a kill would. An empty hook ends this.
void beforeRenameForTesting(std::function<void()> hook);

} // namespace praxa
