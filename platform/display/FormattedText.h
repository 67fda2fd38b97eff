#pragma once
// The characters of a text field and the format of each one. Indexes are
// UTF-16 code units, as the runtime counts them; line breaks are stored as
// "\r". Paragraph formats (align, margins, indent, leading) are kept uniform
// over each paragraph, as the runtime applies them to whole paragraphs.
#include "platform/display/TextFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ambrel {

class FormattedText {
public:
    const std::u16string& text() const { return text_; }
    std::size_t length() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    // Format of character i (i < length()).
    const CharFormat& formatAt(std::size_t i) const { return palette_[index_[i]]; }
    // The end of the run of characters from i on (up to `limit`) that share
    // character i's format.
    std::size_t runEnd(std::size_t i, std::size_t limit) const;

    // Replaces [begin, end) (clamped) by `s`, which takes `format`. Line
    // feeds and CR LF pairs of `s` become "\r".
    void replace(std::size_t begin, std::size_t end, std::u16string_view s, const CharFormat& format);
    void assign(std::u16string_view s, const CharFormat& format) { replace(0, length(), s, format); }
    // Appends already normalised text (the HTML reader builds with it).
    void append(std::u16string_view s, const CharFormat& format);

    // Writes the present fields of `f` over [begin, end); its paragraph
    // fields reach every paragraph the range touches.
    void setFormat(std::size_t begin, std::size_t end, const TextFormat& f);
    // Fields shared by every character of [begin, end); fallback when the
    // range holds no character.
    TextFormat commonFormat(std::size_t begin, std::size_t end, const CharFormat& fallback) const;

    // The same characters with the same formats.
    bool operator==(const FormattedText& other) const;

    // Makes every paragraph take the paragraph fields of its first character.
    void normalizeParagraphs();

    // Maximal ranges of equal format, in text order.
    struct Run {
        std::size_t begin, end;
        const CharFormat* format;
    };
    std::vector<Run> runs() const;

    // [start, end) of the paragraph holding index i; end includes its "\r".
    std::pair<std::size_t, std::size_t> paragraphAt(std::size_t i) const;

    // "\n" and "\r\n" -> "\r".
    static std::u16string normalizeBreaks(std::u16string_view s);

private:
    std::uint32_t intern(const CharFormat& f);
    void compact();
    // normalizeParagraphs over the paragraphs that hold [begin, end].
    void normalizeParagraphs(std::size_t begin, std::size_t end);

    // Each format is stored once, so equal formats have equal indexes and a
    // run of one format is a run of one index.
    std::u16string text_;
    std::vector<std::uint32_t> index_; // palette index per code unit
    std::vector<CharFormat> palette_;
    std::unordered_multimap<std::size_t, std::uint32_t> lookup_; // hash of a format -> its index
    std::size_t compactAt_ = 64;                                 // palette size at which unused formats are dropped
};

// Copies the paragraph fields (align, margins, indent, leading) of `from`.
void copyParagraphFields(CharFormat& to, const CharFormat& from);

} // namespace ambrel
