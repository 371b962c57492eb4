/*
 * Supplies the single-block AES primitive under TDCP_blockcipher128 using three OpenSSL contexts:
 * ECB encryption, ECB decryption, and CBC encryption of whole runs. InitKey keys all three from
 * one zero-padded key buffer. The ECB methods each handle one 16-byte block, while decryptBlocks
 * and encryptBlocksCBC pass many blocks per OpenSSL call. Burn resets the contexts, so a new key
 * must go through Init again.
 */
#include "foundation/cipher/DCPrijndael.h"

#include <algorithm>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/evp.h>

TDCP_rijndael::TDCP_rijndael()
    : enc_(EVP_CIPHER_CTX_new()), dec_(EVP_CIPHER_CTX_new()), cbc_(EVP_CIPHER_CTX_new()) {
    // If any allocation failed, all three contexts are freed (freeing null does nothing in
    // OpenSSL) before throwing, because the destructor will not run.
    if (!enc_ || !dec_ || !cbc_) {
        EVP_CIPHER_CTX_free(enc_);
        EVP_CIPHER_CTX_free(dec_);
        EVP_CIPHER_CTX_free(cbc_);
        throw EDCP_cipher("Out of memory");
    }
}

TDCP_rijndael::~TDCP_rijndael() {
    EVP_CIPHER_CTX_free(enc_);
    EVP_CIPHER_CTX_free(dec_);
    EVP_CIPHER_CTX_free(cbc_);
}

void TDCP_rijndael::InitKey(const void* key, unsigned sizeBits) {
    // The key's bytes, zero-filled; the key size picks the round count.
    unsigned char k[32] = {};
    // Only whole bytes are copied, so a 160-bit key gives 20 bytes and selects AES-192 with four
    // zero bytes added.
    const unsigned n = sizeBits / 8;
    std::memcpy(k, key, n);
    const EVP_CIPHER* algo = n <= 16   ? EVP_aes_128_ecb()
                             : n <= 24 ? EVP_aes_192_ecb()
                                       : EVP_aes_256_ecb();
    const EVP_CIPHER* chained = n <= 16   ? EVP_aes_128_cbc()
                                : n <= 24 ? EVP_aes_192_cbc()
                                          : EVP_aes_256_cbc();
    rounds_ = n <= 16 ? 10 : n <= 24 ? 12 : 14;
    const bool ok = EVP_EncryptInit_ex(enc_, algo, nullptr, k, nullptr) == 1 &&
                    EVP_DecryptInit_ex(dec_, algo, nullptr, k, nullptr) == 1 &&
                    EVP_EncryptInit_ex(cbc_, chained, nullptr, k, nullptr) == 1;
    // The buffer is wiped before ok is checked, so the copy is cleared on failure too.
    OPENSSL_cleanse(k, sizeof k);
    if (!ok) {
        throw EDCP_cipher("Key schedule failed");
    }
    // With padding on, a decrypting context holds back its last block; with it off, each Update
    // returns all its input, as the len checks expect.
    EVP_CIPHER_CTX_set_padding(enc_, 0);
    EVP_CIPHER_CTX_set_padding(dec_, 0);
    EVP_CIPHER_CTX_set_padding(cbc_, 0);
}

void TDCP_rijndael::Burn() {
    EVP_CIPHER_CTX_reset(enc_);
    EVP_CIPHER_CTX_reset(dec_);
    EVP_CIPHER_CTX_reset(cbc_);
    rounds_ = 0;
    TDCP_blockcipher128::Burn();
}

void TDCP_rijndael::EncryptECB(const void* in, void* out) {
    checkInitialized();
    int len = 0;
    if (EVP_EncryptUpdate(enc_, static_cast<unsigned char*>(out), &len,
                          static_cast<const unsigned char*>(in), 16) != 1 ||
        len != 16) {
        throw EDCP_blockcipher("Block encryption failed");
    }
}

void TDCP_rijndael::DecryptECB(const void* in, void* out) {
    checkInitialized();
    int len = 0;
    if (EVP_DecryptUpdate(dec_, static_cast<unsigned char*>(out), &len,
                          static_cast<const unsigned char*>(in), 16) != 1 ||
        len != 16) {
        throw EDCP_blockcipher("Block decryption failed");
    }
}

namespace {
// Runs short enough for the int lengths of the EVP calls.
constexpr std::size_t kRunBlocks = 64 * 1024;
} // namespace

void TDCP_rijndael::decryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks) {
    checkInitialized();
    // Each run of up to 65536 blocks is one OpenSSL call, and because ECB blocks are independent,
    // splitting them changes nothing.
    for (std::size_t done = 0; done < blocks;) {
        const std::size_t n = std::min(kRunBlocks, blocks - done);
        int len = 0;
        if (EVP_DecryptUpdate(dec_, out + 16 * done, &len, in + 16 * done,
                              static_cast<int>(16 * n)) != 1 ||
            len != static_cast<int>(16 * n)) {
            throw EDCP_blockcipher("Block decryption failed");
        }
        done += n;
    }
}

void TDCP_rijndael::encryptBlocksCBC(const unsigned char* in, unsigned char* out,
                                     std::size_t blocks, unsigned char* cv) {
    checkInitialized();
    for (std::size_t done = 0; done < blocks;) {
        const std::size_t n = std::min(kRunBlocks, blocks - done);
        int len = 0;
        // Passing only the IV to EVP_EncryptInit_ex keeps the key and restarts the CBC chain from
        // cv for this run.
        if (EVP_EncryptInit_ex(cbc_, nullptr, nullptr, nullptr, cv) != 1 ||
            EVP_EncryptUpdate(cbc_, out + 16 * done, &len, in + 16 * done,
                              static_cast<int>(16 * n)) != 1 ||
            len != static_cast<int>(16 * n)) {
            throw EDCP_blockcipher("Block encryption failed");
        }
        done += n;
        // cv becomes the run's last cipher block, which chains the next run and the caller's cv_.
        std::memcpy(cv, out + 16 * (done - 1), 16);
    }
}

bool TDCP_rijndael::SelfTest() {
    // FIPS 197 appendix C.3 (AES-256).
    static const unsigned char key[32] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                          11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                          22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
    static const unsigned char plain[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                            0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    static const unsigned char cipher[16] = {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf,
                                             0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89};
    unsigned char block[16];
    // Init replaces any key set before and, with no vector, computes the IV from the key; Burn at
    // the end leaves the object uninitialized.
    Init(key, 256, nullptr);
    EncryptECB(plain, block);
    bool ok = std::memcmp(block, cipher, 16) == 0;
    // Decrypts in place and expects the original plain block back.
    DecryptECB(block, block);
    ok = ok && std::memcmp(block, plain, 16) == 0;
    Burn();
    return ok;
}
