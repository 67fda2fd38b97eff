/*
 * Keeps the list of public keys that code signatures are checked against. The list is read from
 * the key file on first use and then kept in keys_, so later changes to the file go unnoticed by
 * that object. addKey() and trusts() both go through keys() and so start from the file's keys.
 */
#include "platform/movie/CodeTrust.h"

#include "platform/fs/Paths.h"
#include "platform/movie/MovieError.h"

#include <algorithm>
#include <fstream>
#include <string>

namespace ambrel {

CodeTrust& CodeTrust::application() {
    static CodeTrust trust;
    return trust;
}

std::filesystem::path CodeTrust::defaultKeyFile() { return Paths::applicationDirectory() / KEY_FILE; }

std::vector<PublicKey> CodeTrust::readKeyFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw MovieError("cannot read the code key file " + file.string());
    std::vector<PublicKey> keys;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from '#' on is a comment; blank lines are skipped but still counted, so the
        // error names the real line.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        auto last = line.find_last_not_of(" \t\r");
        // Trimming includes '\r', so files with Windows line ends work.
        auto key = PublicKey::fromHex(std::string_view(line).substr(first, last - first + 1));
        if (!key)
            throw MovieError(file.string() + ":" + std::to_string(number) +
                             ": not a public key (64 hexadecimal digits)");
        keys.push_back(*key);
    }
    return keys;
}

const std::vector<PublicKey>& CodeTrust::keys() {
    if (!keys_) {
        auto file = defaultKeyFile();
        std::error_code ec;
        // A missing file means no trusted keys; a broken one too (and the
        // loader's error then says that no key matches).
        try {
            // With ec given, a failing exists() yields false instead of throwing.
            keys_ = std::filesystem::exists(file, ec) ? readKeyFile(file) : std::vector<PublicKey>{};
        } catch (const MovieError&) {
            keys_ = std::vector<PublicKey>{};
        }
    }
    return *keys_;
}

void CodeTrust::addKey(const PublicKey& key) {
    // Loads the file's keys first; setting keys_ without them would keep the file from being read.
    // The list is replaced below, so references into the old one become invalid.
    auto list = keys();
    if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
    keys_ = std::move(list);
}

bool CodeTrust::trusts(const PublicKey& key) {
    auto& list = keys();
    return std::find(list.begin(), list.end(), key) != list.end();
}

} // namespace ambrel
