/*
 * Checks the encryption of login texts against OpenSSL itself: a key pair is generated here, its
 * public half goes through CrytoUtils, and its private half decrypts what comes back. Texts are
 * compared after decryption because the padding makes the ciphertext differ from call to call. The
 * key checks are probed with hand-built byte strings at and beyond the size limits, so no real key
 * is needed there. The final test makes the same calls by name through ApplicationDomain, where
 * arguments and results are Value objects and bad input is expected as ArgumentError or TypeError.
 */
#include "shell/CrytoUtils.h"
#include "shell/Loading.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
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
    EVP_PKEY* key = nullptr;
    std::string modulusB64, exponentB64;
    explicit KeyPair(unsigned bits) {
        key = EVP_RSA_gen(bits);
        // Both start as null so that OpenSSL allocates the numbers; they then belong to this
        // constructor, which frees them once their Base64 texts are made.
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
    // BN_num_bytes gives the shortest big-endian form, so the text carries no leading zero byte:
    // 65537 becomes the three bytes 01 00 01.
    static std::string b64(const BIGNUM* v) {
        util::Bytes b(BN_num_bytes(v));
        BN_bn2bin(v, b.data());
        return util::base64Encode(util::ByteView(b));
    }
    // Undoes the encryption block by block: the cipher is read in steps of the key size (256 bytes
    // for 2048 bits), and each step yields the plaintext left once its PKCS #1 padding is removed.
    // The pieces are joined in order, so a text split over several blocks comes back whole.
    std::string decrypt(const util::Bytes& cipher) const {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
        EVP_PKEY_decrypt_init(ctx);
        EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
        std::string out;
        const std::size_t k = EVP_PKEY_get_size(key);
        for (std::size_t at = 0; at < cipher.size(); at += k) {
            // In and out: it must hold the buffer's size before each call, and OpenSSL overwrites
            // it with the length of that block's plaintext. Set outside the loop, it would start
            // the second block with the first one's length.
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
// The smallest modulus the checks accept, as a base for the cases below: the leading 0x80 sets the
// top bit, which makes exactly 1024 bits, and the final 0x01 makes it odd. It is no product of
// known primes, so it serves for checks and encryption but not for decryption.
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
    // The text has 5 + 300 + 13 = 318 bytes. PKCS #1 padding takes at least 11 of a block's 256
    // bytes, so the split is 245 + 73, and two blocks of 256 give the 512 bytes expected below.
    std::string p = CrytoUtils::rsaEncry4(key, util::asBytes(packed));
    auto cipher = util::base64Decode(p);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 512u);
    EXPECT_EQ(pair.decrypt(*cipher), packed);
    // Same key and same text: the random padding alone must make the two results differ.
    EXPECT_NE(CrytoUtils::rsaEncry4(key, util::asBytes(packed)), p);
}

TEST(CrytoUtils, KeysThatFailACheckAreRefused) {
    // Each case below spoils one half of the key and keeps the other valid, so a refusal can be
    // put down to the half that was changed.
    const std::string e65537 = b64({0x01, 0x00, 0x01});
    util::Bytes even = odd1024();
    even.back() = 0x02;
    util::Bytes small(64, 0xC5); // 512 bits
    small.back() = 0x01;
    util::Bytes huge(1025, 0xC5); // 8200 bits
    huge.back() = 0x01;
    util::Bytes just1023 = odd1024();
    // 0x40 leaves the top bit clear: still 128 bytes, but 1023 bits. A check that counted bytes
    // would let this through.
    just1023.front() = 0x40;
    util::Bytes just8193(1025, 0xC5);
    // A first byte of 0x01 adds one bit to 1024 full bytes: 8192 + 1 = 8193, the nearest size
    // above the limit.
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
    // The exponent 2^32 + 1 is odd, so its refusal comes from its size and not from the parity
    // check that stops 65536 (01 00 00).
    for (const auto& c : cases) EXPECT_THROW(CrytoUtils::generateRsaKey(c.modulus, c.exponent), RsaKeyError) << c.what;
    // Leading zero bytes do not count as bits; exponent 3 and 2^32 - 1 pass.
    util::Bytes padded = odd1024();
    // 129 bytes go in and 128 are expected back: the zero byte is dropped from the stored modulus
    // as well as from the bit count.
    padded.insert(padded.begin(), 0x00);
    EXPECT_EQ(CrytoUtils::generateRsaKey(b64(padded), b64({0x03})).modulus.size(), 128u);
    EXPECT_EQ(CrytoUtils::generateRsaKey(b64(odd1024()), b64({0xFF, 0xFF, 0xFF, 0xFF})).exponent, 0xFFFFFFFFu);
    // The upper limit itself, 1024 bytes with the top bit set, is accepted; one bit more is
    // refused above.
    util::Bytes just8192(1024, 0xC5);
    just8192.back() = 0x01;
    EXPECT_EQ(CrytoUtils::generateRsaKey(b64(just8192), e65537).modulus.size(), 1024u);
}

// Tests seed the ordinary source to replay a run: a login secret drawn from it
// would repeat with the seed.
TEST(CrytoUtils, ThePaddingAndTheTempPasswordDoNotFollowTheSeededSource) {
    auto key = CrytoUtils::generateRsaKey(b64(odd1024()), b64({0x01, 0x00, 0x01}));
    const std::string packed = "demo|t|1234567|1001";
    // The source is put back to the same state before each repeated draw. Anything drawn from it
    // would come out the same again, so a difference shows that the value has another origin.
    util::Random::global().seed(7);
    const std::string p1 = CrytoUtils::rsaEncry4(key, util::asBytes(packed));
    const std::string t1 = shell::Loading::drawTempPassword();
    util::Random::global().seed(7);
    EXPECT_NE(CrytoUtils::rsaEncry4(key, util::asBytes(packed)), p1);
    util::Random::global().seed(7);
    EXPECT_NE(shell::Loading::drawTempPassword(), t1);
    for (int i = 0; i < 50; ++i) {
        const std::string t = shell::Loading::drawTempPassword();
        EXPECT_TRUE(!t.empty() && t.size() <= 7 && t.find_first_not_of("0123456789") == std::string::npos) << t;
    }
}

// The text behind its 2-byte big-endian length, under a key made from the
// modulus and exponent themselves (rsaEncry2) or from their Base64 texts
// (rsaEncry), as under the checked key with rsaEncry3.
TEST(CrytoUtils, ATextUnderAKeyOfBytesOrOfBase64TextsIsFramedByItsLength) {
    KeyPair pair(2048);
    const auto modulus = util::base64Decode(pair.modulusB64), exponent = util::base64Decode(pair.exponentB64);
    ASSERT_TRUE(modulus && exponent);
    const std::string text = "demo|ficha|1234567|0";
    // The text has 20 bytes, hence 00 14. The explicit count of 2 is needed because a plain C
    // string would end at the leading zero byte.
    const std::string framed = std::string("\x00\x14", 2) + text;
    // All three ways to give the key must produce the same frame. Its 22 bytes fit one block, so
    // each cipher is 256 bytes long.
    for (const std::string& p :
         {CrytoUtils::rsaEncry2(*modulus, *exponent, text),
          CrytoUtils::rsaEncry(pair.modulusB64, pair.exponentB64, text),
          CrytoUtils::rsaEncry3(CrytoUtils::generateRsaKey(pair.modulusB64, pair.exponentB64), text)}) {
        auto cipher = util::base64Decode(p);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), 256u);
        EXPECT_EQ(pair.decrypt(*cipher), framed);
    }
    // Their keys are checked as every key is.
    util::Bytes even = odd1024();
    even.back() = 0x02;
    EXPECT_THROW(CrytoUtils::rsaEncry2(even, *exponent, text), RsaKeyError);
    EXPECT_THROW(CrytoUtils::rsaEncry("###", pair.exponentB64, text), RsaKeyError);
}

// By name a key is a record of the modulus bytes and the exponent; a key that
// fails a check is the caller's argument error.
TEST(CrytoUtils, ByNameAKeyIsARecordThatEncryptsAndABadKeyIsAnArgumentError) {
    KeyPair pair(1024);
    auto domain = std::make_shared<ApplicationDomain>();
    CrytoUtils::declareClass(*domain);
    auto cls = domain->getDefinition("CrytoUtils");
    Value key = cls->callStatic("generateRsaKey", {Value(pair.modulusB64), Value(pair.exponentB64)});
    auto record = key.as<Record>();
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->get("modulus").as<ByteArray>());
    EXPECT_EQ(record->get("modulus").as<ByteArray>()->length(), 128u);
    EXPECT_EQ(record->get("exponent").toNumber(), 65537);

    auto data = std::make_shared<ByteArray>(std::string("demo|t|1|0"));
    auto p = util::base64Decode(cls->callStatic("rsaEncry4", {key, Value(data)}).toString());
    ASSERT_TRUE(p);
    EXPECT_EQ(pair.decrypt(*p), "demo|t|1|0");
    // rsaEncry5 hands back the cipher bytes themselves, so there is no Base64 step here as there
    // is for rsaEncry4.
    auto raw = cls->callStatic("rsaEncry5", {key, Value(data)}).as<ByteArray>();
    ASSERT_TRUE(raw);
    EXPECT_EQ(pair.decrypt(raw->bytes), "demo|t|1|0");
    const std::string framed = std::string("\x00\x02", 2) + "hi";
    auto viaBytes = util::base64Decode(
        cls->callStatic("rsaEncry2",
                        {record->get("modulus"), Value(std::make_shared<ByteArray>(util::Bytes{1, 0, 1})), Value("hi")})
            .toString());
    ASSERT_TRUE(viaBytes);
    EXPECT_EQ(pair.decrypt(*viaBytes), framed);
    auto viaText = util::base64Decode(
        cls->callStatic("rsaEncry", {Value(pair.modulusB64), Value(pair.exponentB64), Value("hi")}).toString());
    ASSERT_TRUE(viaText);
    EXPECT_EQ(pair.decrypt(*viaText), framed);

    EXPECT_THROW(cls->callStatic("rsaEncry", {Value("###"), Value(pair.exponentB64), Value("hi")}), ArgumentError);
    // The record can be changed after generateRsaKey has passed it, so the key has to be checked
    // again when it is used: an even exponent set here is refused by rsaEncry3.
    record->set("exponent", Value(2));
    EXPECT_THROW(cls->callStatic("rsaEncry3", {key, Value("hi")}), ArgumentError);
    // A sound key with data that is not bytes: the data's own error.
    record->set("exponent", Value(65537));
    EXPECT_THROW(cls->callStatic("rsaEncry4", {key, Value("not bytes")}), TypeError);
}
