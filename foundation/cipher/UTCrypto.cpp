/*
 * Turns plain bytes into the stored form (salt, vector, AES-256 CBC text) and back, keyed from the
 * pass phrase read once at construction. Each enciphering or deciphering path goes through
 * keyCipher, which hashes salt plus phrase into the key and sets CBC mode, rekeying either the
 * member cipher or a local one, and a BurnGuard wipes that cipher on leaving. The padded pair uses
 * local cipher and hash objects and turns any exception into an empty optional, while
 * CifrarStream, DescifrarStream and CifrarPorPartes rewrap std::exception as PraxaError. The file
 * helpers read or atomically write whole files in memory and add messages naming the file.
 */
#include "foundation/cipher/UTCrypto.h"

#include "foundation/app/AppPaths.h"
#include "foundation/cipher/DCPmd5.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/IniFile.h"
#include "foundation/text/Errors.h"

#include <QString>
#include <algorithm>
#include <openssl/crypto.h>
#include <openssl/rand.h>

namespace {

// Stored header: 8 salt bytes then 16 vector bytes, so a stored form shorter than 24 bytes cannot
// be deciphered.
constexpr std::size_t kHeaderSize = 8 + 16;
constexpr std::size_t kBlockSize = 16;

// Reads the phrase as UTF-8 and narrows each character to one byte. A character above U+00FF, say
// U+20AC, raises instead of being cut down, because the key is derived from these exact bytes.
std::string passPhraseFromSettings() {
    const auto value = praxa::Settings::value("cipher", "passphrase");
    const std::string where = (praxa::AppPaths::programDir() / "praxa.ini").string();
    if (!value || value->empty()) {
        throw praxa::PraxaError("Falta la frase de pas del xifratge: el fitxer \"" + where +
                                "\" ha de tenir la secció [cipher] amb passphrase=...");
    }
    // The stored files take the Latin-1 code of each character.
    const QString text = QString::fromUtf8(value->data(), static_cast<qsizetype>(value->size()));
    std::string latin1;
    latin1.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            throw praxa::PraxaError("La frase de pas del xifratge de \"" + where +
                                    "\" té caràcters que no són Latin-1.");
        }
        latin1.push_back(static_cast<char>(c.unicode()));
    }
    return latin1;
}

// Fills N bytes from OpenSSL's generator; a failed RAND_bytes raises instead of leaving zero bytes
// in a salt or vector.
template <std::size_t N> std::array<unsigned char, N> randomBytes() {
    std::array<unsigned char, N> out{};
    if (RAND_bytes(out.data(), static_cast<int>(N)) != 1) {
        throw praxa::PraxaError("No s'han pogut obtenir bytes aleatoris per al xifratge.");
    }
    return out;
}

// Key = SHA-256 of the 8 salt bytes followed by the phrase bytes; Init comes first so a reused
// member hash carries nothing over from a previous call.
void deriveKey(TDCP_sha256& hash, const unsigned char* salt, const std::string& clave,
               unsigned char (&key)[32]) {
    hash.Init();
    hash.Update(salt, 8);
    hash.UpdateStr(clave);
    hash.Final(key);
}

// The whole text is one CBC chain whatever the chunk size, because the chaining
// value stays in the cipher between calls.
template <typename Op> void processInChunks(std::string_view in, std::string& out, Op op) {
    const std::size_t start = out.size();
    // Output grows by exactly the input length, because the cipher text is as long as the plain
    // text; op writes straight into that space after any header already in out.
    out.resize(start + in.size());
    for (std::size_t pos = 0; pos < in.size(); pos += kDcpChunkSize) {
        const std::size_t n = std::min(kDcpChunkSize, in.size() - pos);
        op(in.data() + pos, out.data() + start + pos, n);
    }
}

// Wipes the cipher on every way out, so no key stays in memory.
struct BurnGuard {
    TDCP_cipher& c;
    ~BurnGuard() { c.Burn(); }
};

} // namespace

// Throws from the initializer when the phrase is missing or not Latin-1, so no TCrypto exists
// without a usable phrase.
TCrypto::TCrypto() : clave(passPhraseFromSettings()) {}

TCrypto::~TCrypto() {
    // Overwrites the phrase bytes before the string releases them.
    OPENSSL_cleanse(clave.data(), clave.size());
}

void TCrypto::keyCipher(TDCP_rijndael& c, TDCP_sha256& h, const unsigned char* salt,
                        const void* iv) {
    unsigned char key[32];
    deriveKey(h, salt, clave, key);
    c.Init(key, 256, iv);
    // The local key copy is wiped as soon as Init has taken it.
    OPENSSL_cleanse(key, sizeof key);
    c.CipherMode = cmCBC;
}

std::string TCrypto::cipherWith(std::string_view plain, const Salt& salt, const InitVector& iv,
                                TDCP_rijndael& c, TDCP_sha256& h) {
    // The guard is built before keying, so the cipher is burnt even when keying or enciphering
    // throws.
    BurnGuard guard{c};
    keyCipher(c, h, salt.data(), iv.data());
    std::string out;
    out.reserve(kHeaderSize + plain.size());
    out.append(reinterpret_cast<const char*>(salt.data()), salt.size());
    out.append(reinterpret_cast<const char*>(iv.data()), iv.size());
    processInChunks(plain, out,
                    [&](const char* in, char* o, std::size_t n) { c.EncryptCBC(in, o, n); });
    return out;
}

std::string TCrypto::decipherWith(std::string_view stored, TDCP_rijndael& c, TDCP_sha256& h) {
    // Only a missing header is rejected here; a wrong phrase still yields bytes, which
    // LeerTextoCifrado later judges.
    if (stored.size() < kHeaderSize) {
        throw praxa::PraxaError("Stream read error");
    }
    BurnGuard guard{c};
    // The salt is the first 8 stored bytes and the vector the next 16, read in place.
    keyCipher(c, h, reinterpret_cast<const unsigned char*>(stored.data()), stored.data() + 8);
    std::string out;
    processInChunks(stored.substr(kHeaderSize), out,
                    [&](const char* in, char* o, std::size_t n) { c.DecryptCBC(in, o, n); });
    return out;
}

std::string TCrypto::encipherFresh(std::string_view plain, TDCP_rijndael& c, TDCP_sha256& h) {
    // A fresh random salt and vector on each call, so the same plain text gives a different stored
    // form every time.
    const Salt salt = randomBytes<8>();
    const InitVector iv = randomBytes<16>();
    return cipherWith(plain, salt, iv, c, h);
}

std::string TCrypto::CifrarStream(std::string_view plain) {
    try {
        return encipherFresh(plain, cifrador, hash);
    } catch (const std::exception& e) {
        throw praxa::PraxaError(e.what());
    }
}

void TCrypto::CifrarPorPartes(const std::function<void(const praxa::WritePiece&)>& produce,
                              const praxa::WritePiece& write) {
    try {
        BurnGuard guard{cifrador};
        const Salt salt = randomBytes<8>();
        const InitVector iv = randomBytes<16>();
        keyCipher(cifrador, hash, salt.data(), iv.data());
        std::string cabecera(reinterpret_cast<const char*>(salt.data()), salt.size());
        cabecera.append(reinterpret_cast<const char*>(iv.data()), iv.size());
        // The header goes out before any cipher text, the same layout CifrarStream produces.
        write(cabecera);
        // Whole blocks go out as they gather; the last bytes, a partial block
        // among them, at the end (the chain is the same as in one piece).
        std::string pendiente;
        std::string cifrado;
        const auto cifrar = [&](std::size_t n) {
            cifrado.resize(n);
            cifrador.EncryptCBC(pendiente.data(), cifrado.data(), n);
            write(cifrado);
            pendiente.erase(0, n);
        };
        produce([&](std::string_view piece) {
            pendiente.append(piece);
            // Mid-stream only multiples of 16 are enciphered, because a partial block is treated
            // as the chain's last one and sending it early would change the output. For instance,
            // with 1000 bytes pending past the threshold, 992 go out and 8 wait.
            if (pendiente.size() >= kDcpChunkSize) {
                cifrar(pendiente.size() / kBlockSize * kBlockSize);
            }
        });
        // Flushes what remains, a partial block or nothing, as the last piece of the chain.
        cifrar(pendiente.size());
    } catch (const std::exception& e) {
        throw praxa::PraxaError(e.what());
    }
}

void TCrypto::DescifrarEnSitio(std::string& stored) {
    if (stored.size() < kHeaderSize) {
        throw praxa::PraxaError("Stream read error");
    }
    BurnGuard guard{cifrador};
    keyCipher(cifrador, hash, reinterpret_cast<const unsigned char*>(stored.data()),
              stored.data() + 8);
    // Each plain block lands 24 bytes before its cipher block, which has been read
    // by then (the cipher reads a run of blocks before it writes it).
    cifrador.DecryptCBC(stored.data() + kHeaderSize, stored.data(), stored.size() - kHeaderSize);
    // The last 24 bytes now hold leftover cipher text; dropping them leaves exactly the plain
    // bytes.
    stored.resize(stored.size() - kHeaderSize);
}

std::string TCrypto::CifrarConSalYVector(std::string_view plain, const Salt& salt,
                                         const InitVector& iv) {
    return cipherWith(plain, salt, iv, cifrador, hash);
}

std::string TCrypto::DescifrarStream(std::string_view stored) {
    try {
        return decipherWith(stored, cifrador, hash);
    } catch (const std::exception& e) {
        throw praxa::PraxaError(e.what());
    }
}

std::string TCrypto::AnadirRelleno(std::string& stream) {
    // k is always 1..16: 30 bytes get two bytes of value 2, and a length already a multiple of 16
    // gets a whole block, so 32 bytes become 48.
    const std::size_t k = 16 - stream.size() % 16;
    stream.append(k, static_cast<char>(k));
    return stream;
}

std::string TCrypto::QuitarRelleno(std::string_view stream) {
    if (stream.empty()) {
        return {};
    }
    const auto v = static_cast<unsigned char>(stream.back());
    // A last byte outside 1..16 means no fill, and the bytes come back unchanged; a value larger
    // than the whole text gives an empty result.
    if (v < 1 || v > 16) {
        return std::string(stream);
    }
    return v > stream.size() ? std::string() : std::string(stream.substr(0, stream.size() - v));
}

std::optional<std::string> TCrypto::CifrarStreamRelleno(std::string_view plain) {
    try {
        std::string padded(plain);
        AnadirRelleno(padded);
        // Local cipher and hash keep this path apart from the member objects.
        TDCP_rijndael c;
        TDCP_sha256 h;
        return encipherFresh(padded, c, h);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> TCrypto::DescifrarStreamRelleno(std::string_view stored) {
    try {
        TDCP_rijndael c;
        TDCP_sha256 h;
        return QuitarRelleno(decipherWith(stored, c, h));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool TCrypto::CifrarArchivo(const std::filesystem::path& source,
                            const std::filesystem::path& target) {
    // The whole source is read into memory before the write, so source and target may be the same
    // path.
    const std::string plain = praxa::readFileBytes(source);
    praxa::writeFileAtomic(target, CifrarStream(plain));
    // Returns true whenever it returns; failures arrive as exceptions.
    return true;
}

std::string TCrypto::LeerArchivoCifrado(const std::filesystem::path& file) {
    const std::string stored = praxa::readFileBytes(file);
    // Empty and short files get distinct messages naming the file before any deciphering is tried.
    if (stored.empty()) {
        throw praxa::PraxaError("El fitxer \"" + file.string() +
                                "\" \u00e9s buit: no \u00e9s un fitxer xifrat v\u00e0lid.");
    }
    if (stored.size() < kHeaderSize) {
        throw praxa::PraxaError("El fitxer \"" + file.string() + "\" \u00e9s massa curt (" +
                                std::to_string(stored.size()) +
                                " bytes) per ser un fitxer xifrat: est\u00e0 malm\u00e8s o "
                                "incomplet.");
    }
    return DescifrarStream(stored);
}

std::string TCrypto::LeerTextoCifrado(const std::filesystem::path& file) {
    std::string plain = LeerArchivoCifrado(file);
    // Finds the first byte below 0x20 other than TAB, CR and LF.
    const auto noTexto = std::find_if(plain.begin(), plain.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\r' && u != '\n';
    });
    if (noTexto == plain.end()) {
        return plain;
    }
    // A cut file deciphers well up to its last, incomplete block; another pass
    // phrase gives noise from the start.
    const auto desde = static_cast<std::size_t>(noTexto - plain.begin());
    // Noise only inside the last 16 bytes of a text longer than 32 means a cut tail. With 100
    // plain bytes and the first bad byte at 90, 90 + 16 >= 100 gives the incomplete message, while
    // a bad byte at 10 points to the wrong phrase.
    if (plain.size() > 2 * kBlockSize && desde + kBlockSize >= plain.size()) {
        throw praxa::PraxaError("El fitxer \"" + file.string() +
                                "\" est\u00e0 incomplet o malm\u00e8s: el final no es pot "
                                "desxifrar.");
    }
    throw praxa::PraxaError("El fitxer \"" + file.string() +
                            "\" no es pot desxifrar amb la frase de pas de praxa.ini: s'ha "
                            "xifrat amb una altra frase de pas o est\u00e0 malm\u00e8s.");
}

void TCrypto::EscribirArchivoCifrado(const std::filesystem::path& file, std::string_view plain,
                                     unsigned mode) {
    praxa::writeFileAtomic(file, CifrarStream(plain), mode);
}

std::string TCrypto::HashSHA256(std::string_view text) {
    TDCP_sha256 h;
    unsigned char digest[32];
    h.Init();
    h.UpdateStr(text);
    h.Final(digest);
    // Upper-case hex, the form unsealList compares against.
    return DigestToHex(digest, sizeof digest, true);
}

std::string TCrypto::HashMD5(std::string_view bytes) {
    TDCP_md5 h;
    unsigned char digest[16];
    h.Init();
    h.UpdateStream(bytes);
    h.Final(digest);
    std::string hex = DigestToHex(digest, sizeof digest, true);
    // Leading zeros are stripped, so a digest whose hex begins 003F gives text starting 3F.
    const auto first = hex.find_first_not_of('0');
    return first == std::string::npos ? std::string() : hex.substr(first);
}
