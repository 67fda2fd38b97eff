/*
 * Checks PKCS #1 v1.5 encryption with a public key by decrypting the result through OpenSSL.
 * KeyPair generates the key, exposes the modulus and exponent as big-endian bytes for the code
 * under test, and keeps the private half for decryptBlocks. Random padding makes ciphertexts
 * differ from run to run, so the tests compare decrypted text and block counts, not fixed bytes.
 */
#include "platform/util/Rsa.h"

#include "platform/util/Errors.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cctype>
#include <memory>

using namespace ambrel::util;

namespace {

// A key pair generated for the test run; the private half decrypts what the
// code under test encrypted with the public half.
class KeyPair {
public:
    explicit KeyPair(unsigned bits)
        : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(bits)), EVP_PKEY_free) {
        if (!key_) throw std::runtime_error("key generation failed");
        // The numbers are read only after the null check, since numberParam uses key_.
        n_ = numberParam(OSSL_PKEY_PARAM_RSA_N);
        e_ = numberParam(OSSL_PKEY_PARAM_RSA_E);
    }

    const Bytes& modulus() const { return n_; }
    const Bytes& exponent() const { return e_; }
    // Modulus length in bytes, which is also the size of one cipher block: 128 for a 1024-bit key.
    std::size_t k() const { return n_.size(); }

    // Decrypts block by block and joins the results. The cipher must be a whole number of k()-byte
    // blocks, because each pass reads k() bytes.
    Bytes decryptBlocks(const Bytes& cipher) const {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_.get(), nullptr),
                                                                        EVP_PKEY_CTX_free);
        if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
            throw std::runtime_error("decrypt init failed");
        Bytes plain;
        for (std::size_t at = 0; at < cipher.size(); at += k()) {
            Bytes block(k());
            // len goes in as the buffer's capacity and comes back as the plaintext length, so only
            // that many bytes are appended.
            size_t len = block.size();
            if (EVP_PKEY_decrypt(ctx.get(), block.data(), &len, cipher.data() + at, k()) <= 0)
                throw std::runtime_error("decrypt failed");
            plain.insert(plain.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(len));
        }
        return plain;
    }

private:
    Bytes numberParam(const char* name) const {
        // Starting from null makes OpenSSL allocate the number, which then has to be freed here.
        BIGNUM* bn = nullptr;
        if (!EVP_PKEY_get_bn_param(key_.get(), name, &bn)) throw std::runtime_error("no key parameter");
        Bytes out(static_cast<std::size_t>(BN_num_bytes(bn)));
        BN_bn2bin(bn, out.data());
        BN_free(bn);
        return out;
    }

    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
    Bytes n_, e_;
};

const KeyPair& testKey() {
    // Generated on first use and shared by the tests, as making a key is slow. With k = 128, a
    // block holds up to 128 - 11 = 117 plaintext bytes.
    static const KeyPair key(1024);
    return key;
}

std::string toHex(const Bytes& b) {
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (auto c : b) {
        // The high half comes first, so 0xA3 becomes "A3".
        s += digits[c >> 4];
        s += digits[c & 15];
    }
    return s;
}

Bytes text(std::size_t n) {
    Bytes b(n);
    // The alphabet does not divide 117 evenly: a second block starts with 'n', not 'a', so swapped
    // blocks would show.
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>('a' + i % 26);
    return b;
}

} // namespace

TEST(Rsa, PrivateKeyDecryptsOneByteAFullBlockAndThreeBlocks) {
    const KeyPair& key = testKey();
    const std::size_t k = key.k();
    ASSERT_EQ(key.exponent(), (Bytes{0x01, 0x00, 0x01}));
    struct Case {
        std::size_t length, blocks;
    };
    // With k = 128 the lengths are 1, 117, 118 and 239. PKCS #1 v1.5 padding needs at least 11
    // bytes, so 117 just fits in one block, 118 spills into a second and 239 exceeds the 234 that
    // two can hold.
    const Case cases[] = {{1, 1}, {k - 11, 1}, {k - 10, 2}, {2 * (k - 11) + 5, 3}};
    for (const auto& c : cases) {
        const Bytes plain = text(c.length);
        const Bytes cipher = rsaEncryptPkcs1v15(key.modulus(), 0x10001, plain);
        EXPECT_EQ(cipher.size(), c.blocks * k) << c.length; // every block padded to the modulus length
        EXPECT_EQ(key.decryptBlocks(cipher), plain) << c.length;
    }
}

TEST(Rsa, HexAndByteFormsOfTheKeyAgree) {
    const KeyPair& key = testKey();
    // 300 bytes split into 117, 117 and 66, so each key form is tried over several blocks.
    const Bytes plain = text(300);
    const Bytes fromHex = rsaEncryptPkcs1v15(toHex(key.modulus()), "010001", plain);
    std::string lowerHex = "0x00" + toHex(key.modulus()); // prefix and a leading zero byte
    for (char& c : lowerHex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Bytes fromLowerHex = rsaEncryptPkcs1v15(lowerHex, 65537, plain);
    const Bytes fromBytes = rsaEncryptPkcs1v15(key.modulus(), key.exponent(), plain);
    for (const Bytes* cipher : {&fromHex, &fromLowerHex, &fromBytes}) EXPECT_EQ(key.decryptBlocks(*cipher), plain);
    EXPECT_NE(fromHex, fromBytes); // fresh random padding each time
}

TEST(Rsa, EmptyPlaintextGivesNoBlocks) {
    EXPECT_TRUE(rsaEncryptPkcs1v15(testKey().modulus(), 0x10001, Bytes{}).empty());
}

TEST(Rsa, UnusableKeysThrowCryptoError) {
    const KeyPair& key = testKey();
    const Bytes plain = text(5);
    Bytes even = key.modulus();
    // The bytes are big-endian, so clearing the last bit makes the modulus even, which a product
    // of two odd primes cannot be.
    even.back() &= 0xFE;
    // The explicit string_view selects the form that takes the modulus as hex text.
    EXPECT_THROW(rsaEncryptPkcs1v15(std::string_view("zz"), 3, plain), CryptoError);
    EXPECT_THROW(rsaEncryptPkcs1v15(std::string_view(""), 3, plain), CryptoError);
    // Without its leading zero byte this modulus is 11 bytes long, so padding would leave 11 - 11
    // = 0 bytes for data.
    EXPECT_THROW(rsaEncryptPkcs1v15(std::string_view("00FFFFFFFFFFFFFFFFFFFFFF"), 3, plain), CryptoError); // 11 bytes
    EXPECT_THROW(rsaEncryptPkcs1v15(even, 0x10001, plain), CryptoError);
    // An exponent of 1 would leave the padded message unencrypted, since m^1 mod n is m.
    EXPECT_THROW(rsaEncryptPkcs1v15(key.modulus(), 1, plain), CryptoError);
    EXPECT_THROW(rsaEncryptPkcs1v15(key.modulus(), key.modulus(), plain), CryptoError);
}
