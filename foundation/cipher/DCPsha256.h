/*
 * Declares the SHA-256 hash: identifier 28, a 256-bit digest, computed by OpenSSL.
 */
#pragma once

#include "foundation/cipher/DCPcrypt2.h"

class TDCP_sha256 : public TDCP_hash {
public:
    TDCP_sha256();
    int GetId() const override { return 28; }
    std::string GetAlgorithm() const override { return "SHA256"; }
    int GetHashSize() const override { return 256; }
    bool SelfTest() override;
};
