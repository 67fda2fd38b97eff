/*
 * Checks the hash and Base64 helpers against known answers, then Base64 against itself in a round
 * trip. Decoding gives an optional result, so bad text yields no value instead of partial bytes.
 */
#include "platform/util/Digest.h"
#include "platform/util/Base64.h"

#include <gtest/gtest.h>

using namespace ambrel::util;

TEST(Digest, Md5AndSha256GiveLowerCaseHexOfKnownVectors) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex(toBytes("The quick brown fox jumps over the lazy dog")), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const Bytes zeroByte{0};
    EXPECT_EQ(md5Hex(zeroByte), "93b885adfe0da089cdf634904fd59f71"); // bytes, not a C string
}

TEST(Base64, EncodesAndDecodesTheRfcVectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : cases) {
        EXPECT_EQ(base64Encode(std::string_view(plain)), coded);
        EXPECT_EQ(base64Decode(coded), toBytes(plain)) << coded;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    // These lengths leave remainders 2, 0 and 1 when divided by 3, so each form of padding is
    // covered: one sign, none and two.
    for (std::size_t len : {std::size_t(254), std::size_t(255), std::size_t(256)}) {
        const Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(len));
        EXPECT_EQ(base64Decode(base64Encode(part)), part);
    }
}

// Whitespace is skipped at the ends as well as between groups.
TEST(Base64, DecodingSkipsLineBreaksAndAcceptsMissingPadding) {
    EXPECT_EQ(base64Decode("Zm9v\r\nYmFy\n"), toBytes("foobar"));
    EXPECT_EQ(base64Decode(" Zm8 "), toBytes("fo"));
    EXPECT_EQ(base64Decode("Zg"), toBytes("f"));
}

// Padding may be missing altogether, but if present it must be complete and last, so "Zg" decodes
// while "Zg=" fails. A single leftover character, as in "Zm9vY", carries 6 bits and cannot make a
// byte.
TEST(Base64, GarbageIsRejected) {
    for (const char* text : {"Zm9v!", "Z", "Zm9vY", "Zm=v", "Zg=", "Zm9v====", "=Zg", "Zg==Zg==", "Zm9v-", "\xC3\xA9"})
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
}
