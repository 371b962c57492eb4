// Windows-1252 codec. Every 8-bit text the program stores, posts or receives is
// Windows-1252; in memory we hold UTF-8. A character the code page cannot hold
// becomes '?' on the way out; what the user types or pastes gets a readable
// stand-in first (withStandIns), so the meaning survives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

    // What stands for a character the code page cannot hold: ">=" for U+2265,
    // "->" for U+2192 and the like, "?" for a character without a stand-in.
    // The stand-ins are UTF-8 of characters the code page holds.
    static std::string_view standIn(char32_t codePoint);
    // A character as written (UTF-8) and what took its place.
    struct Replacement {
        std::string original;
        std::string standIn;
        bool operator==(const Replacement&) const = default;
    };
    // The text with every character the code page cannot hold replaced by its
    // stand-in, taken as the reader sees it (a letter with its marks, an emoji
    // with its modifiers: one stand-in); a character without one takes its
    // compatibility form when the code page holds all of it ("fi" for the
    // ligature, "A" for a full-width letter), else "?". Invisible formatting
    // characters go without one. `replaced` (when given) receives each replacement once, in
    // the order of the text.
    static QString withStandIns(const QString& text, std::vector<Replacement>* replaced = nullptr);
};

} // namespace praxa
