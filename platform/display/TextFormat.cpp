/*
 * Turns partial formats into complete ones and back, and makes TextFormat available to the
 * runtime. applyTo writes the present fields over a CharFormat, and keeps answers in advance
 * whether that would change anything, so the two must treat fields alike. intersectWith goes the
 * other way, dropping fields from a full format until just the shared ones remain. The Coerce
 * specialisation turns nullable runtime values into optionals, which declareClass relies on when
 * it reads constructor arguments.
 */
#include "platform/display/TextFormat.h"

#include "platform/core/ClassDef.h"

namespace ambrel {

// The match is exact and case-sensitive. applyTo and keeps both ask here, so a newly accepted name
// takes effect in both.
bool isTextAlign(const std::string& align) {
    return align == "left" || align == "center" || align == "right" || align == "justify";
}

TextFormat::TextFormat(std::optional<std::string> font_, std::optional<double> size_,
                       std::optional<std::uint32_t> color_, std::optional<bool> bold_, std::optional<bool> italic_,
                       std::optional<bool> underline_, std::optional<std::string> url_,
                       std::optional<std::string> target_, std::optional<std::string> align_,
                       std::optional<double> leftMargin_, std::optional<double> rightMargin_,
                       std::optional<double> indent_, std::optional<double> leading_)
    : font(std::move(font_)), size(size_), color(color_), bold(bold_), italic(italic_), underline(underline_),
      url(std::move(url_)), target(std::move(target_)), align(std::move(align_)), leftMargin(leftMargin_),
      rightMargin(rightMargin_), indent(indent_), leading(leading_) {}

// The Object base is built afresh and the assignment copies just the format fields, so nothing
// held by the source's base passes to the copy.
TextFormat::TextFormat(const TextFormat& o) : Object() { *this = o; }

TextFormat& TextFormat::operator=(const TextFormat& o) {
    font = o.font;
    size = o.size;
    color = o.color;
    bold = o.bold;
    italic = o.italic;
    underline = o.underline;
    url = o.url;
    target = o.target;
    align = o.align;
    leftMargin = o.leftMargin;
    rightMargin = o.rightMargin;
    indent = o.indent;
    leading = o.leading;
    letterSpacing = o.letterSpacing;
    return *this;
}

// Empty strings become present fields too: a format made from a character without a url clears the
// url of text it is applied to.
TextFormat::TextFormat(const CharFormat& c)
    : font(c.font), size(c.size), color(c.color), bold(c.bold), italic(c.italic), underline(c.underline), url(c.url),
      target(c.target), align(c.align), leftMargin(c.leftMargin), rightMargin(c.rightMargin), indent(c.indent),
      leading(c.leading), letterSpacing(c.letterSpacing) {}

// An absent field equals just another absent one, not a present default: an unset size differs
// from size 12. A present NaN makes a format unequal even to itself.
bool TextFormat::sameFields(const TextFormat& o) const {
    return font == o.font && size == o.size && color == o.color && bold == o.bold && italic == o.italic &&
           underline == o.underline && url == o.url && target == o.target && align == o.align &&
           leftMargin == o.leftMargin && rightMargin == o.rightMargin && indent == o.indent && leading == o.leading &&
           letterSpacing == o.letterSpacing;
}

// The parameter is a copy, so the caller's format stays as it was.
CharFormat TextFormat::applyTo(CharFormat c) const {
    if (font) c.font = *font;
    if (size) c.size = *size;
    // Drops the bits above RGB: 0xFF112233 is stored as 0x112233. keeps masks in the same way
    // before comparing.
    if (color) c.color = *color & 0xFFFFFF;
    if (bold) c.bold = *bold;
    if (italic) c.italic = *italic;
    if (underline) c.underline = *underline;
    if (url) c.url = *url;
    if (target) c.target = *target;
    if (align && isTextAlign(*align)) c.align = *align;
    if (leftMargin) c.leftMargin = *leftMargin;
    if (rightMargin) c.rightMargin = *rightMargin;
    if (indent) c.indent = *indent;
    if (leading) c.leading = *leading;
    if (letterSpacing) c.letterSpacing = *letterSpacing;
    return c;
}

namespace {
// The field as applyTo leaves it equals the base's (a number that is not a
// number equals nothing, as CharFormat compares).
template <class T, class U> bool sameAfter(const std::optional<T>& field, const U& base) {
    return field ? *field == base : base == base;
}
} // namespace

// Must follow applyTo field by field, including the colour mask and the ignored unknown align; a
// field handled there but not here would let a real change pass as none. An absent number still
// compares the base with itself, so a NaN there gives false, just as comparing the two CharFormats
// would.
bool TextFormat::keeps(const CharFormat& c) const {
    return sameAfter(font, c.font) && sameAfter(size, c.size) && (color ? (*color & 0xFFFFFF) == c.color : true) &&
           sameAfter(bold, c.bold) && sameAfter(italic, c.italic) && sameAfter(underline, c.underline) &&
           sameAfter(url, c.url) && sameAfter(target, c.target) && (align && isTextAlign(*align) ? *align == c.align : true) &&
           sameAfter(leftMargin, c.leftMargin) && sameAfter(rightMargin, c.rightMargin) &&
           sameAfter(indent, c.indent) && sameAfter(leading, c.leading) && sameAfter(letterSpacing, c.letterSpacing);
}

namespace {
// A field can go from present to absent here but never back.
template <class T, class U> void keepIfEqual(std::optional<T>& field, const U& value) {
    if (field && !(*field == value)) field.reset();
}
} // namespace

// Start from a TextFormat made of the range's first character, then pass the others in any order.
// With sizes 12, 14, 12 the second call clears size and the third leaves it absent. The colour is
// compared unmasked, which suits formats built from a CharFormat.
void TextFormat::intersectWith(const CharFormat& c) {
    keepIfEqual(font, c.font);
    keepIfEqual(size, c.size);
    keepIfEqual(color, c.color);
    keepIfEqual(bold, c.bold);
    keepIfEqual(italic, c.italic);
    keepIfEqual(underline, c.underline);
    keepIfEqual(url, c.url);
    keepIfEqual(target, c.target);
    keepIfEqual(align, c.align);
    keepIfEqual(leftMargin, c.leftMargin);
    keepIfEqual(rightMargin, c.rightMargin);
    keepIfEqual(indent, c.indent);
    keepIfEqual(leading, c.leading);
    keepIfEqual(letterSpacing, c.letterSpacing);
}

// The runtime's nullable fields: null, undefined and "" are absent.
template <class T> struct Coerce<std::optional<T>> {
    // 0 and false are values, not absence: they pass on to the conversion for T and give a present
    // field. An empty string is absent for numbers and booleans as well as for text.
    static std::optional<T> from(const Value& v) {
        if (v.isNullish() || (v.isString() && v.stringRef().empty())) return std::nullopt;
        return Coerce<T>::from(v);
    }
    static Value to(const std::optional<T>& o) { return o ? Coerce<T>::to(*o) : Value::null(); }
    static const char* typeName() { return "Object"; }
};

// The factory reads its arguments by position, 0 to 12, so their order is part of the interface
// that code sees. letterSpacing has no position among them and is reached as a variable after
// construction.
ClassRef TextFormat::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<TextFormat>(kClassName)
        .factory(
            [](const Args& a) {
        auto f = std::make_shared<TextFormat>();
        f->font = fromValue<std::optional<std::string>>(argAt(a, 0));
        f->size = fromValue<std::optional<double>>(argAt(a, 1));
        f->color = fromValue<std::optional<unsigned>>(argAt(a, 2));
        f->bold = fromValue<std::optional<bool>>(argAt(a, 3));
        f->italic = fromValue<std::optional<bool>>(argAt(a, 4));
        f->underline = fromValue<std::optional<bool>>(argAt(a, 5));
        f->url = fromValue<std::optional<std::string>>(argAt(a, 6));
        f->target = fromValue<std::optional<std::string>>(argAt(a, 7));
        f->align = fromValue<std::optional<std::string>>(argAt(a, 8));
        f->leftMargin = fromValue<std::optional<double>>(argAt(a, 9));
        f->rightMargin = fromValue<std::optional<double>>(argAt(a, 10));
        f->indent = fromValue<std::optional<double>>(argAt(a, 11));
        f->leading = fromValue<std::optional<double>>(argAt(a, 12));
        return f;
            },
            13)
        .variable("align", &TextFormat::align)
        .variable("bold", &TextFormat::bold)
        .variable("color", &TextFormat::color)
        .variable("font", &TextFormat::font)
        .variable("indent", &TextFormat::indent)
        .variable("italic", &TextFormat::italic)
        .variable("leading", &TextFormat::leading)
        .variable("leftMargin", &TextFormat::leftMargin)
        .variable("letterSpacing", &TextFormat::letterSpacing)
        .variable("rightMargin", &TextFormat::rightMargin)
        .variable("size", &TextFormat::size)
        .variable("target", &TextFormat::target)
        .variable("underline", &TextFormat::underline)
        .variable("url", &TextFormat::url)
        .registerIn(domain);
}

} // namespace ambrel
