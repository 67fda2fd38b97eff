/*
 * Walks UTF-8 one character at a time and answers in UTF-16 terms, either by counting units in
 * place or by building a whole UTF-16 copy to index, slice or search. Lengths, indexes and
 * searches all count an ill-formed sequence as one U+FFFD, so their results agree on bad bytes.
 * Nothing is cached: reading a text unit by unit with utf16At converts it anew each time and takes
 * quadratic time.
 */
#include "platform/util/Text.h"

#include "platform/util/Utf8.h"

#include <cstdint>
#include <cstring>

namespace ambrel::util {

namespace {

// Calls f(codePoint, byteOffset, byteLength) for each character, ill-formed
// sequences as U+FFFD.
template <class F> void forEachCodePoint(std::string_view s, F&& f) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        const std::size_t n = decodeUtf8(s, i, cp);
        f(cp == kIllFormed ? kReplacementChar : cp, i, n);
        i += n;
    }
}

constexpr std::size_t unitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

bool isTrimSpace(char32_t cp) {
    return cp == ' ' || cp == '\t' || cp == '\n' || cp == '\v' || cp == '\f' || cp == '\r' || cp == 0xA0 ||
           cp == 0xFEFF || cp == 0x2028 || cp == 0x2029;
}

} // namespace

std::string sanitizeUtf8(std::string_view s) {
    if (isValidUtf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size() + 8);
    forEachCodePoint(s, [&](char32_t cp, std::size_t, std::size_t) { appendUtf8(out, cp); });
    return out;
}

bool isValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        // Eight ASCII bytes at a time: most text is mostly ASCII.
        while (i + 8 <= s.size()) {
            std::uint64_t word;
            // memcpy, because this position may be misaligned for a 64-bit read. The mask tests
            // the top bit of all eight bytes at once, so byte order does not matter.
            std::memcpy(&word, s.data() + i, sizeof word);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        // The loop above may have consumed the whole text, and s[i] would then be out of range.
        if (i == s.size()) break;
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        i += decodeUtf8(s, i, cp);
        if (cp == kIllFormed) return false;
    }
    return true;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    forEachCodePoint(utf8, [&](char32_t cp, std::size_t, std::size_t) {
        if (cp >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper bits give 0xD83D and its low ten bits 0xDE00.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    });
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = kReplacementChar;
        }
        appendUtf8(out, u);
    }
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    forEachCodePoint(utf8, [&](char32_t cp, std::size_t, std::size_t) { n += unitsOf(cp); });
    return n;
}

std::optional<char16_t> utf16At(std::string_view utf8, std::size_t index) {
    const std::u16string u = toUtf16(utf8);
    if (index >= u.size()) return std::nullopt;
    return u[index];
}

std::string utf16Substring(std::string_view utf8, std::size_t start, std::size_t length) {
    const std::u16string u = toUtf16(utf8);
    // substr throws when start is past the end, but it clamps the length itself, so npos means the
    // rest.
    if (start >= u.size()) return {};
    return toUtf8(std::u16string_view(u).substr(start, length));
}

std::size_t utf16IndexOf(std::string_view utf8, std::string_view needle, std::size_t fromIndex) {
    const std::u16string h = toUtf16(utf8);
    const std::u16string n = toUtf16(needle);
    // Matters for an empty needle, which is then found at the end of the text instead of nowhere.
    if (fromIndex > h.size()) fromIndex = h.size();
    const std::size_t at = h.find(n, fromIndex);
    return at == std::u16string::npos ? npos : at;
}

std::size_t utf16IndexOfByte(std::string_view utf8, std::size_t byteOffset) {
    std::size_t units = 0;
    forEachCodePoint(utf8, [&](char32_t cp, std::size_t at, std::size_t n) {
        if (at + n <= byteOffset) units += unitsOf(cp);
    });
    return units;
}

std::size_t byteOffsetOfUtf16(std::string_view utf8, std::size_t utf16Index) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        // An index inside a surrogate pair gives the offset after that character: for index 1 of a
        // text starting with U+1F600, units goes from 0 to 2 and the result is 4.
        if (units >= utf16Index) return i;
        char32_t cp;
        const std::size_t n = decodeUtf8(utf8, i, cp);
        units += unitsOf(cp == kIllFormed ? kReplacementChar : cp);
        i += n;
    }
    return utf8.size();
}

std::string trim(std::string_view s) {
    // begin at s.size() means no visible character yet. Each one moves end, so inner spaces stay;
    // a blank text leaves end at 0 and gives an empty result.
    std::size_t begin = s.size(), end = 0;
    forEachCodePoint(s, [&](char32_t cp, std::size_t at, std::size_t n) {
        if (isTrimSpace(cp)) return;
        if (begin == s.size()) begin = at;
        end = at + n;
    });
    if (begin >= end) return {};
    return std::string(s.substr(begin, end - begin));
}

} // namespace ambrel::util
