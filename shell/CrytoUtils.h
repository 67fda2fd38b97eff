#pragma once
// RSA (PKCS #1 v1.5, block type 2) and Base64 for the game login's `p`. A key
// from the configuration document is checked before any use: a key that
// fails a check never encrypts a password.
#include "platform/core/ClassDef.h"
#include "platform/util/Bytes.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace shell {

struct RsaKey {
    ambrel::util::Bytes modulus; // big-endian, no leading zero bytes
    std::uint32_t exponent = 0;
};

class RsaKeyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CrytoUtils final {
public:
    // Reached by name as the game client reaches the shell's classes; a key
    // crosses as a record {modulus: the big-endian bytes, exponent: a number},
    // and a key that fails a check raises an ArgumentError.
    static constexpr const char* kClassName = "CrytoUtils";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    CrytoUtils() = delete;

    // Base64 of the big-endian modulus and exponent. Throws RsaKeyError for
    // bad Base64, a modulus that is even or not of 1024 to 8192 bits, or an
    // exponent that is even, below 3, from 2^32 on, or not below the modulus.
    static RsaKey generateRsaKey(const std::string& modulusBase64, const std::string& exponentBase64);
    static RsaKey generateRsaKey2(ambrel::util::ByteView modulus, ambrel::util::ByteView exponent);
    // Base64 of the encryption of all the bytes (one block per k - 11 bytes).
    static std::string rsaEncry4(const RsaKey& key, ambrel::util::ByteView data);
    static ambrel::util::Bytes rsaEncry5(const RsaKey& key, ambrel::util::ByteView data);
    // The text behind a 2-byte big-endian length, then as rsaEncry4.
    static std::string rsaEncry3(const RsaKey& key, const std::string& text);
    // As rsaEncry3, with a key made from the modulus and exponent bytes
    // (rsaEncry2) or from their Base64 texts (rsaEncry).
    static std::string rsaEncry2(ambrel::util::ByteView modulus, ambrel::util::ByteView exponent,
                                 const std::string& text);
    static std::string rsaEncry(const std::string& modulusBase64, const std::string& exponentBase64,
                                const std::string& text);
};

} // namespace shell
