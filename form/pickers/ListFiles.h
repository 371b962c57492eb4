// Reading the shipped lists of the lists folder ("Llistats/"). A list is stored
// enciphered; it is deciphered in memory (no plain copy reaches the disk) and its
// Windows-1252 text is handed on as UTF-8 lines.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace praxa {

// The lines of a text: CR LF, LF or a lone CR ends a line; a line end at the very
// end of the text opens no further line, so "a\r\nb\r\n" and "a\r\nb" both hold
// the two lines "a" and "b".
std::vector<std::string> splitListLines(std::string_view text);

// The plain text of a stored list (a list or a selection list), its seal taken
// off (foundation/cipher/ListSeal.h). A missing or damaged file (one that
// deciphers to no text, has no seal, or is not the text sealed) raises
// PraxaError naming it.
std::string readStoredListFile(const std::filesystem::path& file);

// The UTF-8 lines of the stored list "Llistats/<fileName>" of the program folder.
// A missing or damaged file (as above, or one whose last line does not end as its
// first does, as a cut file's) is tried again up to `attempts` times in all, then
// raises PraxaError naming it.
std::vector<std::string> readStoredList(const std::string& fileName, int attempts = 1);

} // namespace praxa
