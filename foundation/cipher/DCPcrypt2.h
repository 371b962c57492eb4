// Base classes of the cipher library: hashes and ciphers with the library's
// identifiers, names and life cycle (start, feed, finish/wipe). The algorithms
// themselves come from OpenSSL libcrypto; what lives here is how the stored
// files have always combined them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct evp_md_st;
struct evp_md_ctx_st;

class EDCP_hash : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EDCP_cipher : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EDCP_blockcipher : public EDCP_cipher {
public:
    using EDCP_cipher::EDCP_cipher;
};

// Digest bytes as hexadecimal digits, first byte first.
std::string DigestToHex(const unsigned char* bytes, std::size_t size, bool upperCase);

// Streams are processed in reads of this size; the results do not depend on it.
constexpr std::size_t kDcpChunkSize = 8192;

// A message digest. Start with Init, feed with Update*, Final writes the digest
// (GetHashSize() / 8 bytes) and wipes the object.
class TDCP_hash {
public:
    virtual ~TDCP_hash();
    TDCP_hash(const TDCP_hash&) = delete;
    TDCP_hash& operator=(const TDCP_hash&) = delete;

    virtual int GetId() const { return -1; }
    virtual std::string GetAlgorithm() const { return {}; }
    virtual int GetHashSize() const { return -1; }
    virtual bool SelfTest() { return false; }

    virtual void Init();
    virtual void Final(unsigned char* digest);
    virtual void Burn();
    virtual void Update(const void* buffer, std::size_t size);

    // The bytes of a stream, read in chunks of kDcpChunkSize.
    void UpdateStream(std::string_view stream);
    // The single-byte characters of a text.
    void UpdateStr(std::string_view text);

    bool Initialized() const { return fInitialized; }

protected:
    // md: the OpenSSL algorithm that does the work.
    explicit TDCP_hash(const evp_md_st* md);
    // Digest of `data` compared with `expected` (hex, lower case).
    bool checkVector(std::string_view data, std::string_view expectedHex);

private:
    const evp_md_st* md_;
    evp_md_ctx_st* ctx_;
    bool fInitialized = false;
};

// A symmetric cipher. Init with a key (and optional initial vector); Encrypt and
// Decrypt keep the chaining value between calls; Burn forgets key and state.
class TDCP_cipher {
public:
    virtual ~TDCP_cipher() = default;
    TDCP_cipher(const TDCP_cipher&) = delete;
    TDCP_cipher& operator=(const TDCP_cipher&) = delete;

    virtual int GetId() const { return -1; }
    virtual std::string GetAlgorithm() const { return {}; }
    virtual int GetMaxKeySize() const { return -1; }
    virtual bool SelfTest() { return false; }

    // sizeBits: key size in bits; initVector may be null.
    virtual void Init(const void* key, unsigned sizeBits, const void* initVector);
    virtual void Burn();
    virtual void Reset() = 0;
    virtual void Encrypt(const void* in, void* out, std::size_t size) = 0;
    virtual void Decrypt(const void* in, void* out, std::size_t size) = 0;
    // The text's bytes enciphered (same length), in Base64.
    virtual std::string EncryptString(std::string_view text);
    virtual std::string DecryptString(std::string_view base64);

    bool Initialized() const { return fInitialized; }

protected:
    TDCP_cipher() = default;
    bool fInitialized = false;
};

enum TDCP_ciphermode { cmCBC, cmCFB8bit, cmCFBblock, cmOFB, cmCTR };

class TDCP_blockcipher : public TDCP_cipher {
public:
    TDCP_ciphermode CipherMode = cmCBC;

    virtual void InitKey(const void* key, unsigned sizeBits) = 0;
    virtual int GetBlockSize() const = 0;
    virtual void SetIV(const void* value) = 0;
    virtual void GetIV(void* value) = 0;
    virtual void EncryptECB(const void* in, void* out) = 0;
    virtual void DecryptECB(const void* in, void* out) = 0;
    virtual void EncryptCBC(const void* in, void* out, std::size_t size) = 0;
    virtual void DecryptCBC(const void* in, void* out, std::size_t size) = 0;
    virtual void EncryptCFB8bit(const void* in, void* out, std::size_t size) = 0;
    virtual void DecryptCFB8bit(const void* in, void* out, std::size_t size) = 0;
    virtual void EncryptCFBblock(const void* in, void* out, std::size_t size) = 0;
    virtual void DecryptCFBblock(const void* in, void* out, std::size_t size) = 0;
    virtual void EncryptOFB(const void* in, void* out, std::size_t size) = 0;
    virtual void DecryptOFB(const void* in, void* out, std::size_t size) = 0;
    virtual void EncryptCTR(const void* in, void* out, std::size_t size) = 0;
    virtual void DecryptCTR(const void* in, void* out, std::size_t size) = 0;

    void Encrypt(const void* in, void* out, std::size_t size) override;
    void Decrypt(const void* in, void* out, std::size_t size) override;
    std::string EncryptString(std::string_view text) override;
    std::string DecryptString(std::string_view base64) override;

protected:
    TDCP_blockcipher() = default;
    void checkInitialized() const;
};
