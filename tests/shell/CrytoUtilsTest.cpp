/*
 * Checks how the login text is encrypted under the RSA key the configuration carries, which keys
 * are refused, and that login secrets do not repeat with a seed. A locally generated key pair
 * supplies Base64 modulus and exponent to generateRsaKey, rsaEncry4 encrypts with the result, and
 * the private half decrypts it again. The refusal cases need no private key: they are byte
 * patterns built to sit just inside or just outside each limit.
 */
#include "shell/CrytoUtils.h"
#include "shell/Loading.h"

#include "platform/util/Base64.h"
#include "platform/util/Random.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

using namespace ambrel;
using shell::CrytoUtils;
using shell::RsaKeyError;

namespace {
// A key pair of the test's own, with its public half as the configuration
// document carries it.
struct KeyPair {
    // Owned by the pair and freed once by its destructor, so a pair is used in place and not
    // copied.
    EVP_PKEY* key = nullptr;
    std::string modulusB64, exponentB64;
    explicit KeyPair(unsigned bits) {
        key = EVP_RSA_gen(bits);
        // Both start as null so that OpenSSL allocates the numbers itself; they then belong to
        // this constructor, which frees them once their Base64 text is taken.
        BIGNUM* n = nullptr;
        BIGNUM* e = nullptr;
        EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
        EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e);
        modulusB64 = b64(n);
        exponentB64 = b64(e);
        BN_free(n);
        BN_free(e);
    }
    ~KeyPair() { EVP_PKEY_free(key); }
    static std::string b64(const BIGNUM* v) {
        // BN_num_bytes gives the shortest length and BN_bn2bin writes big-endian, so the text
        // carries no leading zero byte.
        util::Bytes b(BN_num_bytes(v));
        BN_bn2bin(v, b.data());
        return util::base64Encode(util::ByteView(b));
    }
    // Undoes rsaEncry4 block by block. The cipher's length must be a whole multiple of the key
    // size, since each step reads k bytes.
    std::string decrypt(const util::Bytes& cipher) const {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_decrypt_init(ctx);
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
        std::string out;
        const std::size_t k = EVP_PKEY_get_size(key);
        for (std::size_t at = 0; at < cipher.size(); at += k) {
            // Goes in as the room in the buffer and comes back as the length of the plain text,
            // which is shorter than k because the padding is gone.
            std::size_t len = k;
            util::Bytes plain(k);
            EVP_PKEY_decrypt(ctx, plain.data(), &len, cipher.data() + at, k);
            out.append(reinterpret_cast<char*>(plain.data()), len);
        }
        EVP_PKEY_CTX_free(ctx);
        return out;
    }
};
std::string b64(util::Bytes b) { return util::base64Encode(util::ByteView(b)); }
// The smallest accepted size: 128 bytes whose top bit is set (0x80) make exactly 1024 bits, and
// the last byte 0x01 keeps the number odd. The cases below alter one end of it at a time.
util::Bytes odd1024() {
    util::Bytes m(128, 0xC5);
    m.front() = 0x80;
    m.back() = 0x01;
    return m;
}
} // namespace

TEST(CrytoUtils, TheLoginTextRoundTripsThroughThePrivateKeyAndNeverEncryptsTheSameTwice) {
    KeyPair pair(2048);
    auto key = CrytoUtils::generateRsaKey(pair.modulusB64, pair.exponentB64);
    EXPECT_EQ(key.exponent, 65537u);
    // Longer than one block (245 bytes for 2048 bits): two blocks, joined.
    const std::string packed = "demo|" + std::string(300, 't') + "|1234567|1001";
    // The text has 318 bytes: a full block of 245 (256 less 11 for the padding) and one of 73.
    // Each becomes 256 bytes of cipher, hence the 512 below.
    std::string p = CrytoUtils::rsaEncry4(key, util::asBytes(packed));
    auto cipher = util::base64Decode(p);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 512u);
    EXPECT_EQ(pair.decrypt(*cipher), packed);
    // PKCS #1 v1.5 encryption padding holds random bytes, so equal texts under one key still give
    // different ciphers.
    EXPECT_NE(CrytoUtils::rsaEncry4(key, util::asBytes(packed)), p);
}

TEST(CrytoUtils, KeysThatFailACheckAreRefused) {
    const std::string e65537 = b64({0x01, 0x00, 0x01});
    util::Bytes even = odd1024();
    even.back() = 0x02;
    util::Bytes small(64, 0xC5); // 512 bits
    small.back() = 0x01;
    util::Bytes huge(1025, 0xC5); // 8200 bits
    huge.back() = 0x01;
    util::Bytes just1023 = odd1024();
    // 0x40 in front leaves 7 bits in the first byte: 7 + 127 * 8 = 1023, one bit short.
    just1023.front() = 0x40;
    util::Bytes just8193(1025, 0xC5);
    // 0x01 in front counts as a single bit: 1 + 1024 * 8 = 8193, one bit too many.
    just8193.front() = 0x01;
    just8193.back() = 0x01;
    struct Case {
        const char* what;
        std::string modulus, exponent;
    } cases[] = {
        {"modulus not Base64", "###", e65537},
        {"exponent not Base64", b64(odd1024()), "@@"},
        {"empty modulus", "", e65537},
        {"empty exponent", b64(odd1024()), ""},
        {"512-bit modulus", b64(small), e65537},
        {"8200-bit modulus", b64(huge), e65537},
        {"1023-bit modulus", b64(just1023), e65537},
        {"8193-bit modulus", b64(just8193), e65537},
        {"even modulus", b64(even), e65537},
        {"even exponent", b64(odd1024()), b64({0x01, 0x00, 0x00})},
        {"exponent 1", b64(odd1024()), b64({0x01})},
        {"exponent 2^32 + 1", b64(odd1024()), b64({0x01, 0x00, 0x00, 0x00, 0x01})},
    };
    // The exponent 2^32 + 1 takes five bytes; cut to 32 bits it would read as 1, so it has to be
    // refused by its full value.
    for (const auto& c : cases) EXPECT_THROW(CrytoUtils::generateRsaKey(c.modulus, c.exponent), RsaKeyError) << c.what;
    // Leading zero bytes do not count as bits; exponent 3 and 2^32 - 1 pass.
    util::Bytes padded = odd1024();
    // 129 bytes go in, yet the key's modulus holds 128: the leading zero is dropped before the
    // size is judged.
    padded.insert(padded.begin(), 0x00);
    EXPECT_EQ(CrytoUtils::generateRsaKey(b64(padded), b64({0x03})).modulus.size(), 128u);
    EXPECT_EQ(CrytoUtils::generateRsaKey(b64(odd1024()), b64({0xFF, 0xFF, 0xFF, 0xFF})).exponent, 0xFFFFFFFFu);
    util::Bytes just8192(1024, 0xC5);
    just8192.back() = 0x01;
    EXPECT_EQ(CrytoUtils::generateRsaKey(b64(just8192), e65537).modulus.size(), 1024u);
}

// Tests seed the ordinary source to replay a run: a login secret drawn from it
// would repeat with the seed.
TEST(CrytoUtils, ThePaddingAndTheTempPasswordDoNotFollowTheSeededSource) {
    auto key = CrytoUtils::generateRsaKey(b64(odd1024()), b64({0x01, 0x00, 0x01}));
    const std::string packed = "demo|t|1234567|1001";
    util::Random::global().seed(7);
    const std::string p1 = CrytoUtils::rsaEncry4(key, util::asBytes(packed));
    const std::string t1 = shell::Loading::drawTempPassword();
    // Seeded again before each repeat, because any draw in between would move the sequence on and
    // make the results differ for the wrong reason.
    util::Random::global().seed(7);
    EXPECT_NE(CrytoUtils::rsaEncry4(key, util::asBytes(packed)), p1);
    util::Random::global().seed(7);
    EXPECT_NE(shell::Loading::drawTempPassword(), t1);
    // The password is a number in text form, of one to seven digits; its length varies, so several
    // draws are checked.
    for (int i = 0; i < 50; ++i) {
        const std::string t = shell::Loading::drawTempPassword();
        EXPECT_TRUE(!t.empty() && t.size() <= 7 && t.find_first_not_of("0123456789") == std::string::npos) << t;
    }
}
