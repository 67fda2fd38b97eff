/*
 * Runs data through OpenSSL's block functions in pieces of whole groups, so the partial results
 * join without a seam. Decoding validates the text first, rebuilds its padding, and finally cuts
 * off the bytes that padding produced.
 */
#include "platform/util/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace ambrel::util {

namespace {

bool isAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

} // namespace

// EVP's block functions take int lengths; larger data goes through in whole groups.
constexpr std::size_t kGroupsPerBlock = 1 << 20;

std::string base64Encode(ByteView data) {
    // Four characters for each started group of three bytes: 5 bytes give 8 characters.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    std::size_t written = 0;
    for (std::size_t at = 0; at < data.size(); at += 3 * kGroupsPerBlock) {
        const std::size_t n = std::min(data.size() - at, 3 * kGroupsPerBlock);
        // EVP_EncodeBlock also writes a terminating zero. The next piece overwrites it, and after
        // the last piece it falls on the string's own terminator.
        written += static_cast<std::size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + written),
                                                            data.data() + at, static_cast<int>(n)));
    }
    out.resize(written);
    return out;
}

std::string base64Encode(std::string_view text) { return base64Encode(asBytes(text)); }

std::optional<Bytes> base64Decode(std::string_view text) {
    // EVP_DecodeBlock itself is lax (it stops at some characters and keeps
    // padding bytes), so the text is checked and normalised first.
    std::string clean;
    clean.reserve(text.size() + 2);
    std::size_t padding = 0;
    for (char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            ++padding;
        } else if (isAlphabet(c) && padding == 0) {
            clean += c;
        } else {
            return std::nullopt;
        }
    }
    const std::size_t rest = clean.size() % 4;
    // One leftover character holds 6 bits, too few for a byte. Padding that is present must
    // complete the group: "TWE=" passes (3 + 1), "TW=" does not (2 + 1).
    if (rest == 1 || padding > 2 || (padding > 0 && rest + padding != 4)) return std::nullopt;
    if (rest != 0) padding = 4 - rest;
    clean.append(padding, '=');

    Bytes out(clean.size() / 4 * 3);
    std::size_t written = 0;
    for (std::size_t at = 0; at < clean.size(); at += 4 * kGroupsPerBlock) {
        const std::size_t n = std::min(clean.size() - at, 4 * kGroupsPerBlock);
        const int got = EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(clean.data() + at),
                                        static_cast<int>(n));
        if (got < 0) return std::nullopt;
        written += static_cast<std::size_t>(got);
    }
    // EVP_DecodeBlock reports three bytes per group, counting padding as zero bytes. "TWE=" yields
    // 3, less 1 of padding, leaving the two bytes of "Ma".
    out.resize(written - padding);
    return out;
}

} // namespace ambrel::util
