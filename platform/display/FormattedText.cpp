#include "platform/display/FormattedText.h"

#include <algorithm>

namespace ambrel {

void copyParagraphFields(CharFormat& to, const CharFormat& from) {
    to.align = from.align;
    to.leftMargin = from.leftMargin;
    to.rightMargin = from.rightMargin;
    to.indent = from.indent;
    to.leading = from.leading;
}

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

std::uint32_t FormattedText::intern(const CharFormat& f) {
    for (std::size_t i = 0; i < palette_.size(); ++i)
        if (palette_[i] == f) return static_cast<std::uint32_t>(i);
    palette_.push_back(f);
    return static_cast<std::uint32_t>(palette_.size() - 1);
}

// Edits leave formats nobody uses behind; drop them before the linear
// lookups of intern() get slow.
void FormattedText::compact() {
    if (palette_.size() < 64) return;
    std::vector<CharFormat> old;
    old.swap(palette_);
    std::vector<std::int64_t> remap(old.size(), -1);
    for (auto& ix : index_) {
        if (remap[ix] < 0) remap[ix] = intern(old[ix]);
        ix = static_cast<std::uint32_t>(remap[ix]);
    }
}

void FormattedText::replace(std::size_t begin, std::size_t end, std::u16string_view s, const CharFormat& format) {
    begin = std::min(begin, length());
    end = std::clamp(end, begin, length());
    const std::u16string ins = normalizeBreaks(s);

    // Inserted characters join the paragraph they land in, so they take its
    // paragraph fields rather than splitting it into two formats.
    CharFormat f = format;
    if (begin > 0 && text_[begin - 1] != u'\r') copyParagraphFields(f, formatAt(begin - 1));
    else if (end < length()) copyParagraphFields(f, formatAt(end));
    const std::uint32_t ix = intern(f);

    text_.replace(begin, end - begin, ins);
    index_.erase(index_.begin() + static_cast<std::ptrdiff_t>(begin), index_.begin() + static_cast<std::ptrdiff_t>(end));
    index_.insert(index_.begin() + static_cast<std::ptrdiff_t>(begin), ins.size(), ix);
    normalizeParagraphs();
    compact();
}

void FormattedText::append(std::u16string_view s, const CharFormat& format) {
    const std::uint32_t ix = intern(format);
    text_.append(s);
    index_.insert(index_.end(), s.size(), ix);
}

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
    for (std::size_t i = begin; i < end; ++i) index_[i] = intern(f.applyTo(formatAt(i)));
    // Paragraph fields go to the whole paragraphs the range touches.
    const bool paragraphFields = (f.align && isTextAlign(*f.align)) || f.leftMargin || f.rightMargin || f.indent || f.leading;
    if (paragraphFields) {
        TextFormat para;
        para.align = f.align;
        para.leftMargin = f.leftMargin;
        para.rightMargin = f.rightMargin;
        para.indent = f.indent;
        para.leading = f.leading;
        std::size_t first = paragraphAt(begin).first;
        std::size_t last = paragraphAt(end - 1).second;
        for (std::size_t i = first; i < last; ++i) index_[i] = intern(para.applyTo(formatAt(i)));
    }
    compact();
}

TextFormat FormattedText::commonFormat(std::size_t begin, std::size_t end, const CharFormat& fallback) const {
    begin = std::min(begin, length());
    end = std::clamp(end, begin, length());
    if (begin == end) return TextFormat(begin < length() ? formatAt(begin) : (begin > 0 ? formatAt(begin - 1) : fallback));
    TextFormat common(formatAt(begin));
    for (std::size_t i = begin + 1; i < end; ++i)
        if (index_[i] != index_[i - 1]) common.intersectWith(formatAt(i));
    return common;
}

void FormattedText::normalizeParagraphs() {
    std::size_t start = 0;
    while (start < length()) {
        auto [s, e] = paragraphAt(start);
        const CharFormat headCopy = formatAt(s); // a copy: intern() may move the palette
        for (std::size_t i = s + 1; i < e; ++i) {
            const CharFormat& c = formatAt(i);
            if (c.align != headCopy.align || c.leftMargin != headCopy.leftMargin ||
                c.rightMargin != headCopy.rightMargin || c.indent != headCopy.indent || c.leading != headCopy.leading) {
                CharFormat n = c;
                copyParagraphFields(n, headCopy);
                index_[i] = intern(n);
            }
        }
        start = e;
    }
}

std::vector<FormattedText::Run> FormattedText::runs() const {
    std::vector<Run> out;
    std::size_t i = 0;
    while (i < length()) {
        std::size_t j = i + 1;
        while (j < length() && index_[j] == index_[i]) ++j;
        out.push_back({i, j, &palette_[index_[i]]});
        i = j;
    }
    return out;
}

} // namespace ambrel
