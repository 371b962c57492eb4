/*
 * Implements the shared life cycle of hashes and ciphers. TDCP_hash wraps an OpenSSL digest
 * context: Init resets and starts it, Update feeds it, and Final writes the digest and resets it,
 * with fInitialized gating Update and Final. TDCP_cipher checks key sizes and turns strings into
 * same-length Base64 text through the virtual Encrypt and Decrypt, which TDCP_blockcipher routes
 * to one mode method chosen by CipherMode.
 */
#include "foundation/cipher/DCPcrypt2.h"

#include "foundation/cipher/DCPbase64.h"

#include <openssl/evp.h>
#include <vector>

std::string DigestToHex(const unsigned char* bytes, std::size_t size, bool upperCase) {
    // Each byte gives two digits, high nibble first, so 0x3C gives "3c" or "3C".
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

TDCP_hash::TDCP_hash(const evp_md_st* md) : md_(md), ctx_(EVP_MD_CTX_new()) {
    if (!ctx_) {
        throw EDCP_hash("Out of memory");
    }
}

TDCP_hash::~TDCP_hash() {
    // Wipe whatever state is left before the memory goes back.
    EVP_MD_CTX_free(ctx_);
}

void TDCP_hash::Init() {
    // Burning first means Init also restarts a digest that was partly fed.
    Burn();
    if (EVP_DigestInit_ex(ctx_, md_, nullptr) != 1) {
        throw EDCP_hash("Hash initialization failed");
    }
    fInitialized = true;
}

void TDCP_hash::Burn() {
    EVP_MD_CTX_reset(ctx_);
    fInitialized = false;
}

void TDCP_hash::Update(const void* buffer, std::size_t size) {
    if (!fInitialized) {
        throw EDCP_hash("Hash not initialized");
    }
    // Zero-length input skips the OpenSSL call, so an empty buffer changes nothing.
    if (size > 0 && EVP_DigestUpdate(ctx_, buffer, size) != 1) {
        throw EDCP_hash("Hash update failed");
    }
}

void TDCP_hash::Final(unsigned char* digest) {
    if (!fInitialized) {
        throw EDCP_hash("Hash not initialized");
    }
    unsigned int len = 0;
    const int ok = EVP_DigestFinal_ex(ctx_, digest, &len);
    // The context is reset before any failure is reported, so after Final the object needs Init
    // again whether or not it succeeded.
    Burn();
    if (ok != 1) {
        throw EDCP_hash("Hash finalization failed");
    }
}

void TDCP_hash::UpdateStream(std::string_view stream) {
    for (std::size_t pos = 0; pos < stream.size(); pos += kDcpChunkSize) {
        // substr clamps the last chunk, so 20000 bytes go in as 8192, 8192 and 3616.
        const auto chunk = stream.substr(pos, kDcpChunkSize);
        Update(chunk.data(), chunk.size());
    }
}

void TDCP_hash::UpdateStr(std::string_view text) {
    Update(text.data(), text.size());
}

bool TDCP_hash::checkVector(std::string_view data, std::string_view expectedHex) {
    // GetHashSize is in bits, so MD5's 128 gives a 16-byte buffer.
    std::vector<unsigned char> digest(static_cast<std::size_t>(GetHashSize() / 8));
    Init();
    UpdateStr(data);
    Final(digest.data());
    return DigestToHex(digest.data(), digest.size(), false) == expectedHex;
}

void TDCP_cipher::Init(const void* /*key*/, unsigned sizeBits, const void* /*initVector*/) {
    // Re-initializing first wipes the previous key through the virtual Burn.
    if (fInitialized) {
        Burn();
    }
    // The size must be positive, a multiple of 4 bits and no larger than GetMaxKeySize.
    if (sizeBits == 0 || (sizeBits & 3) != 0 || static_cast<int>(sizeBits) > GetMaxKeySize()) {
        throw EDCP_cipher("Invalid key size");
    }
}

void TDCP_cipher::Burn() {
    fInitialized = false;
}

std::string TDCP_cipher::EncryptString(std::string_view text) {
    // The text is enciphered into a buffer of the same length, then Base64-encoded.
    std::string bytes(text.size(), '\0');
    Encrypt(text.data(), bytes.data(), bytes.size());
    return Base64EncodeStr(bytes);
}

std::string TDCP_cipher::DecryptString(std::string_view base64) {
    std::string bytes = Base64DecodeStr(base64);
    std::string out(bytes.size(), '\0');
    Decrypt(bytes.data(), out.data(), out.size());
    return out;
}

void TDCP_blockcipher::checkInitialized() const {
    if (!fInitialized) {
        throw EDCP_blockcipher("Cipher not initialized");
    }
}

void TDCP_blockcipher::Encrypt(const void* in, void* out, std::size_t size) {
    switch (CipherMode) {
    case cmCBC:
        return EncryptCBC(in, out, size);
    case cmCFB8bit:
        return EncryptCFB8bit(in, out, size);
    case cmCFBblock:
        return EncryptCFBblock(in, out, size);
    case cmOFB:
        return EncryptOFB(in, out, size);
    case cmCTR:
        return EncryptCTR(in, out, size);
    }
}

void TDCP_blockcipher::Decrypt(const void* in, void* out, std::size_t size) {
    switch (CipherMode) {
    case cmCBC:
        return DecryptCBC(in, out, size);
    case cmCFB8bit:
        return DecryptCFB8bit(in, out, size);
    case cmCFBblock:
        return DecryptCFBblock(in, out, size);
    case cmOFB:
        return DecryptOFB(in, out, size);
    case cmCTR:
        return DecryptCTR(in, out, size);
    }
}

namespace {
// The text forms always use byte-wise feedback, whatever mode is set.
class ModeScope {
public:
    // Saves the mode and restores it in the destructor, so the mode comes back even when the
    // string call throws.
    ModeScope(TDCP_blockcipher& c, TDCP_ciphermode m) : c_(c), saved_(c.CipherMode) {
        c_.CipherMode = m;
    }
    ~ModeScope() { c_.CipherMode = saved_; }

private:
    TDCP_blockcipher& c_;
    TDCP_ciphermode saved_;
};
} // namespace

std::string TDCP_blockcipher::EncryptString(std::string_view text) {
    // The chaining value still advances, so string calls continue the same chain as Encrypt.
    ModeScope scope(*this, cmCFB8bit);
    return TDCP_cipher::EncryptString(text);
}

std::string TDCP_blockcipher::DecryptString(std::string_view base64) {
    ModeScope scope(*this, cmCFB8bit);
    return TDCP_cipher::DecryptString(base64);
}
