/*
 * Builds checked RSA keys from Base64 or raw bytes and encrypts data with them. The encryption
 * functions form a chain: rsaEncry3 frames a text, rsaEncry4 adds Base64 and rsaEncry5 does the
 * RSA step. None of them checks the key again, so it should come from one of the generate
 * functions.
 */
#include "shell/CrytoUtils.h"

#include "platform/util/Base64.h"
#include "platform/util/Rsa.h"

namespace shell {

using namespace ambrel;

namespace {
util::Bytes stripZeros(util::ByteView v) {
    std::size_t i = 0;
    while (i < v.size() && v[i] == 0) ++i;
    return util::Bytes(v.begin() + i, v.end());
}
// Expects no leading zero bytes. The bytes 01 00 01 give 2 * 8 + 1 = 17 bits.
std::size_t bitLength(const util::Bytes& n) {
    if (n.empty()) return 0;
    std::size_t bits = (n.size() - 1) * 8;
    for (unsigned b = n.front(); b; b >>= 1) ++bits;
    return bits;
}
} // namespace

RsaKey CrytoUtils::generateRsaKey(const std::string& modulusBase64, const std::string& exponentBase64) {
    auto m = util::base64Decode(modulusBase64);
    auto e = util::base64Decode(exponentBase64);
    if (!m || !e) throw RsaKeyError("the key is not Base64");
    return generateRsaKey2(*m, *e);
}

RsaKey CrytoUtils::generateRsaKey2(util::ByteView modulus, util::ByteView exponent) {
    RsaKey key;
    key.modulus = stripZeros(modulus);
    const std::size_t bits = bitLength(key.modulus);
    // This must precede the parity test, since an all-zero modulus is empty by now and has no last
    // byte.
    if (bits < 1024 || bits > 8192) throw RsaKeyError("the modulus has " + std::to_string(bits) + " bits");
    if ((key.modulus.back() & 1) == 0) throw RsaKeyError("the modulus is even");
    const util::Bytes e = stripZeros(exponent);
    if (e.size() > 4) throw RsaKeyError("the exponent is 2^32 or more");
    // The bytes 01 00 01 build up as 1, 256, 65537. An empty exponent stays 0 and is refused as
    // below 3.
    std::uint64_t value = 0;
    for (auto b : e) value = (value << 8) | b;
    if (value < 3) throw RsaKeyError("the exponent is below 3");
    if ((value & 1) == 0) throw RsaKeyError("the exponent is even");
    // The modulus has at least 1024 bits, so an exponent below 2^32 is below it.
    key.exponent = static_cast<std::uint32_t>(value);
    return key;
}

util::Bytes CrytoUtils::rsaEncry5(const RsaKey& key, util::ByteView data) {
    return util::rsaEncryptPkcs1v15(util::ByteView(key.modulus), std::uint64_t(key.exponent), data);
}

std::string CrytoUtils::rsaEncry4(const RsaKey& key, util::ByteView data) {
    return util::base64Encode(util::ByteView(rsaEncry5(key, data)));
}

std::string CrytoUtils::rsaEncry3(const RsaKey& key, const std::string& text) {
    util::Bytes framed;
    // Text beyond 65535 bytes is cut so that the length fits its two bytes; 300 is written as 1,
    // 44.
    const std::size_t n = std::min<std::size_t>(text.size(), 0xFFFF);
    framed.push_back(static_cast<std::uint8_t>(n >> 8));
    framed.push_back(static_cast<std::uint8_t>(n & 0xFF));
    framed.insert(framed.end(), text.begin(), text.begin() + n);
    return rsaEncry4(key, framed);
}

} // namespace shell
