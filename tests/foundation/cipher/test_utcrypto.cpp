/*
 * Tests the program's stored cipher form and the cipher library beneath it. By what the tests
 * check, the stored form is an 8-byte salt, a 16-byte vector, then cipher text exactly as long as
 * the plain text, so 24 bytes of overhead and no padding. The key is SHA-256 of the salt followed
 * by the Latin-1 pass phrase from the settings. Tests cover known answers, round trips, piecewise
 * and in-place work, the padded variant, digests and files. The library's modes are checked
 * against the OpenSSL EVP functions. CryptoTest points the program folder at the shipped settings
 * for each test and clears it afterwards.
 */
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIOFaults.h"

#include "foundation/app/AppPaths.h"
#include "foundation/cipher/DCPbase64.h"
#include "foundation/cipher/DCPmd5.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/IniFile.h"
#include "foundation/text/Errors.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace praxa;

namespace {

// Two upper-case digits per byte, high nibble first, so the byte 0xB7 gives "B7" and 0x0A gives
// "0A".
std::string hex(std::string_view bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Byte i is (7i + 3) mod 256, so the bytes run 3, 10, 17 and so on. Because 7 is odd, every byte
// value appears once in each 256.
std::string pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    }
    return s;
}

// A fixed salt and vector make the output repeatable; their bytes are the first 48 hex digits of
// every expected stored form below.
const TCrypto::Salt kSalt = {0, 1, 2, 3, 4, 5, 6, 7};
const TCrypto::InitVector kIv = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

// The shipped praxa.ini of the program folder holds the pass phrase.
class CryptoTest : public ::testing::Test {
protected:
    // Settings finds the pass phrase through the program folder, so it must be set before any
    // TCrypto is built. Clearing it in TearDown keeps later tests from inheriting it.
    void SetUp() override { AppPaths::setProgramDir(PRAXA_PROGRAM_DIR); }
    void TearDown() override { AppPaths::setProgramDir({}); }
};

} // namespace

// The cases are 0, 31 and 17 bytes long: only the header, one block plus a 15-byte tail, and one
// block plus a 1-byte tail.
TEST_F(CryptoTest, KnownAnswersWithFixedSaltAndVector) {
    // Computed independently from the layout: salt, vector, CBC with the final
    // partial block XORed with E(chaining value).
    struct Case {
        std::string plain;
        const char* stored;
    } cases[] = {
        {"", "0001020304050607101112131415161718191A1B1C1D1E1F"},
        {"Sol\xB7licitud PRAXA 2018, prova!!",
         "0001020304050607101112131415161718191A1B1C1D1E1FFC9EBFBB8279FF5E68DF95D455D816D8"
         "AD414A353151BA5C037D094E4E8C93"},
        {"abcdefghijklmnopq", "0001020304050607101112131415161718191A1B1C1D1E1FBE1A0D22978032"
                              "69439614E5CCD0DFE4D2"},
    };
    TCrypto c;
    for (const auto& k : cases) {
        const std::string stored = c.CifrarConSalYVector(k.plain, kSalt, kIv);
        // On failure the plain length is printed, since the plain text itself may not print.
        EXPECT_EQ(hex(stored), k.stored) << k.plain.size();
        EXPECT_EQ(c.DescifrarStream(stored), k.plain);
    }
}

TEST_F(CryptoTest, RoundTripLengthsAndFreshSalt) {
    TCrypto c;
    // The lengths sit on each edge: nothing, a lone tail (1, 15), one exact block (16), a block
    // plus one byte (17), and around the 8192-byte chunk (8192, 8193, 20000).
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 8192u, 8193u, 20000u}) {
        const std::string plain = pattern(n);
        const std::string a = c.CifrarStream(plain);
        const std::string b = c.CifrarStream(plain);
        // An assertion, so the substr calls below never run on a form shorter than its header.
        ASSERT_EQ(a.size(), n + 24);
        // Two calls on the same text must draw different salt and vector bytes, so equal headers
        // fail the test.
        EXPECT_NE(a.substr(0, 24), b.substr(0, 24)) << n;
        EXPECT_EQ(c.DescifrarStream(a), plain) << n;
        EXPECT_EQ(c.DescifrarStream(b), plain) << n;
    }
}

TEST_F(CryptoTest, PartialBlocksXorWithEncryptedChainingValue) {
    TCrypto c;
    // 15 bytes: plain XOR first bytes of E(iv); enciphering zeros exposes E(iv).
    const std::string e15 = c.CifrarConSalYVector(std::string(15, '\0'), kSalt, kIv).substr(24);
    const std::string e16 = c.CifrarConSalYVector(std::string(16, '\0'), kSalt, kIv).substr(24);
    // With a zero block, CBC gives E(iv) too, so the two must agree.
    EXPECT_EQ(e15, e16.substr(0, 15));

    // 17 bytes: one CBC block, then one byte XORed with E(first cipher block).
    const std::string plain = pattern(17);
    const std::string s17 = c.CifrarConSalYVector(plain, kSalt, kIv).substr(24);
    const std::string s16 = c.CifrarConSalYVector(plain.substr(0, 16), kSalt, kIv).substr(24);
    EXPECT_EQ(s17.substr(0, 16), s16);
    // The first cipher block becomes the chaining value. Enciphering a zero block under it yields
    // E(that block) at offset 24, because the salt, and so the key, is the same.
    TCrypto::InitVector next{};
    std::copy(s16.begin(), s16.end(), next.begin());
    const std::string eNext = c.CifrarConSalYVector(std::string(16, '\0'), kSalt, next);
    EXPECT_EQ(static_cast<char>(s17[16] ^ plain[16]), eNext[24]);
}

TEST_F(CryptoTest, ChunkingGivesOneChain) {
    // 8193 bytes go through the cipher as 8192 + 1; one call over the whole text
    // must give the same cipher text.
    const std::string plain = pattern(8193);
    TCrypto c;
    const std::string stored = c.CifrarConSalYVector(plain, kSalt, kIv);

    // Derive the key exactly as the stored form says and encipher in one call.
    const QString phrase = QString::fromUtf8(Settings::value("cipher", "passphrase")->c_str());
    const QByteArray latin1 = phrase.toLatin1();
    unsigned char key[32];
    TDCP_sha256 h;
    TDCP_rijndael whole;
    h.Init();
    // Salt first, then the phrase; hashing them in the other order would give a different key.
    h.Update(kSalt.data(), 8);
    h.Update(latin1.constData(), static_cast<std::size_t>(latin1.size()));
    h.Final(key);
    whole.Init(key, 256, kIv.data());
    std::string once(plain.size(), '\0');
    // The 8193-byte call includes a 1-byte tail, so the library's CBC must treat that tail as
    // TCrypto does for the two to match.
    whole.EncryptCBC(plain.data(), once.data(), once.size());
    EXPECT_EQ(stored.substr(24), once);
}

// A large file is enciphered in pieces of any size and deciphered in its own
// buffer: the bytes are those of the whole-text operations.
TEST_F(CryptoTest, PiecesAndInPlaceGiveTheWholeTextsBytes) {
    TCrypto c;
    // For n = 15 the pieces are 1, 2, 3, 4 and 5 bytes and end exactly at 15. For n = 16 a sixth
    // piece starts at 15 and substr cuts it to 1 byte.
    for (const std::size_t n : {0, 15, 16, 8191, 8192, 8193, 70001}) {
        SCOPED_TRACE(n);
        const std::string plain = pattern(n);
        std::string stored;
        // The first lambda is handed a writer and feeds it plain pieces. The second receives
        // stored bytes, header included, so the whole is n + 24.
        c.CifrarPorPartes(
            [&plain](const WritePiece& write) {
                // Pieces of 1, 2, 3... bytes: none of them on a block's edge.
                for (std::size_t pos = 0, len = 1; pos < plain.size(); pos += len++) {
                    write(std::string_view(plain).substr(pos, len));
                }
            },
            [&stored](std::string_view piece) { stored.append(piece); });
        ASSERT_EQ(stored.size(), n + 24);
        EXPECT_EQ(c.DescifrarStream(stored), plain);
        // The same salt and vector give the same stored form as one call.
        TCrypto::Salt salt;
        TCrypto::InitVector iv;
        // Enciphering the text again in one call with the header's own salt and vector must
        // reproduce the piecewise result byte for byte.
        std::copy_n(reinterpret_cast<const unsigned char*>(stored.data()), 8, salt.begin());
        std::copy_n(reinterpret_cast<const unsigned char*>(stored.data()) + 8, 16, iv.begin());
        EXPECT_EQ(c.CifrarConSalYVector(plain, salt, iv), stored);
        // Deciphering in place turns the stored form back into the plain text in the same string,
        // dropping the 24 header bytes.
        c.DescifrarEnSitio(stored);
        EXPECT_EQ(stored, plain);
    }
    // One byte short of the header.
    std::string corto(23, 'x');
    EXPECT_THROW(c.DescifrarEnSitio(corto), PraxaError);
}

TEST_F(CryptoTest, TooShortStoredFormRaises) {
    TCrypto c;
    // Each of these lengths is below the 24-byte header. FAIL is reached only if no exception
    // comes.
    for (std::size_t n : {0u, 1u, 23u}) {
        try {
            c.DescifrarStream(std::string(n, 'x'));
            FAIL() << n;
        } catch (const PraxaError& e) {
            EXPECT_STREQ(e.what(), "Stream read error");
        }
    }
    // Exactly a header with no cipher text deciphers to an empty text.
    EXPECT_EQ(c.DescifrarStream(std::string(24, 'x')), "");
}

TEST_F(CryptoTest, PaddedVariant) {
    TCrypto c;
    // The cipher length is the plain length rounded up to a multiple of 16, with a whole block
    // added when it is already one: 16 gives 32, 20 gives 32, 0 gives 16 and 31 gives 32.
    for (auto [n, cipherLen] : {std::pair{16u, 32u}, {20u, 32u}, {0u, 16u}, {31u, 32u}}) {
        const std::string plain = pattern(n);
        const auto stored = c.CifrarStreamRelleno(plain);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), 24 + cipherLen) << n;
        EXPECT_EQ(c.DescifrarStreamRelleno(*stored), plain) << n;
    }
    // A form shorter than its header gives no value instead of throwing.
    EXPECT_FALSE(c.DescifrarStreamRelleno("short"));

    std::string s = "abcd";
    // Four bytes need 12 more to fill a block, so 12 bytes of value 12 are added. The size check
    // that follows shows the argument itself is extended.
    EXPECT_EQ(TCrypto::AnadirRelleno(s), "abcd" + std::string(12, '\x0C'));
    EXPECT_EQ(s.size(), 16u);
}

TEST(Crypto, QuitarRelleno) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {std::string("abc\0", 4), std::string("abc\0", 4)}, // 0: unchanged
        {"abc\x11", "abc\x11"},                             // 17: unchanged
        {"abc\xFF", "abc\xFF"},
        {"abcd\x10", ""}, // 16 bytes to drop from 5: empty
        {"abcd\x02", "abc"},
        {"a\x01", "a"},
        {"", ""},
    };
    // Only the last byte is read as the count. A count of 0, or above 16, leaves the text
    // unchanged, and a count above the length empties it. In "abcd\x02" the 'd' goes too, so the
    // bytes before the last are not compared with it.
    for (const auto& k : cases) {
        EXPECT_EQ(TCrypto::QuitarRelleno(k.in), k.out) << hex(k.in);
    }
}

TEST(Crypto, Digests) {
    // SHA-256 results are 64 upper-case hex digits, leading zeros kept.
    EXPECT_EQ(TCrypto::HashSHA256("abc"),
              "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(TCrypto::HashSHA256(""),
              "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855");
    // A single-byte character is hashed as its one byte (Windows-1252 input), not
    // as its UTF-8 form: sha256 of the byte B7.
    EXPECT_EQ(TCrypto::HashSHA256("\xB7"),
              "4D6A8E90039FC9782A1BBBD3CCED923633E38EB83CF857D2E795E9EA13EF7D4D");
    EXPECT_EQ(TCrypto::HashMD5(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(TCrypto::HashMD5("abc"), "900150983CD24FB0D6963F7D28E17F72");
    // md5("praxa59") = 007a7372fb0507e76f574250c0e86c21: both leading zeros go.
    EXPECT_EQ(TCrypto::HashMD5("praxa59"), "7A7372FB0507E76F574250C0E86C21");
    // Chunked stream hashing equals the one-piece digest.
    const std::string big = pattern(3 * 8192 + 5);
    unsigned char d[16];
    EVP_Digest(big.data(), big.size(), d, nullptr, EVP_md5(), nullptr);
    std::string expect = hex(std::string(reinterpret_cast<char*>(d), 16));
    // HashMD5 drops leading zeros, so the reference is trimmed the same way.
    expect.erase(0, expect.find_first_not_of('0'));
    EXPECT_EQ(TCrypto::HashMD5(big), expect);
}

TEST_F(CryptoTest, FilesInPlaceAndErrorsNameTheFile) {
    QTemporaryDir dir;
    const std::filesystem::path f = dir.filePath("conf.bd").toStdString();
    writeFileAtomic(f, "<ini/>");
    TCrypto c;
    // The same path as source and target enciphers the file in place; "<ini/>" is 6 bytes, plus
    // the header.
    EXPECT_TRUE(c.CifrarArchivo(f, f));
    EXPECT_EQ(readFileBytes(f).size(), 6u + 24u);
    EXPECT_EQ(c.LeerArchivoCifrado(f), "<ini/>");

    c.EscribirArchivoCifrado(f, "<ini><a/></ini>");
    // The next write fails. The old content must survive it, so the write must not touch the file
    // before it can complete.
    failNextWritesForTesting(1);
    EXPECT_THROW(c.EscribirArchivoCifrado(f, "lost"), PraxaError);
    EXPECT_EQ(c.LeerArchivoCifrado(f), "<ini><a/></ini>");

    // Five bytes is shorter than a header. Both this file and a missing one must fail with the
    // file name in the message.
    writeFileAtomic(f, "short");
    for (const auto& bad : {f, std::filesystem::path(dir.filePath("missing.bd").toStdString())}) {
        try {
            c.LeerArchivoCifrado(bad);
            FAIL();
        } catch (const PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.filename().string()), std::string::npos)
                << e.what();
        }
    }
}

TEST(Crypto, MissingPassPhraseIsAClearError) {
    QTemporaryDir dir;
    // The temporary folder has no praxa.ini, so the constructor must say which key and which file
    // it lacked.
    AppPaths::setProgramDir(dir.path().toStdString());
    try {
        TCrypto c;
        FAIL();
    } catch (const PraxaError& e) {
        EXPECT_NE(std::string(e.what()).find("passphrase"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("praxa.ini"), std::string::npos);
    }
    writeFileAtomic(dir.filePath("praxa.ini").toStdString(), "[cipher]\npassphrase=\xE2\x82\xAC\n");
    Settings::reload();
    EXPECT_THROW(TCrypto(), PraxaError); // the euro sign is not Latin-1
    // The program folder is restored and the settings reloaded so that no later test sees the
    // temporary file.
    AppPaths::setProgramDir({});
    Settings::reload();
}

// The library's other modes behave as the standard ones of the same name.
TEST(CipherLibrary, ModesMatchStandardModes) {
    const std::string key = pattern(32);
    // substr(0, 16) keeps all 16 bytes, so the vector is pattern(16) itself.
    const std::string iv = pattern(16).substr(0, 16);
    struct Case {
        TDCP_ciphermode mode;
        const EVP_CIPHER* ref;
        std::size_t len;
    } cases[] = {
        {cmCBC, EVP_aes_256_cbc(), 64},         {cmCFB8bit, EVP_aes_256_cfb8(), 37},
        {cmCFBblock, EVP_aes_256_cfb128(), 37}, {cmOFB, EVP_aes_256_ofb(), 37},
        {cmCTR, EVP_aes_256_ctr(), 37},
    };
    for (const auto& k : cases) {
        const std::string plain = pattern(k.len);
        // 16 spare bytes for the final call. With padding off, l1 + l2 comes to the plain length,
        // and resize trims to it.
        std::string expect(plain.size() + 16, '\0');
        int l1 = 0, l2 = 0;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, k.ref, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                           reinterpret_cast<const unsigned char*>(iv.data()));
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(expect.data()), &l1,
                          reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(expect.data()) + l1, &l2);
        EVP_CIPHER_CTX_free(ctx);
        expect.resize(static_cast<std::size_t>(l1 + l2));

        TDCP_rijndael r;
        r.Init(key.data(), 256, iv.data());
        r.CipherMode = k.mode;
        std::string got(plain.size(), '\0');
        // Two calls: the chaining value must carry over (split on a block boundary).
        r.Encrypt(plain.data(), got.data(), 16);
        r.Encrypt(plain.data() + 16, got.data() + 16, plain.size() - 16);
        EXPECT_EQ(hex(got), hex(expect)) << k.mode;

        // Reset brings back the initial vector, so decryption starts the chain where encryption
        // did.
        r.Reset();
        std::string back(plain.size(), '\0');
        r.Decrypt(got.data(), back.data(), got.size());
        EXPECT_EQ(back, plain) << k.mode;
    }
}

// Long texts go through the cipher in runs of blocks: the chain must not break
// between runs, whether the text is enciphered in place or not.
TEST(CipherLibrary, LongTextsAreOneStandardChain) {
    const std::string key = pattern(32);
    const std::string iv = pattern(16).substr(0, 16);
    // 16 × 65539 = 1048624 bytes. The plain text has 5 more, which OpenSSL never sees, so only
    // whole blocks are compared and the tail is checked by the round trips.
    const std::size_t whole = 16 * (64 * 1024 + 3); // more than one run of each kind
    const std::string plain = pattern(whole + 5);
    std::string expect(whole, '\0');
    int len = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                       reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(expect.data()), &len,
                      reinterpret_cast<const unsigned char*>(plain.data()),
                      static_cast<int>(whole));
    EVP_CIPHER_CTX_free(ctx);

    TDCP_rijndael r;
    r.Init(key.data(), 256, iv.data());
    std::string text = plain;
    r.EncryptCBC(text.data(), text.data(), text.size());
    EXPECT_TRUE(text.compare(0, whole, expect) == 0);
    std::string copy(text.size(), '\0');
    // Each decryption needs a Reset first, or it would go on from the chaining value the previous
    // call left.
    r.Reset();
    r.DecryptCBC(text.data(), copy.data(), text.size());
    EXPECT_TRUE(copy == plain);
    r.Reset();
    r.DecryptCBC(text.data(), text.data(), text.size());
    EXPECT_TRUE(text == plain);
}

TEST(CipherLibrary, StateErrorsSelfTestsAndTextForm) {
    TDCP_rijndael r;
    char buf[16] = {};
    // Before Init, both enciphering and Reset throw.
    EXPECT_THROW(r.Encrypt(buf, buf, 16), EDCP_blockcipher);
    EXPECT_THROW(r.Reset(), EDCP_blockcipher);
    for (unsigned bad : {0u, 6u, 264u}) {
        EXPECT_THROW(r.Init(buf, bad, nullptr), EDCP_cipher) << bad;
    }
    TDCP_sha256 h;
    EXPECT_THROW(h.UpdateStr("x"), EDCP_hash);
    EXPECT_THROW(h.Final(reinterpret_cast<unsigned char*>(buf)), EDCP_hash);

    TDCP_md5 m;
    // The self tests leave the cipher uninitialized, with no rounds set.
    EXPECT_TRUE(h.SelfTest());
    EXPECT_TRUE(m.SelfTest());
    EXPECT_TRUE(r.SelfTest());
    EXPECT_FALSE(r.Initialized());
    EXPECT_EQ(r.Rounds(), 0);
    r.Init("0123456789abcdef", 128, nullptr);
    // A 128-bit key gives 10 rounds.
    EXPECT_EQ(r.Rounds(), 10);

    // Text form: CFB8 whatever the mode, Base64 out, and back.
    r.CipherMode = cmOFB;
    const std::string b64 = r.EncryptString("Sol\xB7licitud");
    // The 11-byte text enciphers to 11 bytes in CFB8, and Base64 of 11 bytes is 4 × ceil(11/3) =
    // 16 characters.
    EXPECT_EQ(b64.size(), 16u);
    r.Reset();
    EXPECT_EQ(r.DecryptString(b64), "Sol\xB7licitud");
    // The text form leaves the chosen mode as it was.
    EXPECT_EQ(r.CipherMode, cmOFB);

    EXPECT_EQ(Base64EncodeStr("abcd"), "YWJjZA==");
    EXPECT_EQ(Base64DecodeStr("YWJjZA==YWI"), "abcd"); // trailing incomplete group ignored
}
