// Modulo-10 check digit of the barcode component's checksum option.
#pragma once

#include <string>

namespace bcchksum {

// The text with its check digit appended: digits weighted 3 and 1 alternately
// from the right (the last digit 3); the digit is 10 - (sum mod 10), or 0.
std::string CheckSumModulo10(const std::string& data);

} // namespace bcchksum
