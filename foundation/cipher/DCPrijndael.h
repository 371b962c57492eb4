// Rijndael with a 128-bit block: AES-128/192/256 by key size.
#pragma once

#include "foundation/cipher/DCPblockciphers.h"

struct evp_cipher_ctx_st;

class TDCP_rijndael : public TDCP_blockcipher128 {
public:
    TDCP_rijndael();
    ~TDCP_rijndael() override;

    int GetId() const override { return 9; }
    std::string GetAlgorithm() const override { return "Rijndael"; }
    int GetMaxKeySize() const override { return 256; }
    bool SelfTest() override;

    void InitKey(const void* key, unsigned sizeBits) override;
    void Burn() override;
    void EncryptECB(const void* in, void* out) override;
    void DecryptECB(const void* in, void* out) override;

    // 10, 12 or 14 once a key is set; 0 after Burn.
    int Rounds() const { return rounds_; }

protected:
    void decryptBlocks(const unsigned char* in, unsigned char* out, std::size_t blocks) override;
    void encryptBlocksCBC(const unsigned char* in, unsigned char* out, std::size_t blocks,
                          unsigned char* cv) override;

private:
    evp_cipher_ctx_st* enc_;
    evp_cipher_ctx_st* dec_;
    evp_cipher_ctx_st* cbc_; // CBC encryption of whole runs
    int rounds_ = 0;
};
