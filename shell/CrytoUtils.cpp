/*
 * Builds checked RSA keys and encrypts login data with them, for C++ callers and for callers that
 * reach the class by name. Both key makers end in generateRsaKey2, where the checks are. The text
 * functions frame the text and pass it down through rsaEncry3, rsaEncry4 and rsaEncry5 to the
 * platform's RSA. The by-name entries unpack arguments by position, rebuild a key from its record
 * and turn a refused key into an ArgumentError.
 */
#include "shell/CrytoUtils.h"

#include "platform/core/ByteArray.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/util/Base64.h"
#include "platform/util/Rsa.h"

namespace shell {

using namespace ambrel;

namespace {
// An input of zero bytes only comes out empty, which the callers then refuse as 0 bits or as an
// exponent below 3.
util::Bytes stripZeros(util::ByteView v) {
    std::size_t i = 0;
    while (i < v.size() && v[i] == 0) ++i;
    return util::Bytes(v.begin() + i, v.end());
}
// Expects no leading zero byte. 128 bytes starting with 0x80 give 127 * 8 + 8 = 1024 bits;
// starting with 0x7F they give 1023, which is too short for a key.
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
    // This test must stay ahead of the parity test: an empty modulus has 0 bits and is refused
    // here, before back() would read from an empty buffer.
    if (bits < 1024 || bits > 8192) throw RsaKeyError("the modulus has " + std::to_string(bits) + " bits");
    if ((key.modulus.back() & 1) == 0) throw RsaKeyError("the modulus is even");
    const util::Bytes e = stripZeros(exponent);
    // Counted after the zeros are gone, so 00 00 01 00 01 passes as three bytes. Four bytes at
    // most also keep the value within the 32-bit field.
    if (e.size() > 4) throw RsaKeyError("the exponent is 2^32 or more");
    std::uint64_t value = 0;
    // Big-endian: 01 00 01 runs through 1 and 256 to 65537. An empty exponent stays 0 and fails
    // the next check.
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
    // The length has to fit its two bytes, so text beyond 65535 bytes is cut. The count is in
    // bytes, not characters; 300 bytes are framed as 01 2C.
    const std::size_t n = std::min<std::size_t>(text.size(), 0xFFFF);
    framed.push_back(static_cast<std::uint8_t>(n >> 8));
    framed.push_back(static_cast<std::uint8_t>(n & 0xFF));
    framed.insert(framed.end(), text.begin(), text.begin() + n);
    return rsaEncry4(key, framed);
}

std::string CrytoUtils::rsaEncry2(util::ByteView modulus, util::ByteView exponent, const std::string& text) {
    return rsaEncry3(generateRsaKey2(modulus, exponent), text);
}

std::string CrytoUtils::rsaEncry(const std::string& modulusBase64, const std::string& exponentBase64,
                                 const std::string& text) {
    return rsaEncry3(generateRsaKey(modulusBase64, exponentBase64), text);
}

namespace {
std::string textArg(const Args& a, std::size_t i) {
    const Value& v = argAt(a, i);
    // Null and undefined become empty text instead of their printed names.
    return v.isNullish() ? std::string() : v.toString();
}
// The reference points into the array that the argument holds, so use it only during the call.
const util::Bytes& bytesArg(const Args& a, std::size_t i, const char* operation) {
    auto b = argAt(a, i).as<ByteArray>();
    if (!b)
        throw TypeError(std::string("CrytoUtils.") + operation + ": argument " + std::to_string(i + 1) +
                            " is not a byte array",
                        1034);
    return b->bytes;
}
Value keyValue(const RsaKey& key) {
    // A double holds every 32-bit whole number exactly, so the exponent survives the trip through
    // the record.
    return Value(makeRecord({{"modulus", Value(std::make_shared<ByteArray>(key.modulus))},
                             {"exponent", Value(static_cast<double>(key.exponent))}}));
}
// A key another module made reads by its member names; it is checked again,
// as a key from the configuration document is.
RsaKey keyArg(const Args& a, std::size_t i, const char* operation) {
    auto o = argAt(a, i).toObject();
    auto modulus = o ? getMember(o, "modulus").as<ByteArray>() : nullptr;
    if (!modulus) throw TypeError(std::string("CrytoUtils.") + operation + ": the key has no modulus bytes", 1034);
    const double e = getMember(o, "exponent").toNumber();
    util::Bytes exponent;
    // NaN, negative and too large numbers fail this test and leave the exponent empty, which
    // generateRsaKey2 refuses as below 3.
    if (e >= 0 && e < 4294967296.0) {
        // Takes the low byte first and inserts it in front, which gives big-endian order: 65537
        // becomes 01, then 00 01, then 01 00 01.
        for (auto v = static_cast<std::uint64_t>(e); v; v >>= 8)
            exponent.insert(exponent.begin(), static_cast<std::uint8_t>(v & 0xFF));
    }
    return CrytoUtils::generateRsaKey2(modulus->bytes, exponent);
}
// A key that fails a check is the caller's argument error.
template <class F> Value checked(F&& f) {
    // Only RsaKeyError is translated; the TypeError of a wrong argument passes through unchanged.
    try {
        return f();
    } catch (const RsaKeyError& e) {
        throw ArgumentError(std::string("CrytoUtils: ") + e.what());
    }
}
} // namespace

ClassRef CrytoUtils::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<CrytoUtils>(kClassName)
        .staticMethodRaw(
            "generateRsaKey",
            [](const Args& a) {
        return checked([&] { return keyValue(generateRsaKey(textArg(a, 0), textArg(a, 1))); });
            })
        .staticMethodRaw(
            "generateRsaKey2",
            [](const Args& a) {
        return checked([&] {
            return keyValue(generateRsaKey2(bytesArg(a, 0, "generateRsaKey2"), bytesArg(a, 1, "generateRsaKey2")));
        });
            })
        .staticMethodRaw(
            "rsaEncry4",
            [](const Args& a) {
        return checked([&] { return Value(rsaEncry4(keyArg(a, 0, "rsaEncry4"), bytesArg(a, 1, "rsaEncry4"))); });
            })
        .staticMethodRaw(
            "rsaEncry5",
            [](const Args& a) {
        return checked([&] {
            return Value(
                std::make_shared<ByteArray>(rsaEncry5(keyArg(a, 0, "rsaEncry5"), bytesArg(a, 1, "rsaEncry5"))));
        });
            })
        .staticMethodRaw(
            "rsaEncry3",
            [](const Args& a) {
        return checked([&] { return Value(rsaEncry3(keyArg(a, 0, "rsaEncry3"), textArg(a, 1))); });
            })
        .staticMethodRaw(
            "rsaEncry2",
            [](const Args& a) {
        return checked(
            [&] { return Value(rsaEncry2(bytesArg(a, 0, "rsaEncry2"), bytesArg(a, 1, "rsaEncry2"), textArg(a, 2))); });
            })
        .staticMethodRaw(
            "rsaEncry",
            [](const Args& a) {
        return checked([&] { return Value(rsaEncry(textArg(a, 0), textArg(a, 1), textArg(a, 2))); });
            })
        .registerIn(domain);
}

} // namespace shell
