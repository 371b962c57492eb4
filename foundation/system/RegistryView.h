// The registry that the program reads, Linux side: "registry.ini" in the program
// folder, one section per key path under HKEY_LOCAL_MACHINE (backslashes, no
// leading one), one "name=value" line per value, "@" for the key's default value.
// Value forms: plain text (a string; "%PROGRAMDIR%" expands to the program folder,
// so the folder can be moved), "dword:" + 8 hex digits (a 32-bit integer), "hex:"
// + comma-separated hex bytes (binary). The view is read only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/system/IniFile.h"

namespace praxa {

enum class RegistryRoot { LocalMachine, CurrentUser, ClassesRoot, Users, CurrentConfig };

// Nothing, a string (text or binary bytes) or a 32-bit integer.
using RegistryValue = std::variant<std::monostate, std::string, std::int32_t>;

// The type a value is stored with (binary bytes read as a string, but are none).
enum class RegistryValueKind { Text, Integer, Binary, Unreadable };

class RegistryView {
public:
    // The program folder's registry.ini; a missing file is an empty registry, a
    // damaged one (a line of none of the forms above) raises PraxaError naming it.
    static RegistryView programFolder();
    static RegistryView load(const std::filesystem::path& path);
    static RegistryView parse(const std::string& text);

    // A key exists when it has a section or a section below it; the root always does.
    bool hasKey(RegistryRoot root, const std::string& keyPath) const;
    // nullopt when the key or the value is missing or the value cannot be read.
    std::optional<RegistryValue> value(RegistryRoot root, const std::string& keyPath,
                                       const std::string& name) const;
    // nullopt when the key or the value is missing.
    std::optional<RegistryValueKind> valueKind(RegistryRoot root, const std::string& keyPath,
                                               const std::string& name) const;
    // Names of the direct subkeys, in case-insensitive order.
    std::vector<std::string> subkeys(RegistryRoot root, const std::string& keyPath) const;

    static std::string normalizeKey(const std::string& keyPath);

private:
    // The value's text as registry.ini holds it ("@" names the default value).
    std::optional<std::string> rawValue(RegistryRoot root, const std::string& keyPath,
                                        const std::string& name) const;

    IniFile ini_;
};

} // namespace praxa
