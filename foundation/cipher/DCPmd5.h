/*
 * Declares the MD5 hash: identifier 16, a 128-bit digest, with the work done by OpenSSL.
 */
#pragma once

#include "foundation/cipher/DCPcrypt2.h"

class TDCP_md5 : public TDCP_hash {
public:
    TDCP_md5();
    int GetId() const override { return 16; }
    std::string GetAlgorithm() const override { return "MD5"; }
    int GetHashSize() const override { return 128; }
    bool SelfTest() override;
};
