#pragma once
// The public keys whose signatures make code runnable. The application's
// list is read from the package's key file ("app:/code-keys.txt": one key in
// hexadecimal per line, "#" starts a comment) unless the host sets it; with
// no file and no keys set, no code is trusted at all.
#include "platform/movie/PublicKey.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace ambrel {

class CodeTrust {
public:
    static constexpr const char* KEY_FILE = "code-keys.txt";

    CodeTrust() = default;
    explicit CodeTrust(std::vector<PublicKey> keys) : keys_(std::move(keys)) {}

    // The list the loader checks code against.
    static CodeTrust& application();

    // The keys; for the application's list, read from the package on first
    // use unless set before.
    const std::vector<PublicKey>& keys();
    void setKeys(std::vector<PublicKey> keys) { keys_ = std::move(keys); }
    void addKey(const PublicKey& key);
    // Forgets set keys, so the next use reads the package's file again.
    void resetToDefault() { keys_.reset(); }
    bool trusts(const PublicKey& key);

    static std::filesystem::path defaultKeyFile();
    // Throws MovieError for an unreadable file or a line that is not a key.
    static std::vector<PublicKey> readKeyFile(const std::filesystem::path& file);

private:
    std::optional<std::vector<PublicKey>> keys_;
};

} // namespace ambrel
