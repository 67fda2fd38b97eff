/*
 * Decides whether a character name may be used, by its encoding, its length in bytes and the
 * forbidden characters and words of a word list. fromWordList lower-cases the list once and keeps
 * its first two lines; refusal then lower-cases each name with the same function before it looks
 * for the words, so both sides fold alike. Everything rests on decodeAt, which reads one strictly
 * checked code point at a time. refusal does not trim, so callers pass the name through trimmed
 * first.
 */
#include "devserver/NameRules.h"

#include "platform/util/Utf8.h"

#include <algorithm>
#include <optional>

namespace ambrel::devserver {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at `at` and its length; none for bytes that are no UTF-8
// (a bad lead or continuation byte, an overlong form, a surrogate, past
// U+10FFFF, cut short).
std::optional<std::pair<char32_t, size_t>> decodeAt(std::string_view s, size_t at) {
    // Plain char may be signed, so the bytes are made unsigned before masking. `at` must lie
    // inside `s`, as the lead byte is read unchecked.
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(at);
    if (lead < 0x80) return std::pair<char32_t, size_t>(lead, 1);
    size_t n = 0;
    char32_t cp = 0, minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        n = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (at + n > s.size()) return std::nullopt;
    for (size_t i = 1; i < n; ++i) {
        if ((b(at + i) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds 6 bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, "é".
        cp = (cp << 6) | (b(at + i) & 0x3F);
    }
    // `minimum` catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte form must
    // reach.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    return std::pair<char32_t, size_t>(cp, n);
}

char32_t lower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE && c != 0xD7) return c + 0x20;
    // Must stand before the pair rule below, which would make it 0x131.
    if (c == 0x130) return 'i'; // "İ": the dotless pair's capital reads as "i"
    if (c == 0x178) return 0xFF;
    // Here capitals are even and the small letter follows, so setting the lowest bit is enough:
    // 0x100 becomes 0x101. In the next ranges capitals are odd, so 0x139 becomes 0x13A.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::u32string codePoints(std::string_view s) {
    std::u32string out;
    for (size_t at = 0; at < s.size();) {
        const auto d = decodeAt(s, at);
        out += d ? d->first : kReplacement;
        // A bad byte counts as one character and moves on by one, so the loop always ends.
        at += d ? d->second : 1;
    }
    return out;
}

} // namespace

std::string NameRules::lowerCased(std::string_view text, bool replaceInvalid) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto d = decodeAt(text, at);
        if (d) {
            ambrel::util::appendUtf8(out, lower(d->first));
            at += d->second;
        } else {
            if (replaceInvalid) {
                ambrel::util::appendUtf8(out, kReplacement);
            } else {
                out += text[at];
            }
            ++at;
        }
    }
    return out;
}

NameRules NameRules::fromWordList(std::string_view text) {
    // Lowering before the split is harmless, since LF and "|" stay as they are.
    const std::string lowered = lowerCased(text, true);
    NameRules rules;
    size_t start = 0;
    for (int line = 1; line <= 2 && start <= lowered.size(); ++line) {
        const size_t end = std::min(lowered.find('\n', start), lowered.size());
        const std::string_view content = std::string_view(lowered).substr(start, end - start);
        if (line == 1) {
            rules.chars_ = codePoints(content);
        } else {
            for (size_t from = 0; from <= content.size();) {
                const size_t bar = std::min(content.find('|', from), content.size());
                // An empty word, as from "a||b", would be found in every name and refuse them all.
                // The pieces are copied, since `lowered` ends with this call.
                if (bar > from) rules.words_.emplace_back(content.substr(from, bar - from));
                from = bar + 1;
            }
        }
        if (end == lowered.size()) break;
        start = end + 1;
    }
    return rules;
}

// Works on bytes, as an ASCII blank never occurs inside a multi-byte character. A name of blanks
// alone becomes empty.
std::string NameRules::trimmed(std::string_view name) {
    size_t from = 0, to = name.size();
    while (from < to && isBlank(name[from])) ++from;
    while (to > from && isBlank(name[to - 1])) --to;
    return std::string(name.substr(from, to - from));
}

std::string NameRules::refusal(std::string_view name) const {
    if (name.empty()) return kEmpty;
    for (size_t at = 0; at < name.size();) {
        const auto d = decodeAt(name, at);
        if (!d) return kNotUtf8;
        at += d->second;
    }
    // Bytes count, not letters: "Zoé" has 4 and is long enough.
    if (name.size() < kMinBytes) return kTooShort;
    if (name.size() > kMaxBytes) return kTooLong;
    for (char32_t c : codePoints(name)) {
        if (chars_.find(c) != std::u32string::npos) return kForbiddenChar;
    }
    const std::string lowered = lowerCased(name);
    for (const auto& word : words_) {
        // Matches anywhere in the name, so the word "gm" also refuses "Sigma".
        if (lowered.find(word) != std::string::npos) return kForbiddenWord;
    }
    return {};
}

} // namespace ambrel::devserver
