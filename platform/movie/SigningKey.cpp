/*
 * Creates, loads, stores and uses an Ed25519 private key through OpenSSL. generate and load hand a
 * raw key handle to the private constructor, whose shared pointer frees it, so copies of a
 * SigningKey share one handle. loadOrCreate ties the parts together: it returns the key already on
 * disk, or publishes a new one in such a way that nobody opening pemFile finds it half written.
 */
#include "platform/movie/SigningKey.h"

#include "platform/movie/MovieError.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace ambrel {

namespace fs = std::filesystem;

namespace {

std::string openSslError(const char* what) { return std::string("code signing key: ") + what; }

// Writes text to a new file created with the given mode; false when it exists.
bool writeNewFile(const fs::path& path, const std::string& text, mode_t mode) {
    // O_EXCL makes the existence check and the creation one step, so an existing file is never
    // truncated. The mode applies from creation, before any key text is in the file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw MovieError("cannot create " + path.string() + ": " + std::strerror(errno));
    }
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text, so each round resumes at done. A return of 0
        // counts as failure, or the loop could repeat forever.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            throw MovieError("cannot write " + path.string());
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) throw MovieError("cannot write " + path.string());
    return true;
}

std::string pemText(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio) throw MovieError(openSslError("out of memory"));
    if (PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        BIO_free(bio);
        throw MovieError(openSslError("cannot encode the key"));
    }
    char* data = nullptr;
    // data points into the BIO's own buffer, so the text is copied out before BIO_free.
    long len = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(len));
    BIO_free(bio);
    return text;
}

} // namespace

// Appends to the whole name instead of replacing the extension: "code.pem" gives "code.pem.pub".
fs::path publicKeyFileFor(const fs::path& pemFile) { return fs::path(pemFile.string() + ".pub"); }

SigningKey::SigningKey(EVP_PKEY* key) : key_(key, EVP_PKEY_free) {}

SigningKey SigningKey::generate() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* key = nullptr;
    bool ok = ctx && EVP_PKEY_keygen_init(ctx) == 1 && EVP_PKEY_keygen(ctx, &key) == 1;
    EVP_PKEY_CTX_free(ctx);
    if (!ok) throw MovieError(openSslError("key generation failed"));
    return SigningKey(key);
}

SigningKey SigningKey::load(const fs::path& pemFile) {
    FILE* f = std::fopen(pemFile.c_str(), "rb");
    if (!f) throw MovieError("code signing key: cannot open " + pemFile.string());
    EVP_PKEY* key = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    if (!key) throw MovieError("code signing key: " + pemFile.string() + " is not a PEM private key");
    // PEM_read_PrivateKey also accepts other key types, such as RSA. No SigningKey owns the handle
    // yet, so it is freed by hand here.
    if (EVP_PKEY_id(key) != EVP_PKEY_ED25519) {
        EVP_PKEY_free(key);
        throw MovieError("code signing key: " + pemFile.string() + " is not an Ed25519 key");
    }
    return SigningKey(key);
}

SigningKey SigningKey::loadOrCreate(const fs::path& pemFile) {
    if (fs::exists(pemFile)) return load(pemFile);
    // A bare file name has an empty parent path, which leaves no directory to create.
    if (pemFile.has_parent_path()) fs::create_directories(pemFile.parent_path());
    auto key = generate();
    // Write under a private name, then link into place: link() fails when
    // another process got there first, and then its key is the one.
    fs::path temp = pemFile.string() + ".tmp." + std::to_string(::getpid());
    // A leftover from an earlier process with the same id would make writeNewFile refuse the name.
    fs::remove(temp);
    writeNewFile(temp, pemText(key.key_.get()), 0600);
    int rc = ::link(temp.c_str(), pemFile.c_str());
    // Saved at once, since fs::remove may overwrite errno.
    int err = errno;
    fs::remove(temp);
    if (rc != 0 && err != EEXIST) throw MovieError("cannot create " + pemFile.string() + ": " + std::strerror(err));
    // On EEXIST the generated key is dropped for the winner's, which is complete because link
    // exposes the file only after it was written.
    auto chosen = rc == 0 ? key : load(pemFile);
    auto pub = publicKeyFileFor(pemFile);
    fs::path pubTemp = pub.string() + ".tmp." + std::to_string(::getpid());
    fs::remove(pubTemp);
    writeNewFile(pubTemp, chosen.publicKey().toHex() + "\n", 0644);
    // The rename replaces the public file in one step. Racing processes all write the chosen key,
    // so it does not matter who comes last.
    fs::rename(pubTemp, pub);
    return chosen;
}

void SigningKey::save(const fs::path& pemFile) const {
    if (!writeNewFile(pemFile, pemText(key_.get()), 0600))
        throw MovieError("code signing key: " + pemFile.string() + " exists");
}

PublicKey SigningKey::publicKey() const {
    PublicKey k;
    // len goes in as the buffer's capacity and comes back as the number of bytes written.
    std::size_t len = k.raw.size();
    if (EVP_PKEY_get_raw_public_key(key_.get(), k.raw.data(), &len) != 1 || len != k.raw.size())
        throw MovieError(openSslError("cannot read the public key"));
    return k;
}

util::Bytes SigningKey::sign(util::ByteView message) const {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    util::Bytes sig(64);
    std::size_t len = sig.size();
    // Ed25519 does its own hashing, so the digest argument must be null and the whole message is
    // signed in one call.
    bool ok = md && EVP_DigestSignInit(md, nullptr, nullptr, nullptr, key_.get()) == 1 &&
              EVP_DigestSign(md, sig.data(), &len, message.data(), message.size()) == 1;
    EVP_MD_CTX_free(md);
    if (!ok || len != 64) throw MovieError(openSslError("signing failed"));
    return sig;
}

} // namespace ambrel
