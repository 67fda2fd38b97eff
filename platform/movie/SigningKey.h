#pragma once
// An Ed25519 private key that signs code blocks. Only the packaging tool
// holds one; the running platform only verifies (CodeTrust). Files hold the
// key as unencrypted PKCS #8 PEM, readable by the owner only.
#include "platform/movie/PublicKey.h"
#include "platform/util/Bytes.h"

#include <filesystem>
#include <memory>

typedef struct evp_pkey_st EVP_PKEY;

namespace ambrel {

class SigningKey {
public:
    static SigningKey generate();
    // Throws MovieError when the file is missing or not an Ed25519 key.
    static SigningKey load(const std::filesystem::path& pemFile);
    // The key at pemFile, generated first when the file does not exist yet
    // (with its public key beside it, "<file>.pub"). Safe when several
    // build steps race to create it: one key wins and all use it.
    static SigningKey loadOrCreate(const std::filesystem::path& pemFile);

    // Writes the key (mode 0600) and fails when the file exists.
    void save(const std::filesystem::path& pemFile) const;
    PublicKey publicKey() const;
    util::Bytes sign(util::ByteView message) const;

private:
    explicit SigningKey(EVP_PKEY* key);
    std::shared_ptr<EVP_PKEY> key_;
};

// "<pemFile>.pub": one line, the public key in hexadecimal.
std::filesystem::path publicKeyFileFor(const std::filesystem::path& pemFile);

} // namespace ambrel
