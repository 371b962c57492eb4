// The stored-file cipher. An enciphered file is 8 salt bytes, 16 initial-vector
// bytes and the AES-256 CBC cipher text (as long as the plain text; a final
// partial block is XORed with E(chaining value)). The key is SHA-256 of the salt
// followed by the pass phrase, read from praxa.ini ([cipher] passphrase).
//
// Everything happens in memory: readers decipher into memory and writers go
// through writeFileAtomic, so no plain copy of a stored file reaches the disk.
#pragma once

#include "foundation/cipher/DCPrijndael.h"
#include "foundation/cipher/DCPsha256.h"
#include "foundation/system/FileIO.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class TCrypto {
public:
    using Salt = std::array<unsigned char, 8>;
    using InitVector = std::array<unsigned char, 16>;

    // Reads the pass phrase from the settings; a missing or unusable setting
    // raises praxa::PraxaError with a text that says what to fix.
    TCrypto();
    ~TCrypto();
    TCrypto(const TCrypto&) = delete;
    TCrypto& operator=(const TCrypto&) = delete;

    // Plain bytes to the stored form (new salt and vector each time).
    std::string CifrarStream(std::string_view plain);
    // Stored form to plain bytes; fewer than 24 bytes raise "Stream read error".
    std::string DescifrarStream(std::string_view stored);
    // The same two for a large file, without a second copy of it: the plain text
    // that `produce` hands over in pieces becomes the stored form, handed to
    // `write` in pieces (the bytes CifrarStream gives); and a stored form is
    // deciphered in its own buffer, which ends holding the plain bytes.
    void CifrarPorPartes(const std::function<void(const praxa::WritePiece&)>& produce,
                         const praxa::WritePiece& write);
    void DescifrarEnSitio(std::string& stored);
    // The stored form with the salt and vector given (known-answer checks and
    // reproducible fixtures).
    std::string CifrarConSalYVector(std::string_view plain, const Salt& salt, const InitVector& iv);

    // Padded variant: the plain text gets k bytes of value k (1..16) first.
    // Any failure gives no result instead of raising.
    std::optional<std::string> CifrarStreamRelleno(std::string_view plain);
    std::optional<std::string> DescifrarStreamRelleno(std::string_view stored);
    // Appends the fill bytes to `stream` and returns a copy of the padded bytes.
    static std::string AnadirRelleno(std::string& stream);
    // Drops the last v bytes when the last byte v is 1..16; else keeps all.
    static std::string QuitarRelleno(std::string_view stream);

    // Enciphers a file into another (or the same) file; the target is replaced
    // atomically. Errors raise PraxaError naming the file.
    bool CifrarArchivo(const std::filesystem::path& source, const std::filesystem::path& target);
    // Reads a stored file and gives its plain bytes; errors name the file.
    std::string LeerArchivoCifrado(const std::filesystem::path& file);
    // The same for a stored text (every stored file of the program is one): plain
    // bytes that hold a control character other than TAB, CR and LF are no text,
    // which is what deciphering with another pass phrase, or a damaged file, gives;
    // that raises PraxaError naming the file and the pass phrase's setting, or,
    // when only the last cipher block is noise, saying the file is incomplete.
    std::string LeerTextoCifrado(const std::filesystem::path& file);
    // Writes plain bytes as a stored file, atomically (a failure keeps the old file).
    void EscribirArchivoCifrado(const std::filesystem::path& file, std::string_view plain,
                                unsigned mode = 0644);

    // SHA-256 of the text's single-byte characters: 64 upper-case hex digits.
    static std::string HashSHA256(std::string_view text);
    // MD5 of the bytes as upper-case hex without leading '0' characters.
    static std::string HashMD5(std::string_view bytes);

private:
    // Keys the cipher from the pass phrase and the salt, in CBC mode from the vector.
    void keyCipher(TDCP_rijndael& cifrador, TDCP_sha256& hash, const unsigned char* salt,
                   const void* iv);
    std::string cipherWith(std::string_view plain, const Salt& salt, const InitVector& iv,
                           TDCP_rijndael& cifrador, TDCP_sha256& hash);
    std::string decipherWith(std::string_view stored, TDCP_rijndael& cifrador, TDCP_sha256& hash);
    std::string encipherFresh(std::string_view plain, TDCP_rijndael& cifrador, TDCP_sha256& hash);

    std::string clave; // Latin-1 bytes of the pass phrase
    TDCP_rijndael cifrador;
    TDCP_sha256 hash;
};
