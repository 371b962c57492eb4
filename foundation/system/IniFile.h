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

    // Reads a file; a missing file gives an empty IniFile, one that exists but
    // cannot be read raises PraxaError.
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

// Addresses users are sent to, from the section [agency]: the agency's web site
// (web=) and the page where a new version of the program is downloaded
// (downloads=); empty when not set.
std::string agencyWebAddress();
std::string agencyDownloadAddress();

} // namespace praxa
