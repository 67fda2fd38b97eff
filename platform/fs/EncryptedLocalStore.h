#pragma once
// The application's encrypted item store: named byte items, each sealed
// with AES-256-GCM under a random key made for this installation. The key
// lives in app-storage:/#EncryptedLocalStore/key, created with mode 0600
// (readable by the user only); no key is built into the program. Each item
// is its own file in .../items/ (name made safe by safeFileName):
//   "AEL1" | 12-byte random nonce | ciphertext | 16-byte tag
// with the item name as additional data, so an item file copied under
// another name does not open. A tampered, truncated or unreadable item
// reads as absent.
#include "platform/util/Bytes.h"

#include <filesystem>
#include <optional>
#include <string>

namespace ambrel {

class EncryptedLocalStore {
public:
    // Whether the key can be read or made (storage writable, random source
    // working). Reading never makes the key: the first setItem does.
    static bool isSupported();
    static std::optional<util::Bytes> getItem(const std::string& name);
    // ArgumentError for an empty name; IOError when it cannot be written.
    static void setItem(const std::string& name, util::ByteView bytes);
    static void removeItem(const std::string& name);
    // Deletes every item and the key (a new key is made on the next write).
    static void reset();

    static std::filesystem::path keyFilePath();
    static std::filesystem::path itemFilePath(const std::string& name);
};

} // namespace ambrel
