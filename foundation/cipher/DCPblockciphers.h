// Chaining modes over 128-bit blocks. The chaining value lives in the object
// between calls, so a text enciphered in several calls is one chain.
#pragma once

#include "foundation/cipher/DCPcrypt2.h"

class TDCP_blockcipher128 : public TDCP_blockcipher {
public:
    int GetBlockSize() const override { return 128; }

    // Key schedule, then the given initial vector or, without one, E(zero block).
    void Init(const void* key, unsigned sizeBits, const void* initVector) override;
    void Burn() override;
    void Reset() override;
    void SetIV(const void* value) override;
    void GetIV(void* value) override;

    // CBC; a final partial block is XORed with E(chaining value), so the output
    // is exactly as long as the input.
    void EncryptCBC(const void* in, void* out, std::size_t size) override;
    void DecryptCBC(const void* in, void* out, std::size_t size) override;
    void EncryptCFB8bit(const void* in, void* out, std::size_t size) override;
    void DecryptCFB8bit(const void* in, void* out, std::size_t size) override;
    void EncryptCFBblock(const void* in, void* out, std::size_t size) override;
    void DecryptCFBblock(const void* in, void* out, std::size_t size) override;
    void EncryptOFB(const void* in, void* out, std::size_t size) override;
    void DecryptOFB(const void* in, void* out, std::size_t size) override;
    void EncryptCTR(const void* in, void* out, std::size_t size) override;
    void DecryptCTR(const void* in, void* out, std::size_t size) override;

protected:
    TDCP_blockcipher128();

    // Many blocks in one call: ECB decryption, and CBC encryption chained from
    // `cv` (left at the last cipher block). Both may work in place. The defaults
    // go block by block; a cipher may do a run at once.
    virtual void decryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks);
    virtual void encryptBlocksCBC(const unsigned char* in, unsigned char* out, std::size_t blocks,
                                  unsigned char* cv);

private:
    void blockFeedback(const unsigned char* in, unsigned char* out, std::size_t size,
                       bool cipherFeedsBack, bool decrypt);

    unsigned char iv_[16];
    unsigned char cv_[16];
};
