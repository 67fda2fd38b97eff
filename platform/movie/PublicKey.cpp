/*
 * Converts a 32-byte key to and from hexadecimal and hashes it to a fixed-size identifier. fromHex
 * accepts either letter case while toHex writes lower case, so a round trip yields one canonical
 * spelling.
 */
#include "platform/movie/PublicKey.h"

#include <openssl/sha.h>

namespace ambrel {

std::string PublicKey::toHex() const {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto b : raw) {
        s.push_back(digits[b >> 4]);
        s.push_back(digits[b & 15]);
    }
    return s;
}

std::optional<PublicKey> PublicKey::fromHex(std::string_view text) {
    if (text.size() != 64) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    PublicKey k;
    for (std::size_t i = 0; i < 32; ++i) {
        int hi = nibble(text[2 * i]), lo = nibble(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // The high digit comes first: "7F" gives 7 * 16 + 15 = 127, which toHex writes back as
        // "7f".
        k.raw[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return k;
}

std::array<std::uint8_t, 32> PublicKey::keyId() const {
    std::array<std::uint8_t, 32> id{};
    SHA256(raw.data(), raw.size(), id.data());
    return id;
}

} // namespace ambrel
