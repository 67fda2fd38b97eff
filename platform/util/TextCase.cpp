// The system's one case mapping (declared in Text.h). Written out as rules
// rather than taken from the C library so that it never depends on the
// process locale.
#include "platform/util/Text.h"

#include "platform/util/Utf8.h"

namespace ambrel::util {

namespace {

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }
bool even(char32_t c) { return (c & 1) == 0; }

// Blocks where capital and small letters alternate; `upperEven` says whether
// the capital is the even code point of each pair.
struct PairRun {
    char32_t first, last;
    bool upperEven;
};
constexpr PairRun kPairRuns[] = {
    {0x0100, 0x012F, true},  {0x0132, 0x0137, true}, {0x0139, 0x0148, false}, {0x014A, 0x0177, true},
    {0x0179, 0x017E, false}, {0x01A0, 0x01A5, true}, {0x01CD, 0x01DC, false}, {0x01DE, 0x01EF, true},
    {0x01F8, 0x021F, true},  {0x0222, 0x0233, true}, {0x0246, 0x024F, true},  {0x03D8, 0x03EF, true},
    {0x0460, 0x0481, true},  {0x048A, 0x04BF, true}, {0x04C1, 0x04CE, false}, {0x04D0, 0x052F, true},
    {0x1E00, 0x1E95, true},  {0x1EA0, 0x1EFF, true},
};

// Capital and small letter at a fixed distance.
struct OffsetRun {
    char32_t upperFirst, upperLast;
    char32_t lowerFirst;
};
constexpr OffsetRun kOffsetRuns[] = {
    {'A', 'Z', 'a'},          {0x00C0, 0x00D6, 0x00E0}, {0x00D8, 0x00DE, 0x00F8}, {0x0386, 0x0386, 0x03AC},
    {0x0388, 0x038A, 0x03AD}, {0x038C, 0x038C, 0x03CC}, {0x038E, 0x038F, 0x03CD}, {0x0391, 0x03A1, 0x03B1},
    {0x03A3, 0x03AB, 0x03C3}, {0x0400, 0x040F, 0x0450}, {0x0410, 0x042F, 0x0430}, {0x04C0, 0x04C0, 0x04CF},
};

// Letters whose mapping goes one way only or breaks the runs above.
struct Single {
    char32_t from, to;
};
constexpr Single kLowerSingles[] = {
    {0x0130, 'i'},    // capital I with dot above
    {0x0178, 0x00FF}, // capital Y with diaeresis
    {0x1E9E, 0x00DF}, // capital sharp s
};
constexpr Single kUpperSingles[] = {
    {0x00B5, 0x039C}, // micro sign
    {0x00FF, 0x0178}, // small y with diaeresis
    {0x0131, 'I'},    // dotless i
    {0x017F, 'S'},    // long s
    {0x03C2, 0x03A3}, // final sigma
};

char32_t lowerOf(char32_t c) {
    if (c < 0x80) return in(c, 'A', 'Z') ? c + 32 : c;
    for (const auto& s : kLowerSingles)
        if (s.from == c) return s.to;
    for (const auto& r : kOffsetRuns)
        if (in(c, r.upperFirst, r.upperLast)) return c - r.upperFirst + r.lowerFirst;
    for (const auto& r : kPairRuns)
        if (in(c, r.first, r.last) && even(c) == r.upperEven) return c + 1;
    return c;
}

char32_t upperOf(char32_t c) {
    if (c < 0x80) return in(c, 'a', 'z') ? c - 32 : c;
    for (const auto& s : kUpperSingles)
        if (s.from == c) return s.to;
    for (const auto& r : kOffsetRuns) {
        const char32_t lowerLast = r.lowerFirst + (r.upperLast - r.upperFirst);
        if (in(c, r.lowerFirst, lowerLast)) return c - r.lowerFirst + r.upperFirst;
    }
    for (const auto& r : kPairRuns)
        if (in(c, r.first, r.last) && even(c) != r.upperEven) return c - 1;
    return c;
}

template <class Map> std::string mapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        i += decodeUtf8(s, i, cp);
        appendUtf8(out, cp == kIllFormed ? kReplacementChar : map(cp));
    }
    return out;
}

} // namespace

std::string toLower(std::string_view s) { return mapCase(s, lowerOf); }
std::string toUpper(std::string_view s) { return mapCase(s, upperOf); }

} // namespace ambrel::util
