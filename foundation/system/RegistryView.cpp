/*
 * Serves a read-only HKEY_LOCAL_MACHINE view from registry.ini, where each section is a key path
 * and each entry a value. load rejects a damaged file before IniFile::parse builds the sections.
 * The queries normalize the key path, look up the raw text through rawValue, and decode it into
 * text, a 32-bit integer or bytes. Every root other than LocalMachine reads as empty. Subkeys and
 * key existence come from the section names, so a key can exist through its descendants alone.
 */
#include "foundation/system/RegistryView.h"

#include "foundation/app/AppPaths.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileSizeLimit.h"
#include "foundation/text/Errors.h"

#include <algorithm>
#include <charconv>

namespace praxa {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return s;
}

// Compares ASCII letters without regard to case. A prefix longer than the text never matches.
bool startsWithFolded(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == lower(prefix);
}

// Picks the form by a case-insensitive prefix; anything that is neither "dword:" nor "hex:" is
// text.
std::optional<RegistryValue> decodeValue(const std::string& raw) {
    if (startsWithFolded(raw, "dword:")) {
        std::uint32_t v = 0;
        const char* first = raw.data() + 6;
        const char* last = raw.data() + raw.size();
        // Reads hexadecimal into 32 bits. An empty number, trailing characters or more than 32
        // bits of value make the value unreadable.
        const auto [ptr, ec] = std::from_chars(first, last, v, 16);
        if (ec != std::errc() || ptr != last || first == last) {
            return std::nullopt;
        }
        // The unsigned bits are reinterpreted, so "dword:ffffffff" reads as -1.
        return RegistryValue(static_cast<std::int32_t>(v));
    }
    if (startsWithFolded(raw, "hex:")) {
        std::string bytes;
        std::size_t pos = 4;
        // Splits on commas. For example, "hex:0a,ff" gives the bytes 0x0A and 0xFF, and "hex:"
        // gives no bytes. An empty field, a blank, or a field above ff makes the whole value
        // unreadable. A single trailing comma ends the loop without a further field.
        while (pos < raw.size()) {
            const auto comma = raw.find(',', pos);
            const auto end = comma == std::string::npos ? raw.size() : comma;
            unsigned v = 0;
            const auto [ptr, ec] = std::from_chars(raw.data() + pos, raw.data() + end, v, 16);
            if (ec != std::errc() || ptr != raw.data() + end || v > 255) {
                return std::nullopt;
            }
            bytes.push_back(static_cast<char>(v));
            pos = end + 1;
        }
        return RegistryValue(std::move(bytes));
    }
    std::string text = raw;
    static const std::string token = "%PROGRAMDIR%";
    const std::string dir = AppPaths::programDir().string();
    // Resumes searching after the inserted folder text, so a folder path that itself contains the
    // token is not expanded again. The token is matched case-sensitively.
    for (auto at = text.find(token); at != std::string::npos;
         at = text.find(token, at + dir.size())) {
        text.replace(at, token.size(), dir);
    }
    return RegistryValue(std::move(text));
}

// The number of the first line that is none of the file's forms (blank, comment,
// "[key]", "name=value") or holds a control character; 0 when all are. A file
// garbled or cut inside a line is damaged, not a registry without the keys.
std::size_t firstDamagedLine(const std::string& text) {
    std::size_t number = 0;
    // Splits on '\n' only. A final newline does not count as an extra empty line, because the loop
    // stops once `start` reaches the end.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const bool control = std::any_of(line.begin(), line.end(), [](char c) {
            // Tab is the only allowed control character. A CR is tolerated only as the last
            // character, where it was removed just above.
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F;
        });
        const auto first = line.find_first_not_of(" \t");
        const auto last = line.find_last_not_of(" \t");
        // A line is well formed when it is blank, a comment, a bracketed header, or contains an
        // '='. A line starting with '[' must also end with ']', so a header cut short, such as
        // "[SOFTWARE\Ado", is damaged even if it holds an '='.
        const bool shaped = first == std::string::npos || line[first] == ';' ||
                            line[first] == '#' || (line[first] == '[' && line[last] == ']') ||
                            (line[first] != '[' && line.find('=') != std::string::npos);
        if (control || !shaped) {
            return number;
        }
    }
    return 0;
}

} // namespace

RegistryView RegistryView::programFolder() {
    return load(AppPaths::file("registry.ini"));
}

RegistryView RegistryView::load(const std::filesystem::path& path) {
    std::error_code ec;
    // A missing file gives an empty view: hasKey answers true only for the root, and there are no
    // values.
    if (!std::filesystem::exists(std::filesystem::status(path, ec))) {
        return {};
    }
    // The view takes a few hundred bytes.
    refuseOversized(path, 1024 * 1024, "la vista del registre del programa");
    const std::string text = readFileBytes(path);
    // The file is checked before parsing, because IniFile::parse silently skips malformed lines
    // and would turn damage into missing keys.
    if (const std::size_t line = firstDamagedLine(text)) {
        throw PraxaError("El fitxer \"" + path.string() + "\" est\u00e0 malm\u00e8s (l\u00ednia " +
                         std::to_string(line) +
                         ") i no se sap on s\u00f3n Java ni el lector de PDF. Copi\u00ef'l d'una "
                         "carpeta del programa acabada de construir.");
    }
    return parse(text);
}

RegistryView RegistryView::parse(const std::string& text) {
    RegistryView view;
    view.ini_ = IniFile::parse(text);
    return view;
}

// Strips leading and trailing backslashes only. "\\SOFTWARE\\Adobe\\" becomes "SOFTWARE\Adobe",
// and a path of backslashes alone becomes "" (the root).
std::string RegistryView::normalizeKey(const std::string& keyPath) {
    const auto first = keyPath.find_first_not_of('\\');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = keyPath.find_last_not_of('\\');
    return keyPath.substr(first, last - first + 1);
}

bool RegistryView::hasKey(RegistryRoot root, const std::string& keyPath) const {
    if (root != RegistryRoot::LocalMachine) {
        return false;
    }
    const std::string key = normalizeKey(keyPath);
    // The root always exists. A key also exists when some section lies below it: with only the
    // section "SOFTWARE\Adobe\Acrobat Reader\11.0", the key "SOFTWARE\Adobe" exists.
    if (key.empty() || ini_.hasSection(key)) {
        return true;
    }
    const auto names = ini_.sections();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& s) { return startsWithFolded(s, key + "\\"); });
}

std::optional<std::string> RegistryView::rawValue(RegistryRoot root, const std::string& keyPath,
                                                  const std::string& name) const {
    if (root != RegistryRoot::LocalMachine) {
        return std::nullopt;
    }
    // An empty value name asks for the default value, stored as "@".
    return ini_.value(normalizeKey(keyPath), name.empty() ? "@" : name);
}

std::optional<RegistryValue> RegistryView::value(RegistryRoot root, const std::string& keyPath,
                                                 const std::string& name) const {
    const auto raw = rawValue(root, keyPath, name);
    if (!raw) {
        return std::nullopt;
    }
    return decodeValue(*raw);
}

std::optional<RegistryValueKind> RegistryView::valueKind(RegistryRoot root,
                                                         const std::string& keyPath,
                                                         const std::string& name) const {
    const auto raw = rawValue(root, keyPath, name);
    if (!raw) {
        return std::nullopt;
    }
    // Text never fails to decode, so Unreadable arises only from a malformed "dword:" or "hex:"
    // value, such as "dword:xyz".
    if (!decodeValue(*raw)) {
        return RegistryValueKind::Unreadable;
    }
    if (startsWithFolded(*raw, "dword:")) {
        return RegistryValueKind::Integer;
    }
    return startsWithFolded(*raw, "hex:") ? RegistryValueKind::Binary : RegistryValueKind::Text;
}

std::vector<std::string> RegistryView::subkeys(RegistryRoot root,
                                               const std::string& keyPath) const {
    std::vector<std::string> out;
    if (root != RegistryRoot::LocalMachine) {
        return out;
    }
    const std::string key = normalizeKey(keyPath);
    // An empty key lists the top-level sections, since every section starts with the empty prefix.
    const std::string prefix = key.empty() ? std::string() : key + "\\";
    for (const auto& section : ini_.sections()) {
        // Skips the key's own section and sections outside it. For key "SOFTWARE\Adobe", the
        // section "SOFTWARE\Adobe\Acrobat\11.0" yields the child "Acrobat".
        if (!startsWithFolded(section, prefix) || section.size() == prefix.size()) {
            continue;
        }
        std::string child = section.substr(prefix.size());
        child = child.substr(0, child.find('\\'));
        // Children repeat when the key has several deeper sections, so duplicates are dropped
        // case-insensitively, keeping the first spelling. The order follows the sorted section
        // names.
        const bool seen = std::any_of(
            out.begin(), out.end(), [&](const std::string& s) { return lower(s) == lower(child); });
        if (!child.empty() && !seen) {
            out.push_back(child);
        }
    }
    return out;
}

} // namespace praxa
