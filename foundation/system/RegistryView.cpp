#include "foundation/system/RegistryView.h"

#include "foundation/app/AppPaths.h"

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

bool startsWithFolded(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == lower(prefix);
}

std::optional<RegistryValue> decodeValue(const std::string& raw) {
    if (startsWithFolded(raw, "dword:")) {
        std::uint32_t v = 0;
        const char* first = raw.data() + 6;
        const char* last = raw.data() + raw.size();
        const auto [ptr, ec] = std::from_chars(first, last, v, 16);
        if (ec != std::errc() || ptr != last || first == last) {
            return std::nullopt;
        }
        return RegistryValue(static_cast<std::int32_t>(v));
    }
    if (startsWithFolded(raw, "hex:")) {
        std::string bytes;
        std::size_t pos = 4;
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
    for (auto at = text.find(token); at != std::string::npos;
         at = text.find(token, at + dir.size())) {
        text.replace(at, token.size(), dir);
    }
    return RegistryValue(std::move(text));
}

} // namespace

RegistryView RegistryView::programFolder() {
    return load(AppPaths::file("registry.ini"));
}

RegistryView RegistryView::load(const std::filesystem::path& path) {
    RegistryView view;
    view.ini_ = IniFile::load(path);
    return view;
}

RegistryView RegistryView::parse(const std::string& text) {
    RegistryView view;
    view.ini_ = IniFile::parse(text);
    return view;
}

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
    if (key.empty() || ini_.hasSection(key)) {
        return true;
    }
    const auto names = ini_.sections();
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& s) { return startsWithFolded(s, key + "\\"); });
}

std::optional<RegistryValue> RegistryView::value(RegistryRoot root, const std::string& keyPath,
                                                 const std::string& name) const {
    if (root != RegistryRoot::LocalMachine) {
        return std::nullopt;
    }
    const auto raw = ini_.value(normalizeKey(keyPath), name.empty() ? "@" : name);
    if (!raw) {
        return std::nullopt;
    }
    return decodeValue(*raw);
}

std::optional<RegistryValueKind> RegistryView::valueKind(RegistryRoot root,
                                                         const std::string& keyPath,
                                                         const std::string& name) const {
    if (root != RegistryRoot::LocalMachine) {
        return std::nullopt;
    }
    const auto raw = ini_.value(normalizeKey(keyPath), name.empty() ? "@" : name);
    if (!raw) {
        return std::nullopt;
    }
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
    const std::string prefix = key.empty() ? std::string() : key + "\\";
    for (const auto& section : ini_.sections()) {
        if (!startsWithFolded(section, prefix) || section.size() == prefix.size()) {
            continue;
        }
        std::string child = section.substr(prefix.size());
        child = child.substr(0, child.find('\\'));
        const bool seen = std::any_of(
            out.begin(), out.end(), [&](const std::string& s) { return lower(s) == lower(child); });
        if (!child.empty() && !seen) {
            out.push_back(child);
        }
    }
    return out;
}

} // namespace praxa
