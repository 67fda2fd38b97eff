/*
 * Runs OpenSSL's MD5 or SHA-256 over a byte range in one pass and spells the digest as hex; the
 * text overloads view the string's bytes without copying them.
 */
#include "platform/util/Digest.h"

#include "platform/util/Errors.h"

#include <openssl/evp.h>

#include <memory>

namespace ambrel::util {

namespace {

std::string digestHex(const EVP_MD* md, ByteView data) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The || chain stops at the first failure, so a null context or digest never reaches the calls
    // after it.
    if (!ctx || !md || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), out, &len) != 1)
        throw CryptoError("digest failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * len);
    // High nibble first, which keeps a leading zero: 0x0a becomes "0a".
    for (unsigned i = 0; i < len; ++i) {
        hex += kHex[out[i] >> 4];
        hex += kHex[out[i] & 15];
    }
    return hex;
}

} // namespace

std::string md5Hex(ByteView data) { return digestHex(EVP_md5(), data); }
std::string md5Hex(std::string_view text) { return md5Hex(asBytes(text)); }
std::string sha256Hex(ByteView data) { return digestHex(EVP_sha256(), data); }
std::string sha256Hex(std::string_view text) { return sha256Hex(asBytes(text)); }

} // namespace ambrel::util
