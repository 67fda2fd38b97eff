#pragma once
// The signed envelope that a code block's bytes are (one block, one
// signature, so a block swapped in by the module patcher carries its own):
//
//   0   4   "AMBS"
//   4   1   envelope version (1)
//   5   1   algorithm (1 = Ed25519)
//   6   32  key id: SHA-256 of the signer's raw public key
//   38  64  Ed25519 signature of the module bytes
//   102 ..  the module: an ELF shared object
//
// verify() runs before any byte of the module is mapped.
#include "platform/movie/CodeTrust.h"
#include "platform/movie/SigningKey.h"
#include "platform/util/Bytes.h"

namespace ambrel {

struct CodeSignature {
    static constexpr std::size_t kHeaderBytes = 102;

    static util::Bytes sign(util::ByteView module, const SigningKey& key);
    // True when the bytes have the envelope's shape (not that it verifies).
    static bool isEnvelope(util::ByteView code);
    // The module bytes without the envelope; no check of the signature.
    static util::ByteView moduleOf(util::ByteView code);
    // The module bytes, once the signature verifies against a trusted key.
    // Throws CodeSignatureError naming the block otherwise.
    static util::ByteView verify(util::ByteView code, CodeTrust& trust, const std::string& blockName);
};

} // namespace ambrel
