// For tests only: a failing disk on demand. Root ignores file permissions, so a
// read-only folder cannot stand in for a disk that fails while a file is written.
#pragma once

namespace praxa {

// Makes the next `count` atomic writes (FileIO.h) fail before the rename.
void failNextWritesForTesting(int count);

} // namespace praxa
