#include "platform/display/TextFormat.h"

namespace ambrel {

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

TextFormat::TextFormat(const CharFormat& c)
    : font(c.font), size(c.size), color(c.color), bold(c.bold), italic(c.italic), underline(c.underline),
      url(c.url), target(c.target), align(c.align), leftMargin(c.leftMargin), rightMargin(c.rightMargin),
      indent(c.indent), leading(c.leading), letterSpacing(c.letterSpacing) {}

bool TextFormat::sameFields(const TextFormat& o) const {
    return font == o.font && size == o.size && color == o.color && bold == o.bold && italic == o.italic &&
           underline == o.underline && url == o.url && target == o.target && align == o.align &&
           leftMargin == o.leftMargin && rightMargin == o.rightMargin && indent == o.indent && leading == o.leading &&
           letterSpacing == o.letterSpacing;
}

CharFormat TextFormat::applyTo(CharFormat c) const {
    if (font) c.font = *font;
    if (size) c.size = *size;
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
template <class T, class U> void keepIfEqual(std::optional<T>& field, const U& value) {
    if (field && !(*field == value)) field.reset();
}
} // namespace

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

} // namespace ambrel
