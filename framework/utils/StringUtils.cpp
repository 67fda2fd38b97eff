/*
 * Implements stateless text helpers for trimming, slicing, padding, templates, distances and
 * paths, and registers them for callers that look them up by name. Work that only meets ASCII or
 * whole substrings stays on the UTF-8 bytes; work that counts or cuts by position converts to
 * UTF-16, does its arithmetic there and converts back. Searches by pattern go through Regex, and a
 * pattern that fails to compile is answered like one that finds nothing. In the registered class,
 * small adapters turn runtime arguments into plain texts, fill in defaults and settle what null
 * answers before the C++ operation runs.
 */
#include "framework/utils/StringUtils.h"

#include "platform/core/ApplicationDomain.h"
#include "platform/util/Base64.h"
#include "platform/util/Errors.h"
#include "platform/util/Regex.h"
#include "platform/util/Text.h"
#include "platform/util/Utf8.h"

#include <algorithm>
#include <optional>

namespace com::quillsen::utils {

using ambrel::util::Regex;

namespace {

std::u16string u16(std::string_view s) { return ambrel::util::toUtf16(s); }
std::string u8(std::u16string_view s) { return ambrel::util::toUtf8(s); }

bool isWhite(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// Testing single bytes of UTF-8 works because the bytes of a multi-byte character are all 0x80 or
// above and can't equal one of these.
bool isWhiteByte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isWord(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Line breaks are not in this set, so trimAll keeps the ones inside a text.
bool isExtraBlank(char16_t c) { return c == 0x0009 || c == 0x0020 || c == 0xF0D8 || (c >= 0xE7D5 && c <= 0xE7E5); }

// The searched text of countOf and remove: these characters are literal, the
// others keep their pattern meaning.
std::string escapeSearch(std::string_view c) {
    // The characters ^, $ and | are not listed: "a.b" is searched as it stands, while "a|b" finds
    // either letter.
    static constexpr std::string_view special = "][{}()*+?.\\";
    std::string out;
    for (char ch : c) {
        if (special.find(ch) != std::string_view::npos) out += '\\';
        out += ch;
    }
    return out;
}

// No value tells the caller to choose its own answer: countOf gives 0, remove gives the text back
// unchanged.
std::optional<Regex> searchPattern(std::string_view c, bool caseSensitive, unsigned flags) {
    try {
        return Regex(escapeSearch(c), flags | (caseSensitive ? Regex::None : Regex::IgnoreCase));
    } catch (const ambrel::util::RegexError&) {
        return std::nullopt; // a search text that is no pattern finds nothing
    }
}

// The first UTF-16 unit as text (none for an empty text), for fill characters.
std::u16string firstUnit(std::string_view pad) {
    auto p = u16(pad);
    return p.empty() ? std::u16string() : std::u16string(1, p[0]);
}

std::u16string copies(const std::u16string& fill, std::size_t n) {
    // Without a fill character there is nothing to repeat, so ljust, rjust and center hand back
    // the bare text.
    if (fill.empty()) return {};
    std::u16string out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out += fill;
    return out;
}

std::string firstCharUpper(std::string_view s) {
    if (s.empty()) return {};
    char32_t cp;
    // The byte length of the first character comes from the decoder, so a multi-byte letter
    // reaches toUpper whole instead of being split.
    std::size_t n = ambrel::util::decodeUtf8(s, 0, cp);
    return ambrel::util::toUpper(s.substr(0, n)) + std::string(s.substr(n));
}

std::u16string trimRight16(std::u16string s) {
    while (!s.empty() && isWhite(s.back())) s.pop_back();
    return s;
}

} // namespace

std::string StringUtils::trim(std::string_view s) { return trimRight(trimLeft(s)); }

std::string StringUtils::trimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isWhiteByte(s[i])) ++i;
    return std::string(s.substr(i));
}

std::string StringUtils::trimRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && isWhiteByte(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

std::string StringUtils::trimAll(std::string_view s) {
    // The trim takes line breaks off the ends, which isExtraBlank would leave. The filter then
    // needs UTF-16 because its higher values don't fit in a byte: "a b c" becomes "abc".
    auto t = u16(trim(s));
    std::erase_if(t, isExtraBlank);
    return u8(t);
}

std::int32_t StringUtils::checkStringLength(std::string_view s) {
    // Our texts are UTF-8 already, the code page the system writes them in.
    return static_cast<std::int32_t>(ambrel::util::sanitizeUtf8(s).size());
}

std::string StringUtils::substrLastFolder(std::string_view path) {
    auto slash = path.rfind('/');
    // What follows the last slash is dropped first, then the last part of the rest is taken:
    // "a/b/c.png" gives "b", and so does "a/b/". A path without a slash gives an empty text.
    std::string_view a = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    auto inner = a.rfind('/');
    return std::string(inner == std::string_view::npos ? a : a.substr(inner + 1));
}

namespace {
std::string nameBefore(std::string_view path, std::string_view ext) {
    // The last occurrence counts and whatever follows it is dropped, so "ui/main.swf?v=2" gives
    // "main". Without the extension the answer is empty, not the path. ".swf" doesn't occur in
    // "main.bswf", so the two callers don't accept each other's names.
    auto at = path.rfind(ext);
    std::string_view a = at == std::string_view::npos ? std::string_view() : path.substr(0, at);
    auto slash = a.rfind('/');
    return std::string(slash == std::string_view::npos ? a : a.substr(slash + 1));
}
} // namespace

std::string StringUtils::substrBswfName(std::string_view path) { return nameBefore(path, ".bswf"); }
std::string StringUtils::substrSwfName(std::string_view path) { return nameBefore(path, ".swf"); }

std::string StringUtils::afterFirst(std::string_view s, std::string_view c) {
    auto i = s.find(c);
    // A missing c gives an empty text here and in the three functions below, which can't be told
    // from a match at the edge. An empty c is found at the start by find and at the end by rfind:
    // afterFirst and beforeLast then return the whole text, afterLast and beforeFirst nothing.
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i + c.size()));
}

std::string StringUtils::afterLast(std::string_view s, std::string_view c) {
    auto i = s.rfind(c);
    return i == std::string_view::npos ? std::string() : std::string(s.substr(i + c.size()));
}

std::string StringUtils::beforeFirst(std::string_view s, std::string_view c) {
    auto i = s.find(c);
    return i == std::string_view::npos ? std::string() : std::string(s.substr(0, i));
}

std::string StringUtils::beforeLast(std::string_view s, std::string_view c) {
    auto i = s.rfind(c);
    return i == std::string_view::npos ? std::string() : std::string(s.substr(0, i));
}

std::string StringUtils::between(std::string_view s, std::string_view start, std::string_view end) {
    auto i = s.find(start);
    if (i == std::string_view::npos) return {};
    i += start.size();
    // The end is searched only past the start marker, so the two may be the same text:
    // between("a|b|c", "|", "|") gives "b".
    auto j = s.find(end, i);
    return j == std::string_view::npos ? std::string() : std::string(s.substr(i, j - i));
}

bool StringUtils::beginsWith(std::string_view s, std::string_view b) { return s.starts_with(b); }

bool StringUtils::endsWith(std::string_view s, std::string_view e) {
    try {
        // The group makes $ bind to the whole pattern; without it "a|b" would accept an "a"
        // anywhere. Since e isn't escaped, "." accepts any ordinary last character.
        return Regex("(?:" + std::string(e) + ")$").test(s);
    } catch (const ambrel::util::RegexError&) {
        return false;
    }
}

bool StringUtils::contains(std::string_view s, std::string_view c) { return s.find(c) != std::string_view::npos; }

std::int32_t StringUtils::countOf(std::string_view s, std::string_view c, bool caseSensitive) {
    if (c.empty()) return 0; // an empty pattern would match between every character
    auto re = searchPattern(c, caseSensitive, Regex::Global);
    if (!re) return 0;
    std::int32_t n = 0;
    // A search text such as "a|" can still match nothing at a position, because | keeps its
    // pattern meaning; those empty matches are not counted.
    for (auto& m : re->matchAll(s))
        if (!m.text().empty()) ++n;
    return n;
}

std::string StringUtils::remove(std::string_view s, std::string_view r, bool caseSensitive) {
    if (r.empty()) return std::string(s);
    auto re = searchPattern(r, caseSensitive, Regex::Global);
    if (!re) return std::string(s);
    // One pass only: text that closes up around a removed part isn't searched again, so removing
    // "ab" from "aabb" leaves "ab".
    return re->replace(s, "");
}

// Walks the text in windows of len units and ends each piece after the last delimiter inside its
// window. With len 4, "aa.bb.c" gives "aa.", "bb.", then "c" followed by an empty entry, since the
// last window holds no delimiter. A text without the delimiter gives an empty list, not one piece.
std::vector<std::string> StringUtils::block(std::string_view s, std::int32_t len, std::string_view delim) {
    std::vector<std::string> out;
    if (len < 1 || s.find(delim) == std::string_view::npos) return out;
    const auto text = u16(s);
    const auto d = u16(delim);
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto window = text.substr(pos, static_cast<std::size_t>(len));
        // An empty delimiter is found at the window's end, so the text is then cut into plain
        // windows of len units.
        auto at = window.rfind(d);
        // Each piece must hold at least one unit, or pos would stand still and the loop would not
        // end.
        if (at != std::u16string::npos && at + d.size() > 0) {
            auto piece = window.substr(0, at + d.size());
            out.push_back(u8(piece));
            pos += piece.size();
        } else {
            std::string w = u8(window);
            // A window without a delimiter goes through truncate, whose default suffix takes up
            // part of the window's length, and an empty entry marks it in the list.
            out.push_back(truncate(w, static_cast<std::uint32_t>(window.size())));
            out.emplace_back();
            pos += window.size();
        }
    }
    return out;
}

// Cuts by display weight: a unit from 0x4E00 to 0x9FA5, a CJK ideograph, weighs 2 and others 1.
// The character that reaches the limit is kept, so the result may weigh one more than asked: "a"
// and two ideographs with limit 4 weigh 1, 3, 5 and stay whole. A limit of 0 or less still returns
// the first unit.
std::string StringUtils::substr(std::string_view s, std::int32_t limit) {
    const auto text = u16(s);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        sum += (text[i] >= 0x4E00 && text[i] <= 0x9FA5) ? 2 : 1;
        if (sum >= limit) return u8(std::u16string_view(text).substr(0, i + 1));
    }
    return std::string(s);
}

std::string StringUtils::capitalize(std::string_view s, bool flag) {
    std::string t = trimLeft(s);
    if (t.empty()) return t;
    // Leading blanks are gone by now in either case. Without the flag only an ASCII letter, digit
    // or underscore qualifies; a multi-byte first letter is changed only when the flag is set.
    if (flag || isWord(static_cast<unsigned char>(t[0]))) return firstCharUpper(t);
    return t;
}

std::string StringUtils::properCase(std::string_view s) {
    // Lowering comes first, since capitalize raises one letter and leaves the rest as it finds it.
    std::string lower = ambrel::util::toLower(s);
    static const Regex run("\\b([^.?;!]+)");
    static const Regex standaloneI("\\bi\\b");
    std::string out = run.replace(lower, [](const Regex::Match& m) { return capitalize(m.text()); });
    return standaloneI.replace(out, "I");
}

std::string StringUtils::swapCase(std::string_view s) {
    static const Regex firstWord("\\w");
    return firstWord.replace(s, [](const Regex::Match& m) {
        // A letter that toUpper doesn't change was a capital already and is lowered, so "hello"
        // becomes "Hello" and "Hello" becomes "hello". Digits and underscores stay as they are.
        const std::string& c = m.text();
        std::string up = ambrel::util::toUpper(c);
        return up == c ? ambrel::util::toLower(c) : up;
    });
}

std::string StringUtils::ljust(std::string_view s, std::int32_t width, std::string_view pad) {
    auto text = u16(s);
    // The test for width <= 0 must come before the cast, which would turn a negative width into a
    // huge one. A text already wide enough is never cut.
    if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return std::string(s);
    // Only the first unit of pad is used: ljust("ab", 5, "*-") gives "ab***".
    return u8(text + copies(firstUnit(pad), static_cast<std::size_t>(width) - text.size()));
}

std::string StringUtils::rjust(std::string_view s, std::int32_t width, std::string_view pad) {
    auto text = u16(s);
    if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return std::string(s);
    return u8(copies(firstUnit(pad), static_cast<std::size_t>(width) - text.size()) + text);
}

std::string StringUtils::center(std::string_view s, std::int32_t width, std::string_view pad) {
    auto text = u16(s);
    if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return std::string(s);
    std::size_t n = static_cast<std::size_t>(width) - text.size();
    auto fill = firstUnit(pad);
    // When the missing width is odd the extra unit goes to the right: "ab" centred in 5 gets one
    // blank before it and two after.
    return u8(copies(fill, n / 2) + text + copies(fill, n - n / 2));
}

namespace {
// How many copies of fill bring s to at least length units.
std::size_t fillCount(std::size_t have, std::size_t fillUnits, std::int32_t length) {
    // The first test also guards the division below against an empty fill.
    if (fillUnits == 0 || length <= 0 || have >= static_cast<std::size_t>(length)) return 0;
    std::size_t missing = static_cast<std::size_t>(length) - have;
    // Rounds up to whole copies, so the result may pass the length: padLeft("7", "ab", 4) lacks 3
    // units, takes (3 + 1) / 2 = 2 copies and gives "abab7".
    return (missing + fillUnits - 1) / fillUnits;
}
} // namespace

std::string StringUtils::padLeft(std::string_view s, std::string_view fill, std::int32_t length) {
    // The number of copies is worked out in UTF-16 units, while the reserve below is in bytes; for
    // text outside ASCII the two differ.
    std::size_t n = fillCount(ambrel::util::utf16Length(s), ambrel::util::utf16Length(fill), length);
    std::string out;
    out.reserve(n * fill.size() + s.size());
    for (std::size_t i = 0; i < n; ++i) out += fill;
    return out += s;
}

std::string StringUtils::padRight(std::string_view s, std::string_view fill, std::int32_t length) {
    std::size_t n = fillCount(ambrel::util::utf16Length(s), ambrel::util::utf16Length(fill), length);
    std::string out(s);
    out.reserve(n * fill.size() + s.size());
    for (std::size_t i = 0; i < n; ++i) out += fill;
    return out;
}

std::string StringUtils::repeat(std::string_view s, std::uint32_t count) {
    std::string out;
    out.reserve(s.size() * count);
    for (std::uint32_t i = 0; i < count; ++i) out += s;
    return out;
}

std::string StringUtils::quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        // Only these four characters are escaped; a tab or another control character passes
        // through as it is.
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out += '"';
}

std::string StringUtils::stripTags(std::string_view s) {
    // Anything from < to the next > counts as a tag if at least one character stands between them:
    // "a < b > c" loses its middle, while "<>" and a < that is never closed stay.
    static const Regex tag("<\\/?[^>]+>", Regex::Global | Regex::IgnoreCase | Regex::Multiline);
    return tag.replace(s, "");
}

std::string StringUtils::removeExtraWhitespace(std::string_view s) {
    // Trimming first means a run can only lie between two words, so the single blank put for it
    // never ends up at an edge.
    std::string t = trim(s), out;
    bool inRun = false;
    for (char c : t) {
        if (isWhiteByte(c)) {
            // Only the first blank of a run is written, and always as a space, so "a \n b" becomes
            // "a b".
            if (!inRun) out += ' ';
            inRun = true;
        } else {
            out += c;
            inRun = false;
        }
    }
    return out;
}

std::string StringUtils::reverse(std::string_view s) {
    // By character, so a pair of surrogates stays one character.
    std::u32string cps;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        i += ambrel::util::decodeUtf8(s, i, cp);
        // Ill-formed bytes come out as the replacement character, since the decoder's marker for
        // them is not a character to encode. The loop moves on by the length the decoder reports.
        cps.push_back(cp == ambrel::util::kIllFormed ? ambrel::util::kReplacementChar : cp);
    }
    std::reverse(cps.begin(), cps.end());
    std::string out;
    for (char32_t cp : cps) ambrel::util::appendUtf8(out, cp);
    return out;
}

std::string StringUtils::reverseWords(std::string_view s) {
    static const Regex white("\\s+");
    auto words = white.split(s);
    std::string out;
    for (auto it = words.rbegin(); it != words.rend(); ++it) out += *it;
    return out;
}

// Cuts at a word's end so that the suffix fits inside len as well. With "hello big world" and len
// 12 the limit is 9, a blank follows "big", and the result is "hello big...". With len 11 the
// limit is 8, which falls inside "big", so the whole word goes and "hello..." is left.
std::string StringUtils::truncate(std::string_view s, std::uint32_t len, std::string_view suffix) {
    auto text = u16(s);
    const std::size_t suffixUnits = ambrel::util::utf16Length(suffix);
    std::size_t n = len == 0 ? text.size() : len;
    // Keeps the unsigned subtraction below from wrapping round; a len shorter than the suffix
    // returns the text uncut.
    if (n < suffixUnits) return std::string(s);
    std::size_t limit = n - suffixUnits;
    // The comparison is with the limit, not with n: a text comes back unchanged only if there
    // would be room for the suffix too.
    if (text.size() <= limit) return std::string(s);
    std::u16string cut = text.substr(0, limit);
    // A blank right after the cut means the last word is complete and can stay.
    if (!isWhite(text[limit])) {
        std::size_t end = cut.size();
        // A cut inside a word drops the begun word; a cut after punctuation or a blank only drops
        // trailing blanks.
        if (end > 0 && isWord(cut[end - 1])) {
            while (end > 0 && isWord(cut[end - 1])) --end;
        } else {
            while (end > 0 && isWhite(cut[end - 1])) --end;
        }
        cut = trimRight16(cut.substr(0, end));
    }
    return u8(cut) + std::string(suffix);
}

std::int32_t StringUtils::wordCount(std::string_view s) {
    // An apostrophe or hyphen ends a word here, so "don't" counts as two.
    static const Regex word("\\b\\w+\\b", Regex::Global);
    return static_cast<std::int32_t>(word.matchAll(s).size());
}

bool StringUtils::hasText(std::string_view s) { return !removeExtraWhitespace(s).empty(); }

bool StringUtils::isNumeric(std::string_view s) {
    // Digits must end the number before any exponent: ".5" and "-1.2e3" pass, while "5.", "1,000"
    // and a number with blanks around it fail.
    static const Regex number("^[-+]?\\d*\\.?\\d+(?:[eE][-+]?\\d+)?$");
    return number.test(s);
}

// Counts the fewest single-unit insertions, deletions and substitutions that turn s into t; "cat"
// to "cart" is 1. Time grows with the product of the two lengths.
std::int32_t StringUtils::editDistance(std::string_view s, std::string_view t) {
    if (s == t) return 0;
    auto a = u16(s), b = u16(t);
    if (a.empty()) return static_cast<std::int32_t>(b.size());
    if (b.empty()) return static_cast<std::int32_t>(a.size());
    // Two rows of the (|a|+1) x (|b|+1) table are all a cell looks at.
    std::vector<std::int32_t> prev(b.size() + 1), cur(b.size() + 1);
    // Row 0: reaching the first j units of t from nothing takes j insertions.
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = static_cast<std::int32_t>(j);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = static_cast<std::int32_t>(i);
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::int32_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three choices are dropping a unit of s, adding a unit of t, and pairing the two
            // units, which is free when they are equal.
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
        }
        // The finished row becomes prev and the older one is overwritten next, which is why the
        // result is read from prev after the loop.
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

double StringUtils::similarity(std::string_view s, std::string_view t) {
    std::size_t longest = std::max(ambrel::util::utf16Length(s), ambrel::util::utf16Length(t));
    // Two empty texts count as equal, and this avoids dividing zero by zero.
    if (longest == 0) return 1;
    // The distance can't exceed the longer length, so the result stays between 0 and 1: "cat" and
    // "cart" give 1 - 1/4 = 0.75.
    return 1.0 - static_cast<double>(editDistance(s, t)) / static_cast<double>(longest);
}

std::string StringUtils::base64Encode(std::string_view s) {
    ambrel::util::Bytes bytes;
    // Encodes the low byte of each UTF-16 unit, not the UTF-8 bytes: U+00E9 goes in as the single
    // byte E9, and units above 0xFF lose their high byte.
    for (char16_t c : u16(s)) bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    return ambrel::util::base64Encode(ambrel::util::ByteView(bytes));
}

namespace {
// Replaces placeholders in one left-to-right pass: `lookup` answers the
// replacement of the placeholder starting at pos (with its length), or none.
template <class Lookup> std::string supplantWith(std::string_view s, Lookup lookup) {
    std::string out;
    std::size_t pos = 0;
    while (pos < s.size()) {
        if (s[pos] == '{') {
            // The lookup sees the whole rest of the text and must itself check that a placeholder
            // starts there. On no answer the brace is copied like any other character, so unknown
            // placeholders stay visible.
            if (auto hit = lookup(s.substr(pos))) {
                out += hit->first;
                pos += hit->second;
                continue;
            }
        }
        out += s[pos++];
    }
    return out;
}
} // namespace

std::string StringUtils::supplant(std::string_view s, const ambrel::Record& values) {
    return supplantWith(s, [&](std::string_view at) -> std::optional<std::pair<std::string, std::size_t>> {
        // Entries are tried in the record's order and the key must fill the braces exactly, with
        // no blanks allowed: "{ name }" doesn't match the key "name".
        for (auto& [key, value] : values.entries()) {
            std::string placeholder = "{" + key + "}";
            if (at.starts_with(placeholder)) return std::pair{value.toString(), placeholder.size()};
        }
        return std::nullopt;
    });
}

std::string StringUtils::supplant(std::string_view s, const std::vector<std::string>& values) {
    return supplantWith(s, [&](std::string_view at) -> std::optional<std::pair<std::string, std::size_t>> {
        std::size_t close = at.find('}');
        // At least one digit and at most ten, since at holds its brace at index 0. Ten digits fit
        // in 64 bits, so stoull below can't overflow.
        if (close == std::string_view::npos || close < 2 || close > 11) return std::nullopt;
        std::string_view digits = at.substr(1, close - 1);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        if (digits.size() > 1 && digits[0] == '0') return std::nullopt; // {01} is no index
        std::size_t i = std::stoull(std::string(digits));
        // An index past the list leaves the placeholder in the text. Indexes start at 0: "{1}-{0}"
        // with "a" and "b" gives "b-a".
        if (i >= values.size()) return std::nullopt;
        return std::pair{values[i], close + 1};
    });
}

namespace {
std::vector<std::string> splitAt(std::string_view s, std::string_view delim) {
    std::vector<std::string> parts;
    // An empty delimiter would be found at start again and again without moving on, so the text is
    // split into single units here instead.
    if (delim.empty()) {
        for (char16_t c : u16(s)) parts.push_back(u8(std::u16string(1, c)));
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        auto at = s.find(delim, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(s.substr(start));
            return parts;
        }
        // Empty parts are kept: "/a" splits into an empty part and "a", which lets two absolute
        // paths share at least their root.
        parts.emplace_back(s.substr(start, at - start));
        start = at + delim.size();
    }
}
// Takes off one slash at most, and always "/", whatever delimiter relativePath is given.
std::string_view dropTrailingSlash(std::string_view s) { return s.ends_with('/') ? s.substr(0, s.size() - 1) : s; }
} // namespace

// Drops the leading parts both paths share, goes up once for each part left in base, then down
// through the rest of path. From "/a/b" to "/a/c/d" the root and "a" are shared, which gives
// "../c/d". Parts are compared without regard to case, but the output keeps the spelling of path.
std::string StringUtils::relativePath(std::string_view base, std::string_view path, std::string_view delim) {
    auto b = splitAt(dropTrailingSlash(base), delim);
    auto p = splitAt(dropTrailingSlash(path), delim);
    std::size_t shared = 0;
    while (shared < b.size() && shared < p.size() &&
           ambrel::util::toLower(b[shared]) == ambrel::util::toLower(p[shared]))
        ++shared;
    // With nothing in common there is no way from one to the other, so path is returned as given,
    // trailing slash included.
    if (shared == 0) return std::string(path);
    std::string out;
    for (std::size_t i = shared; i < b.size(); ++i) {
        if (i > shared) out += delim;
        out += "..";
    }
    // Base is path itself or a folder above it: from "/a" to "/a/b" gives "./b", and equal paths
    // give ".".
    if (out.empty()) out = ".";
    for (std::size_t i = shared; i < p.size(); ++i) {
        out += delim;
        out += p[i];
    }
    return out;
}

// --- by name ---

namespace {

using ambrel::Args;
using ambrel::Value;

// Null and undefined both become an empty text here, so an operation that must tell them from a
// real empty text asks noneAt as well.
std::string textAt(const Args& a, std::size_t i) {
    const Value& v = ambrel::argAt(a, i);
    return v.isNullish() ? std::string() : v.toString();
}
bool noneAt(const Args& a, std::size_t i) { return ambrel::argAt(a, i).isNullish(); }
// Only an argument left out or undefined takes the fallback; an explicit null gives an empty text,
// so a null pad means no padding.
std::string textOr(const Args& a, std::size_t i, std::string fallback) {
    return i < a.size() && !a[i].isUndefined() ? textAt(a, i) : fallback;
}
// As in textOr, null doesn't take the fallback but is converted.
bool boolOr(const Args& a, std::size_t i, bool fallback) {
    return i < a.size() && !a[i].isUndefined() ? a[i].toBoolean() : fallback;
}

using Unary = std::string (*)(std::string_view);
// A function pointer carries no default arguments, so only operations with exactly this signature
// can be registered this way; those with optional arguments get their own lambda below, which must
// repeat the header's defaults.
std::function<Value(const Args&)> unary(Unary fn) {
    return [fn](const Args& a) { return Value(fn(textAt(a, 0))); };
}
using Binary = std::string (*)(std::string_view, std::string_view);
std::function<Value(const Args&)> binary(Binary fn) {
    return [fn](const Args& a) { return Value(fn(textAt(a, 0), textAt(a, 1))); };
}

ambrel::ArrayRef toArray(const std::vector<std::string>& items) {
    auto arr = std::make_shared<ambrel::Array>();
    for (auto& i : items) arr->push(Value(i));
    return arr;
}

} // namespace

// Registers the operations under their runtime names. beginsWith and contains ask noneAt first,
// because an absent text must answer false even for an empty search text, which an empty text
// would satisfy.
ambrel::ClassRef StringUtils::declareClass(ambrel::ApplicationDomain& domain) {
    using SU = StringUtils;
    return ambrel::ClassBuilder<StringUtils>(kClassName)
        .staticConstant("BASE64", Value(BASE64))
        .staticMethodRaw("trim", unary(&SU::trim))
        .staticMethodRaw("trimLeft", unary(&SU::trimLeft))
        .staticMethodRaw("trimRight", unary(&SU::trimRight))
        .staticMethodRaw("trimAll", unary(&SU::trimAll))
        .staticMethodRaw("isEmpty", [](const Args& a) { return Value(textAt(a, 0).empty()); })
        .staticMethodRaw("isNullOrEmpty", [](const Args& a) { return Value(textAt(a, 0).empty()); })
        .staticMethodRaw("checkStringLength", [](const Args& a) { return Value(checkStringLength(textAt(a, 0))); })
        .staticMethodRaw("substrLastFolder", unary(&SU::substrLastFolder))
        .staticMethodRaw("substrBswfName", unary(&SU::substrBswfName))
        .staticMethodRaw("substrSwfName", unary(&SU::substrSwfName))
        .staticMethodRaw("afterFirst", binary(&SU::afterFirst))
        .staticMethodRaw("afterLast", binary(&SU::afterLast))
        .staticMethodRaw("beforeFirst", binary(&SU::beforeFirst))
        .staticMethodRaw("beforeLast", binary(&SU::beforeLast))
        .staticMethodRaw("between",
                         [](const Args& a) { return Value(between(textAt(a, 0), textAt(a, 1), textAt(a, 2))); })
        .staticMethodRaw("beginsWith",
                         [](const Args& a) { return Value(!noneAt(a, 0) && beginsWith(textAt(a, 0), textAt(a, 1))); })
        .staticMethodRaw("endsWith", [](const Args& a) { return Value(endsWith(textAt(a, 0), textAt(a, 1))); })
        .staticMethodRaw("contains",
                         [](const Args& a) { return Value(!noneAt(a, 0) && contains(textAt(a, 0), textAt(a, 1))); })
        .staticMethodRaw("countOf",
                         [](const Args& a) { return Value(countOf(textAt(a, 0), textAt(a, 1), boolOr(a, 2, true))); })
        .staticMethodRaw("remove",
                         [](const Args& a) { return Value(remove(textAt(a, 0), textAt(a, 1), boolOr(a, 2, true))); })
        .staticMethodRaw(
            "block",
            [](const Args& a) {
        return Value(toArray(block(textAt(a, 0), ambrel::argAt(a, 1).toInt32(), textOr(a, 2, "."))));
            })
        .staticMethodRaw("substr",
                         [](const Args& a) { return Value(substr(textAt(a, 0), ambrel::argAt(a, 1).toInt32())); })
        .staticMethodRaw(
            "capitalize",
            [](const Args& a) {
        const Value& flag = ambrel::argAt(a, 1);
        // Only a real Boolean counts as the flag; another value, even one that would convert to
        // true, is ignored.
        return Value(capitalize(textAt(a, 0), flag.isBoolean() && flag.toBoolean()));
            })
        .staticMethodRaw("properCase", unary(&SU::properCase))
        .staticMethodRaw("swapCase", unary(&SU::swapCase))
        .staticMethodRaw(
            "ljust",
            [](const Args& a) { return Value(ljust(textAt(a, 0), ambrel::argAt(a, 1).toInt32(), textOr(a, 2, " "))); })
        .staticMethodRaw(
            "rjust",
            [](const Args& a) { return Value(rjust(textAt(a, 0), ambrel::argAt(a, 1).toInt32(), textOr(a, 2, " "))); })
        .staticMethodRaw(
            "center",
            [](const Args& a) { return Value(center(textAt(a, 0), ambrel::argAt(a, 1).toInt32(), textOr(a, 2, " "))); })
        .staticMethodRaw(
            "padLeft",
            [](const Args& a) { return Value(padLeft(textAt(a, 0), textAt(a, 1), ambrel::argAt(a, 2).toInt32())); })
        .staticMethodRaw(
            "padRight",
            [](const Args& a) { return Value(padRight(textAt(a, 0), textAt(a, 1), ambrel::argAt(a, 2).toInt32())); })
        .staticMethodRaw(
            "repeat",
            [](const Args& a) {
        // A count left out means one copy, but a null is converted like any other value.
        std::uint32_t n = a.size() > 1 && !a[1].isUndefined() ? a[1].toUInt32() : 1;
        return Value(repeat(textAt(a, 0), n));
            })
        .staticMethodRaw("quote", unary(&SU::quote))
        .staticMethodRaw("stripTags", unary(&SU::stripTags))
        .staticMethodRaw("removeExtraWhitespace", unary(&SU::removeExtraWhitespace))
        .staticMethodRaw("reverse", unary(&SU::reverse))
        .staticMethodRaw("reverseWords", unary(&SU::reverseWords))
        .staticMethodRaw(
            "truncate",
            [](const Args& a) {
        return Value(truncate(textAt(a, 0), ambrel::argAt(a, 1).toUInt32(), textOr(a, 2, "...")));
            })
        .staticMethodRaw("wordCount", [](const Args& a) { return Value(wordCount(textAt(a, 0))); })
        .staticMethodRaw("hasText", [](const Args& a) { return Value(hasText(textAt(a, 0))); })
        .staticMethodRaw("isNumeric", [](const Args& a) { return Value(!noneAt(a, 0) && isNumeric(textAt(a, 0))); })
        .staticMethodRaw(
            "converBoolean",
            [](const Args& a) {
        const Value& v = ambrel::argAt(a, 0);
        // Only the string "true" answers true; the Boolean true does not, as it is no string.
        return Value(v.isString() && v.stringRef() == "true");
            })
        .staticMethodRaw("editDistance", [](const Args& a) { return Value(editDistance(textAt(a, 0), textAt(a, 1))); })
        .staticMethodRaw("similarity", [](const Args& a) { return Value(similarity(textAt(a, 0), textAt(a, 1))); })
        .staticMethodRaw("base64Encode", unary(&SU::base64Encode))
        .staticMethodRaw(
            "supplant",
            [](const Args& a) {
        std::string s = textAt(a, 0);
        // A record supplies named values only when it is the sole argument after the text;
        // otherwise the arguments are taken as a numbered list and a record among them is turned
        // into text.
        if (auto rec = ambrel::argAt(a, 1).as<ambrel::Record>(); rec && a.size() == 2) return Value(supplant(s, *rec));
        std::vector<std::string> values;
        // The first argument after the text fills {0}, so list indexes run one behind argument
        // positions.
        for (std::size_t i = 1; i < a.size(); ++i) values.push_back(textAt(a, i));
        return Value(supplant(s, values));
            })
        .staticMethodRaw(
            "relativePath",
            [](const Args& a) { return Value(relativePath(textAt(a, 0), textAt(a, 1), textOr(a, 2, "/"))); })
        .registerIn(domain);
}

} // namespace com::quillsen::utils
