/*
 * Stores text and its formats as two parallel arrays, the UTF-16 units and a palette index for
 * each unit, with equal formats kept once in the palette. An edit interns its format, splices both
 * arrays at the same place, makes the touched paragraphs uniform and lastly compacts the palette.
 * Runs can therefore be found by comparing integers. References and pointers to formats lead into
 * the palette, so they hold only until the next edit.
 */
#include "platform/display/FormattedText.h"

#include <algorithm>
#include <functional>

namespace ambrel {

void copyParagraphFields(CharFormat& to, const CharFormat& from) {
    to.align = from.align;
    to.leftMargin = from.leftMargin;
    to.rightMargin = from.rightMargin;
    to.indent = from.indent;
    to.leading = from.leading;
}

// Tests the pair before the single line feed, so CR LF gives one break, not two: "a\r\nb\nc"
// becomes "a\rb\rc". A lone "\r" passes through, and the result may be shorter than the input.
std::u16string FormattedText::normalizeBreaks(std::u16string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') {
            out += u'\r';
            ++i;
        } else if (s[i] == u'\n') {
            out += u'\r';
        } else {
            out += s[i];
        }
    }
    return out;
}

namespace {

// The hash only narrows the search; intern() settles collisions with a full comparison. The shifts
// make the order of fields count, so margins 5, 0 and 0, 5 do not cancel out as they would under a
// plain xor.
std::size_t hashOf(const CharFormat& f) {
    std::size_t h = 0;
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<std::string>()(f.font));
    mix(std::hash<double>()(f.size));
    mix(f.color);
    mix((f.bold ? 1u : 0u) | (f.italic ? 2u : 0u) | (f.underline ? 4u : 0u));
    mix(std::hash<std::string>()(f.url));
    mix(std::hash<std::string>()(f.target));
    mix(std::hash<std::string>()(f.align));
    mix(std::hash<double>()(f.leftMargin));
    mix(std::hash<double>()(f.rightMargin));
    mix(std::hash<double>()(f.indent));
    mix(std::hash<double>()(f.leading));
    mix(std::hash<double>()(f.letterSpacing));
    return h;
}

bool sameParagraphFields(const CharFormat& a, const CharFormat& b) {
    return a.align == b.align && a.leftMargin == b.leftMargin && a.rightMargin == b.rightMargin &&
           a.indent == b.indent && a.leading == b.leading;
}

} // namespace

// Returns the index of an equal format if there is one, else adds it. Adding may reallocate the
// palette, so a reference from formatAt() must not be used after this call.
std::uint32_t FormattedText::intern(const CharFormat& f) {
    const std::size_t h = hashOf(f);
    auto [from, to] = lookup_.equal_range(h);
    for (auto it = from; it != to; ++it)
        if (palette_[it->second] == f) return it->second;
    palette_.push_back(f);
    const auto ix = static_cast<std::uint32_t>(palette_.size() - 1);
    lookup_.emplace(h, ix);
    return ix;
}

// Edits leave formats nobody uses behind; drop them once the palette has
// doubled since the last time, so the cost stays in proportion to the edits.
void FormattedText::compact() {
    if (palette_.size() < compactAt_) return;
    std::vector<CharFormat> old;
    old.swap(palette_);
    lookup_.clear();
    // -1 marks a format no character has claimed yet; the wider signed type leaves room for it
    // beside every 32-bit index.
    std::vector<std::int64_t> remap(old.size(), -1);
    for (auto& ix : index_) {
        if (remap[ix] < 0) remap[ix] = intern(old[ix]);
        ix = static_cast<std::uint32_t>(remap[ix]);
    }
    // The floor of 64 spares small texts: 20 formats kept give the next threshold 64, 100 kept
    // give 200.
    compactAt_ = std::max<std::size_t>(64, 2 * palette_.size());
}

bool FormattedText::operator==(const FormattedText& other) const {
    if (text_ != other.text_) return false;
    // Equal formats share an index within one text, so runs are compared whole.
    for (std::size_t i = 0; i < text_.size();) {
        // Indexes of two texts cannot be compared, as each has its own palette. Run ends and the
        // formats themselves are compared instead.
        const std::size_t end = runEnd(i, text_.size());
        if (other.runEnd(i, text_.size()) != end || !(formatAt(i) == other.formatAt(i))) return false;
        i = end;
    }
    return true;
}

// The result is at least i + 1 whatever the limit, so loops over runs always advance; callers keep
// i below the limit.
std::size_t FormattedText::runEnd(std::size_t i, std::size_t limit) const {
    limit = std::min(limit, length());
    std::size_t j = i + 1;
    while (j < limit && index_[j] == index_[i]) ++j;
    return j;
}

void FormattedText::replace(std::size_t begin, std::size_t end, std::u16string_view s, const CharFormat& format) {
    begin = std::min(begin, length());
    end = std::clamp(end, begin, length());
    // The copy is made before text_ changes, and its size, not that of s, is what index_ must grow
    // by.
    const std::u16string ins = normalizeBreaks(s);

    // Inserted characters join the paragraph they land in, so they take its
    // paragraph fields rather than splitting it into two formats.
    CharFormat f = format;
    // Decided on the old text, so it must come before the splice. In "ab\rcd", inserting at 3
    // takes the fields of "c", as the character before is a break. With nothing left on either
    // side, the given paragraph fields stand.
    if (begin > 0 && text_[begin - 1] != u'\r') copyParagraphFields(f, formatAt(begin - 1));
    else if (end < length()) copyParagraphFields(f, formatAt(end));
    const std::uint32_t ix = intern(f);

    text_.replace(begin, end - begin, ins);
    index_.erase(index_.begin() + static_cast<std::ptrdiff_t>(begin),
                 index_.begin() + static_cast<std::ptrdiff_t>(end));
    index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(begin), ins.size(), ix);
    // Only the paragraphs around the edit can have changed.
    normalizeParagraphs(begin, begin + ins.size());
    compact();
}

// Neither converts breaks nor evens out paragraphs, so the builder has to call
// normalizeParagraphs() once it is done.
void FormattedText::append(std::u16string_view s, const CharFormat& format) {
    const std::uint32_t ix = intern(format);
    text_.append(s);
    index_.insert(index_.end(), s.size(), ix);
}

// In "ab\rcd", index 2 (the break) gives [0, 3) and index 3 gives [3, 5). An index equal to
// length() is allowed and gives the last paragraph, which is empty after a final "\r".
std::pair<std::size_t, std::size_t> FormattedText::paragraphAt(std::size_t i) const {
    std::size_t start = i;
    while (start > 0 && text_[start - 1] != u'\r') --start;
    std::size_t end = i;
    while (end < length() && text_[end] != u'\r') ++end;
    if (end < length()) ++end; // the break belongs to its paragraph
    return {start, end};
}

void FormattedText::setFormat(std::size_t begin, std::size_t end, const TextFormat& f) {
    begin = std::min(begin, length());
    end = std::clamp(end, begin, length());
    if (begin == end) return;
    // One new format per run, not per character.
    auto applyOver = [this](std::size_t from, std::size_t to, const TextFormat& tf) {
        // Remembers old index to new index, so a format that recurs in several runs is worked out
        // and interned once.
        std::unordered_map<std::uint32_t, std::uint32_t> done;
        std::size_t i = from;
        while (i < to) {
            const std::size_t j = runEnd(i, to);
            const std::uint32_t old = index_[i];
            auto it = done.find(old);
            const std::uint32_t now = it != done.end() ? it->second : done[old] = intern(tf.applyTo(palette_[old]));
            std::fill(index_.begin() + static_cast<std::ptrdiff_t>(i), index_.begin() + static_cast<std::ptrdiff_t>(j),
                      now);
            i = j;
        }
    };
    applyOver(begin, end, f);
    // Paragraph fields go to the whole paragraphs the range touches.
    const bool paragraphFields =
        (f.align && isTextAlign(*f.align)) || f.leftMargin || f.rightMargin || f.indent || f.leading;
    if (paragraphFields) {
        TextFormat para;
        para.align = f.align;
        para.leftMargin = f.leftMargin;
        para.rightMargin = f.rightMargin;
        para.indent = f.indent;
        para.leading = f.leading;
        // Uses end - 1, the last character in the range: for [0, 3) in "ab\rcd", asking at 3 would
        // draw in the second paragraph too.
        applyOver(paragraphAt(begin).first, paragraphAt(end - 1).second, para);
    }
    compact();
}

TextFormat FormattedText::commonFormat(std::size_t begin, std::size_t end, const CharFormat& fallback) const {
    begin = std::min(begin, length());
    end = std::clamp(end, begin, length());
    // An empty range, such as a caret, reports the character after it, else the one before, else
    // the fallback.
    if (begin == end)
        return TextFormat(begin < length() ? formatAt(begin) : (begin > 0 ? formatAt(begin - 1) : fallback));
    TextFormat common(formatAt(begin));
    // Formats matter only where the index changes; within a run the intersection would not alter.
    for (std::size_t i = begin + 1; i < end; ++i)
        if (index_[i] != index_[i - 1]) common.intersectWith(formatAt(i));
    return common;
}

void FormattedText::normalizeParagraphs() { normalizeParagraphs(0, length()); }

void FormattedText::normalizeParagraphs(std::size_t begin, std::size_t end) {
    // Without this, length() - 1 would wrap around below.
    if (empty()) return;
    std::size_t start = paragraphAt(std::min(begin, length() - 1)).first;
    // The paragraph holding `end` is included because a deletion can join two: removing the break
    // of "ab\rcd" leaves "cd" to take the fields of "ab".
    const std::size_t stop = end < length() ? paragraphAt(end).second : length();
    while (start < stop) {
        auto [s, e] = paragraphAt(start);
        const CharFormat headCopy = formatAt(s); // a copy: intern() may move the palette
        // Runs, not characters: a run takes its new format once.
        std::size_t i = s + 1;
        while (i < e) {
            const std::size_t j = runEnd(i, e);
            if (!sameParagraphFields(palette_[index_[i]], headCopy)) {
                CharFormat n = palette_[index_[i]];
                copyParagraphFields(n, headCopy);
                std::fill(index_.begin() + static_cast<std::ptrdiff_t>(i),
                          index_.begin() + static_cast<std::ptrdiff_t>(j), intern(n));
            }
            i = j;
        }
        start = e;
    }
}

// The format pointers lead into the palette, so the list must be used before the text is next
// edited.
std::vector<FormattedText::Run> FormattedText::runs() const {
    std::vector<Run> out;
    std::size_t i = 0;
    while (i < length()) {
        const std::size_t j = runEnd(i, length());
        out.push_back({i, j, &palette_[index_[i]]});
        i = j;
    }
    return out;
}

} // namespace ambrel
