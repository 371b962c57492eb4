// A small reader of INI files ("[section]" lines and "key=value" lines; ';' and
// '#' start comments). Values are kept verbatim after the '=' (only a trailing
// CR is dropped), so a value may hold commas, quotes and blanks. Section and key
// names compare without regard to letter case.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace praxa {

class IniFile {
public:
    IniFile() = default;

    // Reads a file; a missing or unreadable file gives an empty IniFile.
    static IniFile load(const std::filesystem::path& path);
    static IniFile parse(const std::string& text);

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    bool hasSection(const std::string& section) const;
    std::vector<std::string> keys(const std::string& section) const;
    // Section names as spelled in the file, sorted without regard to letter case.
    std::vector<std::string> sections() const;

private:
    static std::string fold(const std::string& name);
    // folded section -> folded key -> (original key, value)
    std::map<std::string, std::map<std::string, std::pair<std::string, std::string>>> sections_;
    // folded section -> section name as first spelled
    std::map<std::string, std::string> sectionNames_;
};

// The program's settings file, "praxa.ini" in the program folder.
class Settings {
public:
    static std::optional<std::string> value(const std::string& section, const std::string& key);
    // Forgets the cached file, e.g. after the program folder was changed.
    static void reload();
};

} // namespace praxa
