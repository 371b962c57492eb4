// Windows-1252 codec. Every 8-bit text the program stores, posts or receives is
// Windows-1252; in memory we hold UTF-8. A character the code page cannot hold
// becomes '?'.
#pragma once

#include <string>
#include <string_view>

// The QString forms are built with the rest of the foundation; the byte forms
// need no Qt, for the tools that start without it.
class QString;

namespace praxa {

class Cp1252 {
public:
    // UTF-8 text to Windows-1252 bytes. Invalid UTF-8 bytes and characters outside
    // the code page become '?'.
    static std::string encode(std::string_view utf8);
    // Windows-1252 bytes to UTF-8 text. The five unassigned bytes map to the C1
    // control characters of the same value, so every byte survives a round trip.
    static std::string decode(std::string_view bytes);

    static std::string encode(const QString& text);
    static QString decodeToQString(std::string_view bytes);

    // True when the code page holds the character.
    static bool canEncode(char32_t codePoint);
    // The byte for a character, or -1 when the code page does not hold it.
    static int byteFor(char32_t codePoint);
    // The character of a byte.
    static char32_t charFor(unsigned char byte);
};

} // namespace praxa
