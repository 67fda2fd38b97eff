#pragma once
// UTF-8 decoding and encoding steps shared by the text helpers and the regular
// expressions (which must step over one character, never into one).
#include <cstddef>
#include <string>
#include <string_view>

namespace ambrel::util {

inline constexpr char32_t kReplacementChar = 0xFFFD;
// Not a code point: marks an ill-formed sequence, which callers replace by U+FFFD.
inline constexpr char32_t kIllFormed = 0x110000;

// Decodes the character at pos (pos < s.size()) into cp and returns its length
// in bytes. An ill-formed sequence gives kIllFormed and the length of its
// maximal subpart (at least 1), so that each becomes one U+FFFD, as Unicode
// recommends.
inline std::size_t decodeUtf8(std::string_view s, std::size_t pos, char32_t& cp) {
    auto byte = [&](std::size_t i) -> unsigned { return static_cast<unsigned char>(s[i]); };
    const unsigned b0 = byte(pos);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t need;
    unsigned lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;      // overlong
        else if (b0 == 0xED) hi = 0x9F; // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;      // overlong
        else if (b0 == 0xF4) hi = 0x8F; // beyond U+10FFFF
    } else {
        cp = kIllFormed;
        return 1;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (pos + k >= s.size()) {
            cp = kIllFormed;
            return k;
        }
        const unsigned b = byte(pos + k);
        const unsigned l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (b < l || b > h) {
            cp = kIllFormed;
            return k;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    return need + 1;
}

inline void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The first `limit` characters of s, never cut inside one.
inline std::string firstChars(std::string_view s, std::size_t limit) {
    std::size_t i = 0, count = 0;
    while (i < s.size() && count < limit) {
        char32_t cp = 0;
        i += decodeUtf8(s, i, cp);
        ++count;
    }
    return std::string(s.substr(0, i));
}

} // namespace ambrel::util
