// The configuration file "conf.bd" of the program folder: deciphered in memory,
// changed, and written back enciphered in one atomic step.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace praxa {

class ConfigFile {
public:
    // Reads and deciphers the file; raises PraxaError when it cannot.
    explicit ConfigFile(std::filesystem::path file = defaultPath());
    ~ConfigFile();
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    static std::filesystem::path defaultPath();

    // Values by element path below the root, as "proxy/activo"; a missing element
    // reads as empty and is created by set.
    std::string get(const std::string& path) const;
    void set(const std::string& path, const std::string& value);

    // Enciphers and writes the document over the file (atomic).
    void save() const;

private:
    struct Doc;
    std::filesystem::path file_;
    std::unique_ptr<Doc> doc_;
};

} // namespace praxa
