/*
 * Checks the text helpers that keep strings as UTF-8 bytes but count and index them in UTF-16 code
 * units. Most tests walk a table of inputs and expected outputs, with the bytes spelled out as hex
 * escapes so that they do not depend on the source encoding. Malformed input runs through several
 * of them: each undecodable piece is expected to turn into U+FFFD, and lengths, conversions and
 * case mapping have to agree with that. One test compares case mapping with the C library's tables
 * instead of fixed strings.
 */
#include "platform/util/Text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwctype>
#include <locale.h>

using namespace ambrel::util;

namespace {
// U+FFFD in UTF-8: three bytes, yet one UTF-16 unit.
const std::string kFFFD = "\xEF\xBF\xBD";
}

TEST(Text, Utf16LengthCountsCodeUnitsNotBytes) {
    struct Case {
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},                 // é
        {"\xE4\xB8\xAD\xE6\x96\x87", 2}, // 中文
        {"\xF0\x9F\x98\x80", 2},         // U+1F600 takes a surrogate pair
        {"\xFF", 1},                     // a bad byte counts as its replacement
        {"a\xE4\xB8", 2},                // a cut character is one replacement
    };
    for (const auto& c : cases) EXPECT_EQ(utf16Length(c.text), c.units) << c.text;
}

TEST(Text, InvalidUtf8BecomesOneReplacementPerMaximalSubpart) {
    struct Case {
        std::string in, out;
    };
    // Some literals are split in two because a hex escape swallows every hex digit after it:
    // "\x80b" would be read as one escape. A cut sequence counts as one piece as long as its bytes
    // could still begin a character, so F0 9F 98 gives one replacement. After ED the second byte
    // may only be 80 to 9F, so ED A0 80 breaks at once and gives three.
    const Case cases[] = {
        {"plain \xC3\xA9", "plain \xC3\xA9"},
        {"a\x80"
         "b",
         "a" + kFFFD + "b"},
        {"\xF0\x9F\x98", kFFFD},                             // truncated 4-byte sequence
        {"\xF0\x9F\x98z", kFFFD + "z"},                      // interrupted
        {"\xC0\xAF", kFFFD + kFFFD},                         // overlong lead never starts a sequence
        {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},             // encoded surrogate
        {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD}, // beyond U+10FFFF
        {"\xEF\xBF\xBD", kFFFD},                             // a real U+FFFD is kept
        // Long ASCII runs, read eight bytes at a time, with a bad byte at
        // each place around and inside a run.
        {"01234567\xFF", "01234567" + kFFFD},
        {"0123456\xFF" "89abcdef", "0123456" + kFFFD + "89abcdef"},
        {"0123456789abcdef\x80", "0123456789abcdef" + kFFFD},
        {"0123456789abcde\xC3\xA9xyz", "0123456789abcde\xC3\xA9xyz"},
        {"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sanitizeUtf8(c.in), c.out);
        // Validity is derived from the same row: a string is valid exactly when cleaning leaves it
        // unchanged. The row with a real U+FFFD therefore counts as valid, although its output is
        // the replacement character.
        EXPECT_EQ(isValidUtf8(c.in), c.in == c.out);
    }
}

TEST(Text, Utf16ConversionRoundTripsAndReplacesLoneSurrogates) {
    // One character of each UTF-8 length, from one to four bytes. For the last, 0x1F600 - 0x10000
    // = 0xF600, whose upper ten bits give 0xD800 + 0x3D = 0xD83D and lower ten 0xDC00 + 0x200 =
    // 0xDE00.
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const std::u16string u = toUtf16(text);
    EXPECT_EQ(u, (std::u16string{u'a', u'\u00E9', u'\u4E2D', 0xD83D, 0xDE00}));
    EXPECT_EQ(toUtf8(u), text);
    EXPECT_EQ(toUtf8(std::u16string{u'x', 0xD83D}), "x" + kFFFD);
    EXPECT_EQ(toUtf8(std::u16string{0xDE00, u'y'}), kFFFD + "y");
}

TEST(Text, SubstringAndIndexCountUtf16Units) {
    const std::string s = "\xE4\xB8\xAD"
                          "a\xF0\x9F\x98\x80"
                          "b"; // 中 a 😀 b: units 0, 1, 2-3, 4
    // The third argument is a count of units, not an end index: three units from 1 take "a" and
    // both halves of the pair.
    EXPECT_EQ(utf16Substring(s, 1, 3), "a\xF0\x9F\x98\x80");
    EXPECT_EQ(utf16Substring(s, 4), "b");
    // A start equal to the length gives an empty string, and a count past the end is cut to what
    // is there.
    EXPECT_EQ(utf16Substring(s, 5), "");
    EXPECT_EQ(utf16Substring(s, 0, 100), s);
    EXPECT_EQ(utf16Substring(s, 2, 1), kFFFD); // half a pair cannot be UTF-8

    EXPECT_EQ(utf16IndexOf(s, "b"), 4u);
    EXPECT_EQ(utf16IndexOf(s, "a", 2), npos);
    EXPECT_EQ(utf16IndexOf(s, "\xF0\x9F\x98\x80"), 2u);
    // An empty needle is found at the start position itself.
    EXPECT_EQ(utf16IndexOf(s, "", 3), 3u);
    EXPECT_EQ(utf16IndexOf(s, "zz"), npos);

    EXPECT_EQ(utf16At(s, 0), u'\u4E2D');
    // A lone half of a pair can be returned here, since the result is a unit and not UTF-8 text.
    EXPECT_EQ(utf16At(s, 3), char16_t(0xDE00));
    EXPECT_EQ(utf16At(s, 5), std::nullopt);
}

TEST(Text, ByteOffsetsAndUtf16IndexesConvertBothWays) {
    const std::string s = "\xE4\xB8\xAD"
                          "a\xF0\x9F\x98\x80"
                          "b"; // bytes 0, 3, 4-7, 8
    struct Case {
        std::size_t byte, unit;
    };
    // The last row is the end position, one past the final character, which has to convert both
    // ways as well.
    const Case cases[] = {{0, 0}, {3, 1}, {4, 2}, {8, 4}, {9, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(utf16IndexOfByte(s, c.byte), c.unit) << c.byte;
        EXPECT_EQ(byteOffsetOfUtf16(s, c.unit), c.byte) << c.unit;
    }
    // A byte inside a character maps to the unit where that character starts; a unit past the end
    // maps to the byte length.
    EXPECT_EQ(utf16IndexOfByte(s, 1), 0u); // inside 中
    EXPECT_EQ(byteOffsetOfUtf16(s, 99), s.size());
}

TEST(Text, CaseMappingCoversLatinGreekAndCyrillic) {
    struct Case {
        std::string text, lower, upper;
    };
    const Case cases[] = {
        {"Hello, World 42", "hello, world 42", "HELLO, WORLD 42"},
        {"S\xC3\xA3o Jo\xC3\xA3o", "s\xC3\xA3o jo\xC3\xA3o", "S\xC3\x83O JO\xC3\x83O"}, // São João
        {"\xC3\x87"
         "a\xC3\xA7",
         "\xC3\xA7"
         "a\xC3\xA7",
         "\xC3\x87"
         "A\xC3\x87"},                        // Çaç
        {"\xC3\x9F", "\xC3\x9F", "\xC3\x9F"}, // ß has no one-letter capital
        {"\xC3\xBF", "\xC3\xBF", "\xC5\xB8"}, // ÿ / Ÿ
        {"\xC4\xB0", "i", "\xC4\xB0"},        // İ
        {"\xC4\xB1", "\xC4\xB1", "I"},        // ı
        {"\xCE\xA3\xCE\xBF\xCF\x82", "\xCF\x83\xCE\xBF\xCF\x82", "\xCE\xA3\xCE\x9F\xCE\xA3"}, // Σος
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2"}, // Привет
        {"\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xF0\x9F\x98\x80"},
        {"a\xFF", "a" + kFFFD, "A" + kFFFD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toLower(c.text), c.lower) << c.text;
        EXPECT_EQ(toUpper(c.text), c.upper) << c.text;
    }
}

// The C library's Unicode tables serve as an independent reference for
// every code point of the covered blocks (the implementation never uses them).
TEST(Text, CaseMappingAgreesWithUnicodeSimpleMappingOverTheCoveredBlocks) {
    // A separate locale object passed to the _l functions, so the global locale of the test
    // process stays untouched.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale to compare with";
    // Both ends of each range are included, and code points in the gaps are not compared. Every
    // range lies below 0xD800, so one char16_t holds a whole character.
    const std::pair<char32_t, char32_t> covered[] = {
        {0x0000, 0x017F}, {0x01A0, 0x01A5}, {0x01CD, 0x01DC}, {0x01DE, 0x01EF}, {0x01F8, 0x021F}, {0x0222, 0x0233},
        {0x0246, 0x024F}, {0x0386, 0x03CE}, {0x03D8, 0x03EF}, {0x0400, 0x052F}, {0x1E00, 0x1E9A}, {0x1E9C, 0x1EFF},
    };
    for (auto [first, last] : covered) {
        for (char32_t c = first; c <= last; ++c) {
            if (c == 0) continue;
            const std::string s = toUtf8(std::u16string(1, char16_t(c)));
            const std::string lower = toUtf8(std::u16string(1, char16_t(towlower_l(static_cast<wint_t>(c), utf8))));
            const std::string upper = toUtf8(std::u16string(1, char16_t(towupper_l(static_cast<wint_t>(c), utf8))));
            EXPECT_EQ(toLower(s), lower) << std::hex << "U+" << static_cast<unsigned>(c);
            EXPECT_EQ(toUpper(s), upper) << std::hex << "U+" << static_cast<unsigned>(c);
        }
    }
    // EXPECT failures do not leave the function, so the loop reaches this call even when mappings
    // differ.
    freelocale(utf8);
}

TEST(Text, TrimRemovesTheRuntimesWhiteSpaceAtBothEndsOnly) {
    struct Case {
        std::string in, out;
    };
    // The trimmed characters differ in byte length: a no-break space has two bytes, the line
    // separator three. Text made of white space alone becomes empty.
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"  a b  ", "a b"},
        {"\xC2\xA0x\xE2\x80\xA8", "x"},             // NBSP and line separator
        {"\xEF\xBB\xBFvalue\xE2\x80\xA9", "value"}, // BOM and paragraph separator
        {"\xE3\x80\x80x", "\xE3\x80\x80x"},         // the ideographic space is not among them
        {"a\n\nb", "a\n\nb"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}
