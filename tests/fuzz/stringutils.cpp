// The framework's string utilities (com.quillsen.utils.StringUtils), which
// the shell and the game client call with texts from outside. Input: a text,
// a second text (a search text, a fill, a pattern), a third, then two bytes
// of counts.
#include "FuzzInput.h"
#include "FuzzSplit.h"

#include "framework/utils/StringUtils.h"
#include "platform/core/Record.h"

using com::quillsen::utils::StringUtils;

// Most results are discarded, so those calls fail only by crashing, throwing or tripping a
// sanitizer; trimming is the one result checked by value. The two count bytes come off the front
// before the text is split, so they never show up in the strings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::int32_t n = 0, m = 0;
    // Inputs under two bytes keep both counts at zero and are used whole as text.
    if (size >= 2) {
        // The signed byte times 16 gives widths from -2048 (0x80) to 2032 (0x7F), so negative
        // widths are tried, padding stays small, and negating n for truncate cannot overflow.
        n = static_cast<std::int8_t>(data[0]) * 16;
        // Runs from -128 to 127; repeat takes just the low five bits, so -1 becomes 31 copies.
        m = static_cast<std::int8_t>(data[1]);
        data += 2;
        size -= 2;
    }
    auto parts = fuzz::lines(fuzz::text(data, size), 3);
    const std::string &s = parts[0], &t = parts[1], &u = parts[2];

    const std::string trimmed = StringUtils::trim(s);
    // Trimming must be idempotent: a second pass over trimmed text finds nothing left to remove.
    if (StringUtils::trim(trimmed) != trimmed) __builtin_trap();
    (void)StringUtils::trimLeft(s), (void)StringUtils::trimRight(s), (void)StringUtils::trimAll(s);
    (void)StringUtils::checkStringLength(s);
    (void)StringUtils::substrLastFolder(s), (void)StringUtils::substrBswfName(s), (void)StringUtils::substrSwfName(s);
    (void)StringUtils::afterFirst(s, t), (void)StringUtils::afterLast(s, t);
    (void)StringUtils::beforeFirst(s, t), (void)StringUtils::beforeLast(s, t);
    (void)StringUtils::between(s, t, u);
    (void)StringUtils::beginsWith(s, t), (void)StringUtils::endsWith(s, t), (void)StringUtils::contains(s, t);
    (void)StringUtils::countOf(s, t, true), (void)StringUtils::countOf(s, t, false);
    (void)StringUtils::remove(s, t, true), (void)StringUtils::remove(s, t, false);
    (void)StringUtils::block(s, m, t);
    (void)StringUtils::substr(s, n);
    (void)StringUtils::capitalize(s, false), (void)StringUtils::capitalize(s, true);
    (void)StringUtils::properCase(s), (void)StringUtils::swapCase(s);
    (void)StringUtils::ljust(s, n, t), (void)StringUtils::rjust(s, n, t), (void)StringUtils::center(s, n, t);
    (void)StringUtils::padLeft(s, t, n), (void)StringUtils::padRight(s, t, n);
    (void)StringUtils::repeat(s, static_cast<std::uint32_t>(m & 31));
    (void)StringUtils::quote(s), (void)StringUtils::stripTags(s), (void)StringUtils::removeExtraWhitespace(s);
    (void)StringUtils::reverse(s), (void)StringUtils::reverseWords(s);
    (void)StringUtils::truncate(s, static_cast<std::uint32_t>(n < 0 ? -n : n), t);
    (void)StringUtils::wordCount(s), (void)StringUtils::hasText(s), (void)StringUtils::isNumeric(s);
    // Comparing two texts costs roughly the product of their lengths, so the cap holds it to 512 x
    // 512 = 262144 character pairs.
    if (s.size() <= 512 && t.size() <= 512) {
        (void)StringUtils::editDistance(s, t);
        (void)StringUtils::similarity(s, t);
    }
    (void)StringUtils::base64Encode(s);
    (void)StringUtils::supplant(s, std::vector<std::string>{t, u, "{0}"});
    ambrel::Record values;
    values.set(t, ambrel::Value(u));
    // The value holds its own placeholder, so a substitution that rescanned its output would never
    // finish.
    values.set("a", ambrel::Value("{a}"));
    (void)StringUtils::supplant(s, values);
    (void)StringUtils::relativePath(s, t, u.empty() ? std::string_view("/") : std::string_view(u));
    return 0;
}
