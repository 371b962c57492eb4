/*
 * Implements the chaining modes for 16-byte blocks on top of the subclass's single-block
 * EncryptECB and DecryptECB. Init stores the initial vector in iv_, and Reset copies it to cv_,
 * the chaining value that every mode reads and advances, so consecutive calls continue one stream
 * until Reset or SetIV. CBC goes through the overridable decryptBlocks and encryptBlocksCBC so
 * that a subclass can process runs, while CFB, OFB and CTR use EncryptECB only. Every mode throws
 * through checkInitialized before Init or after Burn.
 */
#include "foundation/cipher/DCPblockciphers.h"

#include <algorithm>
#include <cstring>
#include <openssl/crypto.h>

namespace {

void xorInto(unsigned char* out, const unsigned char* a, const unsigned char* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = a[i] ^ b[i];
    }
}

} // namespace

TDCP_blockcipher128::TDCP_blockcipher128() {
    // Before Init and after Burn, both vectors hold all 0xFF bytes.
    std::memset(iv_, 0xFF, sizeof iv_);
    std::memset(cv_, 0xFF, sizeof cv_);
}

void TDCP_blockcipher128::Init(const void* key, unsigned sizeBits, const void* initVector) {
    TDCP_blockcipher::Init(key, sizeBits, initVector);
    InitKey(key, sizeBits);
    // This is set before the branch below because EncryptECB refuses to run on an uninitialized
    // object.
    fInitialized = true;
    if (initVector) {
        std::memcpy(iv_, initVector, 16);
    } else {
        std::memset(iv_, 0, 16);
        EncryptECB(iv_, iv_);
    }
    Reset();
}

void TDCP_blockcipher128::Burn() {
    OPENSSL_cleanse(iv_, sizeof iv_);
    OPENSSL_cleanse(cv_, sizeof cv_);
    std::memset(iv_, 0xFF, sizeof iv_);
    std::memset(cv_, 0xFF, sizeof cv_);
    TDCP_blockcipher::Burn();
}

void TDCP_blockcipher128::Reset() {
    checkInitialized();
    std::memcpy(cv_, iv_, 16);
}

void TDCP_blockcipher128::SetIV(const void* value) {
    checkInitialized();
    std::memcpy(iv_, value, 16);
    Reset();
}

void TDCP_blockcipher128::GetIV(void* value) {
    checkInitialized();
    // Returns the current chaining value rather than the stored initial vector, so after
    // enciphering it gives the point where the next call would continue.
    std::memcpy(value, cv_, 16);
}

void TDCP_blockcipher128::decryptBlocks(const unsigned char* in, unsigned char* out,
                                        std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b) {
        DecryptECB(in + 16 * b, out + 16 * b);
    }
}

void TDCP_blockcipher128::encryptBlocksCBC(const unsigned char* in, unsigned char* out,
                                           std::size_t blocks, unsigned char* cv) {
    unsigned char block[16];
    for (std::size_t b = 0; b < blocks; ++b) {
        xorInto(block, in + 16 * b, cv, 16);
        EncryptECB(block, block);
        std::memcpy(cv, block, 16);
        std::memcpy(out + 16 * b, block, 16);
    }
}

void TDCP_blockcipher128::EncryptCBC(const void* inBuf, void* outBuf, std::size_t size) {
    checkInitialized();
    auto in = static_cast<const unsigned char*>(inBuf);
    auto out = static_cast<unsigned char*>(outBuf);
    // whole is size rounded down to a multiple of 16; for 37 bytes it is 32, leaving a 5-byte
    // tail.
    const std::size_t whole = size / 16 * 16;
    encryptBlocksCBC(in, out, whole / 16, cv_);
    if (whole < size) {
        // The tail is XORed with E(chaining value), which also becomes the new chaining value.
        EncryptECB(cv_, cv_);
        xorInto(out + whole, in + whole, cv_, size - whole);
    }
}

void TDCP_blockcipher128::DecryptCBC(const void* inBuf, void* outBuf, std::size_t size) {
    checkInitialized();
    auto in = static_cast<const unsigned char*>(inBuf);
    auto out = static_cast<unsigned char*>(outBuf);
    // Each plain block is its deciphered block XOR the cipher block before it, so
    // runs of blocks are deciphered at once and chained afterwards.
    constexpr std::size_t kRun = 4096;
    unsigned char saved[kRun]; // in and out may be the same buffer
    unsigned char plain[kRun];
    const std::size_t whole = size / 16 * 16;
    // Runs are at most 4096 bytes. The first block of a run chains from cv_ and the rest from the
    // saved cipher block before each, and cv_ ends on the run's last cipher block so that the next
    // run or call continues the chain.
    for (std::size_t i = 0; i < whole; i += kRun) {
        const std::size_t n = std::min(kRun, whole - i);
        std::memcpy(saved, in + i, n);
        decryptBlocks(saved, plain, n / 16);
        xorInto(out + i, plain, cv_, 16);
        xorInto(out + i + 16, plain + 16, saved, n - 16);
        std::memcpy(cv_, saved + n - 16, 16);
    }
    if (whole < size) {
        // Uses the same tail handling as EncryptCBC, so both sides derive the same keystream for
        // the final partial block.
        EncryptECB(cv_, cv_);
        xorInto(out + whole, in + whole, cv_, size - whole);
    }
}

void TDCP_blockcipher128::EncryptCFB8bit(const void* inBuf, void* outBuf, std::size_t size) {
    checkInitialized();
    auto in = static_cast<const unsigned char*>(inBuf);
    auto out = static_cast<unsigned char*>(outBuf);
    unsigned char t[16];
    for (std::size_t i = 0; i < size; ++i) {
        EncryptECB(cv_, t);
        out[i] = in[i] ^ t[0];
        // Shifts the 16-byte register left by one byte and appends the cipher byte, so each byte
        // costs one full block encryption.
        std::memmove(cv_, cv_ + 1, 15);
        cv_[15] = out[i];
    }
}

void TDCP_blockcipher128::DecryptCFB8bit(const void* inBuf, void* outBuf, std::size_t size) {
    checkInitialized();
    auto in = static_cast<const unsigned char*>(inBuf);
    auto out = static_cast<unsigned char*>(outBuf);
    unsigned char t[16];
    for (std::size_t i = 0; i < size; ++i) {
        // The cipher byte is read before out[i] is written, since that may be the same byte.
        const unsigned char c = in[i];
        EncryptECB(cv_, t);
        out[i] = c ^ t[0];
        std::memmove(cv_, cv_ + 1, 15);
        cv_[15] = c;
    }
}

// CFB with block feedback and OFB differ only in what becomes the next chaining
// value: the cipher text (CFB) or the keystream itself (OFB).
void TDCP_blockcipher128::blockFeedback(const unsigned char* in, unsigned char* out,
                                        std::size_t size, bool cipherFeedsBack, bool decrypt) {
    checkInitialized();
    unsigned char saved[16];
    std::size_t i = 0;
    for (; i + 16 <= size; i += 16) {
        // Copied first because out and in may overlap, and decryption feeds back the input cipher
        // text.
        std::memcpy(saved, in + i, 16);
        EncryptECB(cv_, cv_);
        xorInto(out + i, saved, cv_, 16);
        if (cipherFeedsBack) {
            std::memcpy(cv_, decrypt ? saved : out + i, 16);
        }
    }
    // A partial last block uses only the first size - i bytes of E(chaining value), which stays in
    // cv_.
    if (i < size) {
        EncryptECB(cv_, cv_);
        xorInto(out + i, in + i, cv_, size - i);
    }
}

void TDCP_blockcipher128::EncryptCFBblock(const void* in, void* out, std::size_t size) {
    blockFeedback(static_cast<const unsigned char*>(in), static_cast<unsigned char*>(out), size,
                  true, false);
}

void TDCP_blockcipher128::DecryptCFBblock(const void* in, void* out, std::size_t size) {
    blockFeedback(static_cast<const unsigned char*>(in), static_cast<unsigned char*>(out), size,
                  true, true);
}

void TDCP_blockcipher128::EncryptOFB(const void* in, void* out, std::size_t size) {
    blockFeedback(static_cast<const unsigned char*>(in), static_cast<unsigned char*>(out), size,
                  false, false);
}

void TDCP_blockcipher128::DecryptOFB(const void* in, void* out, std::size_t size) {
    // OFB only XORs with the keystream, so decrypting is the same operation.
    EncryptOFB(in, out, size);
}

void TDCP_blockcipher128::EncryptCTR(const void* inBuf, void* outBuf, std::size_t size) {
    checkInitialized();
    auto in = static_cast<const unsigned char*>(inBuf);
    auto out = static_cast<unsigned char*>(outBuf);
    unsigned char t[16];
    for (std::size_t i = 0; i < size; i += 16) {
        EncryptECB(cv_, t);
        // cv_ is incremented after use, carrying from the last byte leftward, so ...00 FF becomes
        // ...01 00.
        for (int k = 15; k >= 0; --k) { // 128-bit big-endian counter
            if (++cv_[k] != 0) {
                break;
            }
        }
        // A short last block uses only part of its keystream but still consumes one counter value,
        // so the next call starts on a fresh counter.
        xorInto(out + i, in + i, t, size - i < 16 ? size - i : 16);
    }
}

void TDCP_blockcipher128::DecryptCTR(const void* in, void* out, std::size_t size) {
    // The keystream is XORed in either direction, so decryption is the same as encryption.
    EncryptCTR(in, out, size);
}
