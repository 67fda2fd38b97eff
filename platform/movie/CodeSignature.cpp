/*
 * Wraps module bytes in a fixed-size signed header and gives them back only after checks. sign()
 * writes the fields in the order verify() reads them by offset, so both must change together.
 * verify() tests shape, kind, key and signature in turn, each with its own error.
 */
#include "platform/movie/CodeSignature.h"

#include "platform/movie/MovieError.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace ambrel {

namespace {

constexpr std::uint8_t kMagic[4] = {'A', 'M', 'B', 'S'};
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kEd25519 = 1;
// The fields adjoin: 6 + 32 = 38, and 38 + 64 = 102, which is kHeaderBytes.
constexpr std::size_t kKeyIdAt = 6, kSigAt = 38;

bool verifyWith(const PublicKey& key, util::ByteView sig, util::ByteView message) {
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.raw.data(), key.raw.size());
    if (!pkey) return false;
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named. OpenSSL may return 0 or a negative
    // number on failure; only 1 counts as success.
    bool ok = md && EVP_DigestVerifyInit(md, nullptr, nullptr, nullptr, pkey) == 1 &&
              EVP_DigestVerify(md, sig.data(), sig.size(), message.data(), message.size()) == 1;
    EVP_MD_CTX_free(md);
    EVP_PKEY_free(pkey);
    return ok;
}

} // namespace

util::Bytes CodeSignature::sign(util::ByteView module, const SigningKey& key) {
    util::Bytes out(kMagic, kMagic + 4);
    out.push_back(kVersion);
    out.push_back(kEd25519);
    auto id = key.publicKey().keyId();
    out.insert(out.end(), id.begin(), id.end());
    auto sig = key.sign(module);
    out.insert(out.end(), sig.begin(), sig.end());
    out.insert(out.end(), module.begin(), module.end());
    return out;
}

bool CodeSignature::isEnvelope(util::ByteView code) {
    // The size test comes first and makes every fixed header offset readable. Exactly 102 bytes
    // pass, with an empty module.
    return code.size() >= kHeaderBytes && std::memcmp(code.data(), kMagic, 4) == 0;
}

util::ByteView CodeSignature::moduleOf(util::ByteView code) {
    if (!isEnvelope(code)) throw CodeSignatureError("not a signed code block");
    return code.subspan(kHeaderBytes);
}

util::ByteView CodeSignature::verify(util::ByteView code, CodeTrust& trust, const std::string& blockName) {
    const std::string who = "code block \"" + blockName + "\"";
    if (!isEnvelope(code)) throw CodeSignatureError(who + " is not signed");
    if (code[4] != kVersion || code[5] != kEd25519)
        throw CodeSignatureError(who + " has a signature of an unknown kind");
    auto keyId = code.subspan(kKeyIdAt, 32);
    auto sig = code.subspan(kSigAt, 64);
    auto module = code.subspan(kHeaderBytes);
    auto& keys = trust.keys();
    if (keys.empty()) throw CodeSignatureError(who + " cannot run: no code signing key is trusted");
    for (auto& k : keys) {
        auto id = k.keyId();
        // The key id only selects the key; the signature check decides.
        if (!std::equal(id.begin(), id.end(), keyId.begin())) continue;
        if (verifyWith(k, sig, module)) return module;
        // Once the id matches, a bad signature ends the search and no other key is tried.
        throw CodeSignatureError(who + " has a signature that does not match its code");
    }
    throw CodeSignatureError(who + " is signed by a key that is not trusted");
}

} // namespace ambrel
