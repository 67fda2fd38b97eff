#pragma once
// Character and paragraph formatting of text fields. Every field of a
// TextFormat may be absent (the runtime's null): absent fields leave the
// text's current value alone when the format is applied, and a format read
// back from a range is absent wherever the range is mixed.
#include "platform/core/Convert.h"
#include "platform/core/Object.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ambrel {

// A complete format: what one character of a field carries.
struct CharFormat {
    std::string font = "Times New Roman";
    double size = 12;
    std::uint32_t color = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string url;
    std::string target;
    std::string align = "left"; // "left", "center", "right", "justify"
    double leftMargin = 0;
    double rightMargin = 0;
    double indent = 0;
    double leading = 0;
    double letterSpacing = 0;
    bool operator==(const CharFormat&) const = default;
};

class TextFormat : public Object {
public:
    // The name code reaches this class by; declareClass (in TextFormat.cpp) says
    // what it sees of it. Its constructor takes font, size, colour, bold,
    // italic, underline, url, target, align, left margin, right margin, indent
    // and leading; an empty or missing argument leaves that field unset.
    static constexpr const char* kClassName = "flash.text.TextFormat";
    static ClassRef declareClass(ApplicationDomain& domain);

    TextFormat() = default;
    TextFormat(std::optional<std::string> font, std::optional<double> size = {},
               std::optional<std::uint32_t> color = {}, std::optional<bool> bold = {}, std::optional<bool> italic = {},
               std::optional<bool> underline = {}, std::optional<std::string> url = {},
               std::optional<std::string> target = {}, std::optional<std::string> align = {},
               std::optional<double> leftMargin = {}, std::optional<double> rightMargin = {},
               std::optional<double> indent = {}, std::optional<double> leading = {});
    // Copies are values: a fresh object with the same fields.
    TextFormat(const TextFormat& o);
    TextFormat& operator=(const TextFormat& o);
    // Every field present.
    explicit TextFormat(const CharFormat& c);

    std::optional<std::string> font;
    std::optional<double> size;
    std::optional<std::uint32_t> color;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<std::string> url;
    std::optional<std::string> target;
    std::optional<std::string> align;
    std::optional<double> leftMargin;
    std::optional<double> rightMargin;
    std::optional<double> indent;
    std::optional<double> leading;
    std::optional<double> letterSpacing;

    bool sameFields(const TextFormat& o) const;

    // `base` with every present field of this format written over it. An
    // align outside the four known values leaves the base's align.
    CharFormat applyTo(CharFormat base) const;
    // applyTo(base) == base, told without a copy of the format.
    bool keeps(const CharFormat& base) const;
    // Keeps only the fields on which this format and `c` agree (used to
    // build the common format of a range, one character at a time).
    void intersectWith(const CharFormat& c);

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

bool isTextAlign(const std::string& align);

// Formats travel as objects; a copy goes in and out, as the runtime does.
template <> struct Coerce<TextFormat> {
    static TextFormat from(const Value& v) {
        auto f = v.as<TextFormat>();
        return f ? TextFormat(*f) : TextFormat();
    }
    static Value to(const TextFormat& f) { return Value(std::make_shared<TextFormat>(f)); }
    static const char* typeName() { return "flash.text.TextFormat"; }
};

// The base direction of a field's paragraphs: from each paragraph's first
// strong character (Auto), or the reading direction of the language shown,
// so that a right-to-left line that starts with Latin text still reads from
// the right.
enum class TextDirection { Auto, LeftToRight, RightToLeft };

} // namespace ambrel
