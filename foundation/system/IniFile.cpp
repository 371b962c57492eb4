/*
 * Parses INI text into a case-insensitive map of sections and keys, and keeps one cached copy of
 * the program's own settings file. parse fills two maps: `sections_` holds the entries under
 * folded names, and `sectionNames_` holds each section's first spelling. value, hasSection, keys
 * and sections answer queries from those maps. Settings loads praxa.ini on first use under a mutex
 * and reloads it when the program folder changes or after reload().
 */
#include "foundation/system/IniFile.h"

#include "foundation/app/AppPaths.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileSizeLimit.h"

#include <algorithm>
#include <mutex>
#include <sstream>

namespace praxa {

namespace {

// Strips only blanks and tabs from both ends. A string made of nothing else becomes empty.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

} // namespace

// Trims the name, then lowercases ASCII letters only, so " Agency " and "AGENCY" both fold to
// "agency". Bytes outside A–Z, including UTF-8, stay as they are.
std::string IniFile::fold(const std::string& name) {
    std::string out = trim(name);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

IniFile IniFile::load(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::status(path, ec))) {
        return {};
    }
    // The program's settings take a few hundred bytes.
    refuseOversized(path, 1024 * 1024, "un fitxer de par\u00e0metres");
    return parse(readFileBytes(path));
}

IniFile IniFile::parse(const std::string& text) {
    IniFile ini;
    std::string section;
    std::istringstream lines(text);
    std::string line;
    bool first = true;
    while (std::getline(lines, line)) {
        // A UTF-8 byte-order mark is removed only at the start of the first line.
        if (first && line.rfind("\xEF\xBB\xBF", 0) == 0) {
            line.erase(0, 3);
        }
        first = false;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string t = trim(line);
        if (t.empty() || t[0] == ';' || t[0] == '#') {
            continue;
        }
        // "[]" gives section "", the same section as keys that come before any header.
        if (t.front() == '[' && t.back() == ']') {
            section = fold(t.substr(1, t.size() - 2));
            // Creates the section even when it has no keys, so hasSection reports it.
            ini.sections_[section];
            // emplace keeps the first spelling, so "[Agency]" followed by "[AGENCY]" merges into
            // one section listed as "Agency".
            ini.sectionNames_.emplace(section, trim(t.substr(1, t.size() - 2)));
            continue;
        }
        // The '=' is searched in the untrimmed line. The key is trimmed, but the value keeps
        // everything after the '=', including blanks. Lines without '=' are skipped.
        const auto eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = trim(line.substr(0, eq));
        // A repeated key, in any letter case, replaces both the earlier value and its spelling.
        ini.sections_[section][fold(key)] = {key, line.substr(eq + 1)};
    }
    return ini;
}

std::optional<std::string> IniFile::value(const std::string& section,
                                          const std::string& key) const {
    const auto s = sections_.find(fold(section));
    if (s == sections_.end()) {
        return std::nullopt;
    }
    const auto k = s->second.find(fold(key));
    if (k == s->second.end()) {
        return std::nullopt;
    }
    return k->second.second;
}

bool IniFile::hasSection(const std::string& section) const {
    return sections_.count(fold(section)) != 0;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
    std::vector<std::string> out;
    const auto s = sections_.find(fold(section));
    if (s != sections_.end()) {
        // Keys come out in folded order, spelled as last written.
        for (const auto& [folded, entry] : s->second) {
            out.push_back(entry.first);
        }
    }
    return out;
}

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    for (const auto& [folded, name] : sectionNames_) {
        out.push_back(name);
    }
    return out;
}

namespace {
std::mutex gSettingsMutex;
std::optional<IniFile> gSettings;
std::filesystem::path gSettingsDir;
} // namespace

std::optional<std::string> Settings::value(const std::string& section, const std::string& key) {
    std::lock_guard lock(gSettingsMutex);
    const auto dir = AppPaths::programDir();
    // Loads on the first call, and again when the program folder differs from the one the cache
    // was read from.
    if (!gSettings || gSettingsDir != dir) {
        gSettings = IniFile::load(dir / "praxa.ini");
        gSettingsDir = dir;
    }
    return gSettings->value(section, key);
}

void Settings::reload() {
    std::lock_guard lock(gSettingsMutex);
    gSettings.reset();
}

std::string agencyWebAddress() {
    return Settings::value("agency", "web").value_or(std::string());
}

std::string agencyDownloadAddress() {
    return Settings::value("agency", "downloads").value_or(std::string());
}

} // namespace praxa
