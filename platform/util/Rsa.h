#pragma once
// RSA public-key encryption with PKCS #1 v1.5 type 2 padding, from a public
// key given as its big-endian modulus and exponent. A plaintext longer than
// one block (k - 11 bytes for a k-byte modulus) is cut into blocks of that
// size; every encrypted block is k bytes long and the blocks are
// concatenated. The padding is drawn from OpenSSL's CSPRNG. An empty
// plaintext gives an empty result. Bad keys throw CryptoError.
#include "platform/util/Bytes.h"

#include <cstdint>
#include <string_view>

namespace ambrel::util {

// Hexadecimal texts may carry a "0x" prefix; leading zero bytes are ignored.
Bytes rsaEncryptPkcs1v15(std::string_view modulusHex, std::string_view exponentHex, ByteView plaintext);
Bytes rsaEncryptPkcs1v15(std::string_view modulusHex, std::uint64_t exponent, ByteView plaintext);
Bytes rsaEncryptPkcs1v15(ByteView modulus, ByteView exponent, ByteView plaintext);
Bytes rsaEncryptPkcs1v15(ByteView modulus, std::uint64_t exponent, ByteView plaintext);

} // namespace ambrel::util
