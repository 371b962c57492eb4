/*
 * Binds the hash base class to OpenSSL's SHA-256, and SelfTest compares the digests of two short
 * messages with their known hex values.
 */
#include "foundation/cipher/DCPsha256.h"

#include <openssl/evp.h>

TDCP_sha256::TDCP_sha256() : TDCP_hash(EVP_sha256()) {}

bool TDCP_sha256::SelfTest() {
    // FIPS 180-2 examples.
    return checkVector("abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad") &&
           checkVector("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}
