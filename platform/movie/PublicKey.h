#pragma once
// An Ed25519 public key (32 raw bytes) and its text form: 64 hexadecimal
// digits, as key files hold them.
#include "platform/util/Bytes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel {

struct PublicKey {
    std::array<std::uint8_t, 32> raw{};
    bool operator==(const PublicKey&) const = default;

    std::string toHex() const;
    // None unless exactly 64 hexadecimal digits.
    static std::optional<PublicKey> fromHex(std::string_view text);
    // SHA-256 of the raw key: how a signature names the key that made it.
    std::array<std::uint8_t, 32> keyId() const;
};

} // namespace ambrel
