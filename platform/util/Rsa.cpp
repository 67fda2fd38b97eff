/*
 * Encrypts a plaintext block by block under an RSA public key with OpenSSL's EVP interface. The
 * hex and integer overloads turn their key numbers into big-endian bytes and end in the ByteView
 * overload, which converts and checks them, builds a key and loops over the plaintext. OpenSSL
 * objects sit in owning pointers with their matching free functions, so the CryptoError thrown by
 * fail releases them on the way out.
 */
#include "platform/util/Rsa.h"

#include "platform/util/Errors.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <string>

namespace ambrel::util {

namespace {

// PKCS #1 v1.5 type 2: 0x00 0x02, at least 8 non-zero random bytes, 0x00.
constexpr std::size_t kPaddingOverhead = 11;

// The free function is part of the type, so no unique_ptr has to be given one when it is made.
template <class T, void (*F)(T*)> struct Deleter {
    void operator()(T* p) const { F(p); }
};
using BigNum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using PKeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using PKey = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;

// Reports the oldest queued OpenSSL error, if there is one, then empties the queue so that
// leftovers do not show up in a later message. Being noreturn, it can also end the digit lambda in
// fromHex without a return value.
[[noreturn]] void fail(const std::string& what) {
    std::string message = "RSA: " + what;
    if (unsigned long e = ERR_get_error()) {
        char buf[256];
        ERR_error_string_n(e, buf, sizeof buf);
        message += std::string(": ") + buf;
    }
    ERR_clear_error();
    throw CryptoError(message);
}

Bytes fromHex(std::string_view hex, const char* what) {
    if (hex.starts_with("0x") || hex.starts_with("0X")) hex.remove_prefix(2);
    if (hex.empty()) fail(std::string("empty ") + what);
    auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        fail(std::string("invalid hexadecimal digit in ") + what);
    };
    Bytes out((hex.size() + 1) / 2);
    std::size_t i = 0, o = 0;
    // With an odd count the first digit forms a byte of its own: "abc" gives 0x0a 0xbc. Pairing
    // from the left would shift the whole number.
    if (hex.size() % 2) out[o++] = static_cast<std::uint8_t>(digit(hex[i++]));
    for (; i < hex.size(); i += 2) out[o++] = static_cast<std::uint8_t>(digit(hex[i]) << 4 | digit(hex[i + 1]));
    return out;
}

// Filled from the last byte backwards: 65537 gives six bytes 00 00 00 00 00 01, then 00 01.
// toBigNum drops the leading zeros.
Bytes fromInteger(std::uint64_t v) {
    Bytes out(8);
    for (int i = 7; i >= 0; --i, v >>= 8) out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    return out;
}

BigNum toBigNum(ByteView bytes) {
    while (!bytes.empty() && bytes.front() == 0) bytes = bytes.subspan(1);
    // Checked after the zeros are stripped, so padding in front does not count towards the limit.
    // The limit also keeps the size within the int that BN_bin2bn takes.
    if (bytes.size() > OPENSSL_RSA_MAX_MODULUS_BITS / 8) fail("key number too large");
    BigNum bn(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
    if (!bn) fail("cannot read a key number");
    return bn;
}

PKey publicKey(const BIGNUM* n, const BIGNUM* e) {
    ParamBuilder builder(OSSL_PARAM_BLD_new());
    if (!builder || !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n) ||
        !OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e))
        fail("cannot build the key parameters");
    Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    PKeyContext ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
        EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        fail("cannot make a public key");
    // EVP_PKEY_fromdata allocates the key, and the returned PKey takes over its ownership.
    return PKey(key);
}

} // namespace

Bytes rsaEncryptPkcs1v15(ByteView modulus, ByteView exponent, ByteView plaintext) {
    const BigNum n = toBigNum(modulus);
    const BigNum e = toBigNum(exponent);
    const std::size_t k = static_cast<std::size_t>(BN_num_bytes(n.get()));
    // The block size k counts the modulus without leading zeros. At k = 11 no room for data would
    // be left, and the chunk size below would be 0, a divisor and a loop step.
    if (k <= kPaddingOverhead) fail("modulus too small for PKCS #1 v1.5 padding");
    if (BN_is_odd(n.get()) == 0) fail("modulus is even");
    // An exponent of 1 would leave the padded block unencrypted, and a valid exponent is smaller
    // than the modulus.
    if (BN_is_zero(e.get()) || BN_is_one(e.get()) || BN_cmp(e.get(), n.get()) >= 0) fail("invalid public exponent");

    const PKey key = publicKey(n.get(), e.get());
    PKeyContext ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        fail("cannot start encryption");

    // A 256-byte modulus leaves 245 bytes per block, so 300 bytes of plaintext go as 245 and 55
    // and come out as 512 bytes.
    const std::size_t chunk = k - kPaddingOverhead;
    Bytes out;
    out.reserve((plaintext.size() + chunk - 1) / chunk * k);
    for (std::size_t at = 0; at < plaintext.size(); at += chunk) {
        const std::size_t len = std::min(chunk, plaintext.size() - at);
        const std::size_t have = out.size();
        out.resize(have + k);
        // Goes in as the room available and comes back as the length written, so it is set afresh
        // for each block.
        std::size_t outLen = k;
        if (EVP_PKEY_encrypt(ctx.get(), out.data() + have, &outLen, plaintext.data() + at, len) <= 0)
            fail("encryption failed");
        // The blocks are joined without separators, so a reader can only split them again if each
        // is exactly k bytes.
        if (outLen != k) fail("unexpected block length");
    }
    return out;
}

Bytes rsaEncryptPkcs1v15(ByteView modulus, std::uint64_t exponent, ByteView plaintext) {
    return rsaEncryptPkcs1v15(modulus, fromInteger(exponent), plaintext);
}

// The order in which the two texts are converted is unspecified, so if both are bad the error may
// name either.
Bytes rsaEncryptPkcs1v15(std::string_view modulusHex, std::string_view exponentHex, ByteView plaintext) {
    return rsaEncryptPkcs1v15(fromHex(modulusHex, "modulus"), fromHex(exponentHex, "exponent"), plaintext);
}

Bytes rsaEncryptPkcs1v15(std::string_view modulusHex, std::uint64_t exponent, ByteView plaintext) {
    return rsaEncryptPkcs1v15(fromHex(modulusHex, "modulus"), fromInteger(exponent), plaintext);
}

} // namespace ambrel::util
