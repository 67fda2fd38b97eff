/*
 * Keeps named items on disk, each encrypted with AES-256-GCM under one random key that lies in a
 * file beside them. setItem() gets the key from installationKey(), which makes one if needed, then
 * seals the bytes and writes the item file; getItem() takes the same path backwards but never
 * makes a key. The key stays in a process-wide cache after its first use, and reset() drops it
 * there before deleting the files. Reading reports failures as an empty result, while writing,
 * removing and resetting throw.
 */
#include "platform/fs/EncryptedLocalStore.h"

#include "platform/core/Errors.h"
#include "platform/fs/File.h"
#include "platform/fs/FileIO.h"
#include "platform/fs/SafePath.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace ambrel {

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr char kMagic[4] = {'A', 'E', 'L', '1'};
constexpr int kChunk = 1 << 20; // EVP takes int lengths

using Key = std::array<std::uint8_t, kKeyBytes>;

// The path and the key are set together, and a cached key counts only for its own path. drop()
// wipes the bytes first, since resetting the optional alone would leave them in memory.
struct KeyCache {
    fs::path path;
    std::optional<Key> key;
    void drop() {
        if (key) OPENSSL_cleanse(key->data(), key->size());
        key.reset();
        path.clear();
    }
};

KeyCache& cache() {
    static KeyCache c;
    return c;
}

fs::path storeFolder() { return File::applicationStorageDirectory()->resolvePath("#EncryptedLocalStore")->path(); }

void makePrivateFolder(const fs::path& dir) {
    // create_directories obeys the umask and leaves an existing folder's mode alone, so the mode
    // is set afterwards in either case.
    std::error_code ec;
    fs::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
}

// A key file of the right size, made private if its mode had loosened.
std::optional<Key> readKey(const fs::path& path, bool& present) {
    present = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Only ENOENT counts as no key file. A symbolic link, which O_NOFOLLOW refuses to open, is
        // reported as present.
        present = errno != ENOENT;
        return std::nullopt;
    }
    present = true;
    struct stat st {};
    Key key{};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(kKeyBytes) &&
              ::read(fd, key.data(), key.size()) == static_cast<ssize_t>(kKeyBytes);
    // The mask 077 picks out the group and other bits: 0640 leaves 040 and is tightened to 0600,
    // while 0600 leaves 0 and is not touched.
    if (ok && (st.st_mode & 077)) ::fchmod(fd, 0600);
    ::close(fd);
    if (!ok) return std::nullopt;
    return key;
}

// Writes a fresh key into a file that is private from its creation, then
// links it into place, so that no reader ever sees a partial key and two
// processes starting at once agree on one key.
std::optional<Key> createKey(const fs::path& path) {
    makePrivateFolder(path.parent_path());
    Key key{};
    std::array<std::uint8_t, 8> suffix{};
    if (RAND_bytes(key.data(), kKeyBytes) != 1 || RAND_bytes(suffix.data(), suffix.size()) != 1) return std::nullopt;
    std::string tmpName = ".key-";
    // Two hex digits a byte, high half first, so 0xA3 adds "a3" and the eight bytes make a suffix
    // of sixteen digits.
    for (auto b : suffix) tmpName += "0123456789abcdef"[b >> 4], tmpName += "0123456789abcdef"[b & 15];
    fs::path tmp = path.parent_path() / tmpName;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    // The bytes are synced before the file gets its final name, so that a crash cannot leave that
    // name on an empty or short key.
    bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(kKeyBytes) &&
              ::fsync(fd) == 0;
    // close() stands on the left so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    // link() fails with EEXIST when the name is taken, whereas rename() would silently replace the
    // other process's key and make items sealed with it unreadable.
    int linked = ok ? ::link(tmp.c_str(), path.c_str()) : -1;
    // Saved at once, because the unlink that follows may overwrite errno.
    int err = errno;
    ::unlink(tmp.c_str());
    if (linked != 0) {
        OPENSSL_cleanse(key.data(), key.size());
        if (ok && err == EEXIST) {
            bool present = false;
            return readKey(path, present); // another process was first
        }
        return std::nullopt;
    }
    // The new name lives in the folder, so the folder is synced as well; a failure here does not
    // undo the key.
    if (int dfd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return key;
}

// Returns the cached key if the path is unchanged, otherwise reads the file. Only with create set
// is a missing or unusable key replaced, so isSupported() and getItem() can ask without making
// one.
std::optional<Key> installationKey(bool create) {
    fs::path path;
    try {
        path = EncryptedLocalStore::keyFilePath();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    auto& c = cache();
    if (c.key && c.path == path) return c.key;
    c.drop();
    bool present = false;
    auto key = readKey(path, present);
    if (!key && create) {
        // A damaged key opens nothing any more; a new one at least lets new items be kept.
        if (present) ::unlink(path.c_str());
        key = createKey(path);
    }
    if (key) {
        c.path = path;
        c.key = key;
    }
    return key;
}

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

// Feeds data through EVP in int-sized pieces.
bool update(EVP_CIPHER_CTX* ctx, bool encrypt, const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    // With a null out the bytes count as additional authenticated data and produce no output. GCM
    // yields as many bytes as it takes, so both pointers advance in step; 2.5 MiB goes through as
    // 1, 1 and 0.5 MiB, and empty input succeeds without a call.
    while (n > 0) {
        int piece = n > static_cast<std::size_t>(kChunk) ? kChunk : static_cast<int>(n);
        int len = 0;
        int ok = encrypt ? EVP_EncryptUpdate(ctx, out, &len, in, piece) : EVP_DecryptUpdate(ctx, out, &len, in, piece);
        if (ok != 1) return false;
        if (out) out += len;
        in += piece;
        n -= static_cast<std::size_t>(piece);
    }
    return true;
}

// The result is magic, nonce, ciphertext and tag in a row, so 5 bytes become 4 + 12 + 5 + 16 = 37.
// The name is authenticated but not stored: an item file moved to another name no longer opens.
std::optional<util::Bytes> seal(const Key& key, const std::string& name, util::ByteView plain) {
    util::Bytes out(sizeof kMagic + kNonceBytes + plain.size() + kTagBytes);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    std::uint8_t* nonce = out.data() + sizeof kMagic;
    std::uint8_t* body = nonce + kNonceBytes;
    // Every call needs a fresh nonce, since GCM loses its protection when one repeats under the
    // same key.
    if (RAND_bytes(nonce, kNonceBytes) != 1) return std::nullopt;
    CipherCtx c;
    int len = 0;
    // The order is fixed: the cipher, then the nonce length, then key and nonce, then the name,
    // then the data. The tag exists only after the final call.
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) != 1 ||
        !update(c.ctx, true, reinterpret_cast<const std::uint8_t*>(name.data()), name.size(), nullptr) ||
        !update(c.ctx, true, plain.data(), plain.size(), body) ||
        EVP_EncryptFinal_ex(c.ctx, body + plain.size(), &len) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, body + plain.size()) != 1)
        return std::nullopt;
    return out;
}

std::optional<util::Bytes> unseal(const Key& key, const std::string& name, const util::Bytes& sealed) {
    // This also keeps the subtraction for n below from wrapping around. Exactly 32 bytes is valid
    // and means an empty item.
    if (sealed.size() < sizeof kMagic + kNonceBytes + kTagBytes) return std::nullopt;
    if (std::memcmp(sealed.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    const std::uint8_t* nonce = sealed.data() + sizeof kMagic;
    const std::uint8_t* body = nonce + kNonceBytes;
    std::size_t n = sealed.size() - sizeof kMagic - kNonceBytes - kTagBytes;
    util::Bytes tag(body + n, body + n + kTagBytes);
    util::Bytes plain(n);
    CipherCtx c;
    int len = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), nonce) == 1 &&
              update(c.ctx, false, reinterpret_cast<const std::uint8_t*>(name.data()), name.size(), nullptr) &&
              update(c.ctx, false, body, n, plain.data()) &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(c.ctx, plain.data() + n, &len) == 1;
    // The tag is checked only in the final call, when the plaintext has already been written out.
    // On a mismatch those bytes are unverified, so they are wiped and not returned.
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

} // namespace

fs::path EncryptedLocalStore::keyFilePath() { return storeFolder() / "key"; }

fs::path EncryptedLocalStore::itemFilePath(const std::string& name) {
    return storeFolder() / "items" / (safeFileName(name) + ".item");
}

bool EncryptedLocalStore::isSupported() {
    if (installationKey(false)) return true;
    // No key yet (or a damaged one): the first write makes it. Until then
    // nothing is created, so a start that finds nothing saved writes nothing;
    // it is enough that a key could be made.
    if (RAND_status() != 1) return false;
    fs::path dir;
    try {
        dir = keyFilePath().parent_path();
    } catch (const std::exception&) {
        return false;
    }
    std::error_code ec;
    // Climbs to the nearest folder that exists, as the store's own may not yet: if only /a exists
    // of /a/b/c, /a is tested. The root is its own parent, which the break catches to end the
    // loop.
    while (!dir.empty() && !fs::exists(dir, ec)) {
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return fs::is_directory(dir, ec) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

std::optional<util::Bytes> EncryptedLocalStore::getItem(const std::string& name) {
    if (name.empty()) return std::nullopt;
    auto key = installationKey(false);
    if (!key) return std::nullopt;
    std::optional<util::Bytes> sealed;
    try {
        // A missing file, a read error, a changed item and a wrong key all look the same to the
        // caller.
        sealed = readFile(itemFilePath(name));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!sealed) return std::nullopt;
    return unseal(*key, name, *sealed);
}

void EncryptedLocalStore::setItem(const std::string& name, util::ByteView bytes) {
    if (name.empty()) throw ArgumentError("Error #2004: an item needs a name", 2004);
    auto key = installationKey(true);
    if (!key) throw IOError("Error #2038: the encrypted store has no key", 2038);
    auto sealed = seal(*key, name, bytes);
    if (!sealed) throw IOError("Error #2038: the item could not be encrypted", 2038);
    auto path = itemFilePath(name);
    makePrivateFolder(path.parent_path());
    writeFileAtomic(path, util::ByteView(*sealed), 0600);
}

void EncryptedLocalStore::removeItem(const std::string& name) {
    if (name.empty()) return;
    std::error_code ec;
    // A file that does not exist is no error for fs::remove, so removing an unknown item succeeds
    // quietly. No key is needed.
    fs::remove(itemFilePath(name), ec);
    if (ec) throw IOError("Error #2038: cannot remove item: " + ec.message(), 2038);
}

void EncryptedLocalStore::reset() {
    // Were the old key to stay cached, later items would be sealed with a key that is no longer on
    // disk and be lost at the next start.
    cache().drop();
    std::error_code ec;
    fs::remove_all(storeFolder() / "items", ec);
    // The key goes last and only once the items are gone, so that items left by a failed removal
    // can still be opened.
    if (!ec) fs::remove(keyFilePath(), ec);
    if (ec) throw IOError("Error #2038: cannot reset the encrypted store: " + ec.message(), 2038);
}

} // namespace ambrel
