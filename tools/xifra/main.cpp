// praxa-xifra encipher|decipher [--padded|--list] IN OUT
// Turns files into the stored form of the program and back, with the pass phrase
// of praxa.ini beside this executable. A list (--list) is sealed before it is
// enciphered, and its seal checked and taken off when it is deciphered. OUT is replaced atomically
// (through a link, the file it points to); a terminal, a pipe or a device is written directly. A
// deciphered OUT is readable by its owner only.
#include "foundation/cipher/ListSeal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

void writeDirectly(const fs::path& out, std::string_view bytes) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CLOEXEC);
    bool ok = fd >= 0 && praxa::writeAllTo(fd, bytes);
    const int error = errno;
    if (fd >= 0 && ::close(fd) != 0) {
        ok = false;
    }
    if (!ok) {
        throw std::runtime_error("cannot write \"" + out.string() + "\": " + std::strerror(error));
    }
}

// OUT, or what it links to: a terminal, a pipe or a device is written as it is;
// a file (new or not) is replaced atomically where it lives (the atomic writes
// follow links), so a link to it stays.
void writeOutput(const fs::path& out, std::string_view bytes, bool secret) {
    struct stat st {};
    if (::stat(out.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        writeDirectly(out, bytes);
        return;
    }
    if (secret) {
        praxa::writePrivateFileAtomic(out, bytes);
    } else {
        praxa::writeFileAtomic(out, bytes);
    }
}

int usage() {
    std::cerr << "Usage: praxa-xifra encipher|decipher [--padded|--list] IN OUT\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool padded = false;
    bool list = false;
    if (args.size() == 4 && (args[1] == "--padded" || args[1] == "--list")) {
        padded = args[1] == "--padded";
        list = !padded;
        args.erase(args.begin() + 1);
    }
    if (args.size() != 3 || (args[0] != "encipher" && args[0] != "decipher")) {
        return usage();
    }
    const bool encipher = args[0] == "encipher";
    const std::string& in = args[1];
    const std::string& out = args[2];
    try {
        TCrypto crypto;
        const std::string bytes = praxa::readFileBytes(in);
        std::string result;
        if (encipher) {
            result = padded ? crypto.CifrarStreamRelleno(bytes).value_or(std::string())
                            : crypto.CifrarStream(list ? praxa::sealList(bytes) : bytes);
            if (padded && result.empty()) {
                throw std::runtime_error("could not encipher \"" + in + "\"");
            }
        } else if (padded) {
            const auto plain = bytes.size() >= 24 && (bytes.size() - 24) % 16 == 0
                                   ? crypto.DescifrarStreamRelleno(bytes)
                                   : std::nullopt;
            if (!plain) {
                throw std::runtime_error("\"" + in + "\" is not a padded stored file");
            }
            result = *plain;
        } else {
            result = crypto.LeerArchivoCifrado(in);
            if (list) {
                result = praxa::unsealList(result, in);
            }
        }
        // A plain copy may hold what the cipher protected (the proxy password).
        writeOutput(out, result, !encipher);
    } catch (const std::exception& e) {
        std::cerr << "praxa-xifra: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
