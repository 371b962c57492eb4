// The seal of a shipped list (the lists and selection lists of "Llistats/"): its
// plain text begins with the line "PRAXA-LLISTA SHA-256 " + the 64 upper-case hex
// digits of the SHA-256 of every byte after that line. The cipher has no check of
// its own, and one flipped bit in a list can still read as a list (two months
// merged into one row); the seal tells. The build seals every list it ships.
#pragma once

#include <string>
#include <string_view>

namespace praxa {

// The seal line (CR LF) followed by `text`.
std::string sealList(std::string_view text);

// The text after the seal line of a list's plain bytes. A missing seal line, or a
// text whose SHA-256 is not the sealed one, raises PraxaError naming `source`.
std::string unsealList(std::string_view plain, const std::string& source);

} // namespace praxa
