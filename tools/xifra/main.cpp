// praxa-xifra encipher|decipher [--padded] IN OUT
// Turns files into the stored form of the program and back, with the pass phrase
// of praxa.ini beside this executable. OUT is replaced atomically; a deciphered
// OUT is readable by its owner only.
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::cerr << "Usage: praxa-xifra encipher|decipher [--padded] IN OUT\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    bool padded = false;
    if (args.size() == 4 && args[1] == "--padded") {
        padded = true;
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
                            : crypto.CifrarStream(bytes);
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
        }
        if (encipher) {
            praxa::writeFileAtomic(out, result);
        } else {
            // A plain copy may hold what the cipher protected (the proxy password).
            praxa::writePrivateFileAtomic(out, result);
        }
    } catch (const std::exception& e) {
        std::cerr << "praxa-xifra: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
