/*
 * Binds the hash base class to OpenSSL's MD5 and checks it against two known digests.
 */
#include "foundation/cipher/DCPmd5.h"

#include <openssl/evp.h>

TDCP_md5::TDCP_md5() : TDCP_hash(EVP_md5()) {}

bool TDCP_md5::SelfTest() {
    // RFC 1321 test suite.
    return checkVector("abc", "900150983cd24fb0d6963f7d28e17f72") &&
           checkVector("message digest", "f96b697d7cb7938d525a2f31aaf161d0");
}
