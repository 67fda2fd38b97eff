#pragma once
// The text rules of the object model. Texts are UTF-8 in std::string, but the
// runtime counts and indexes characters in UTF-16 code units, so every length,
// index and slice that script code sees goes through these helpers.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ambrel::util {

inline constexpr std::size_t npos = std::string_view::npos;

// Invalid UTF-8 (each maximal ill-formed subsequence) becomes U+FFFD.
std::string sanitizeUtf8(std::string_view s);
bool isValidUtf8(std::string_view s);

std::u16string toUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string toUtf8(std::u16string_view utf16);

std::size_t utf16Length(std::string_view utf8);
// Code unit at a UTF-16 index; none past the end.
std::optional<char16_t> utf16At(std::string_view utf8, std::size_t index);
// Slice [start, start + length) in UTF-16 units, clamped to the text. A cut
// through a surrogate pair leaves U+FFFD for the half that was kept.
std::string utf16Substring(std::string_view utf8, std::size_t start, std::size_t length = npos);
// UTF-16 index of the first occurrence of needle at or after fromIndex; npos when absent.
std::size_t utf16IndexOf(std::string_view utf8, std::string_view needle, std::size_t fromIndex = 0);
// Between byte offsets and UTF-16 indexes of the same (valid UTF-8) text, for
// callers that hold byte positions (regular expression matches). Both clamp
// to the end of the text; a byte offset inside a character counts from the
// start of that character.
std::size_t utf16IndexOfByte(std::string_view utf8, std::size_t byteOffset);
std::size_t byteOffsetOfUtf16(std::string_view utf8, std::size_t utf16Index);

// The one case mapping of the system: simple (one to one) mapping of ASCII,
// Latin-1, Latin Extended-A, the paired letters of Latin Extended-B and of
// Latin Extended Additional, Greek and Cyrillic. Independent of any locale.
std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);

// Without leading and trailing white space: space, tab, LF, VT, FF, CR,
// U+00A0, U+FEFF, U+2028 and U+2029 (the set the runtime's text to number
// conversion skips).
std::string trim(std::string_view s);

} // namespace ambrel::util
