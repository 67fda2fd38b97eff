/*
 * Registers the text field and text format classes in an application domain, so that they can be
 * created and used by name with loosely typed values. The Coerce specialisations at the top carry
 * values across that border: optional fields become null when unset, and formats are copied in
 * both directions. Members whose arguments may be left out go through raw lambdas, which fill in
 * the defaults before calling the C++ method.
 */
#include "platform/display/TextClasses.h"

#include "platform/core/ClassDef.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"

#include <optional>

namespace ambrel {

// The runtime's nullable fields: null, undefined and "" are absent.
template <class T> struct Coerce<std::optional<T>> {
    // An empty string is caught before the inner conversion, so an empty size means "not set"
    // rather than whatever number the text would convert to. The number 0 and false are real
    // values and do pass through.
    static std::optional<T> from(const Value& v) {
        if (v.isNullish() || (v.isString() && v.stringRef().empty())) return std::nullopt;
        return Coerce<T>::from(v);
    }
    // Unset goes out as null, which from() reads back as unset, so a round trip keeps the field
    // absent.
    static Value to(const std::optional<T>& o) { return o ? Coerce<T>::to(*o) : Value::null(); }
    static const char* typeName() { return "Object"; }
};

// Formats travel as objects; a copy goes in and out, as the runtime does.
template <> struct Coerce<TextFormat> {
    // A value that holds no TextFormat gives a blank one with no field set, not an error.
    static TextFormat from(const Value& v) {
        auto f = v.as<TextFormat>();
        return f ? TextFormat(*f) : TextFormat();
    }
    // The caller gets its own object; changing a format read from a field does nothing to the
    // field until it is assigned back.
    static Value to(const TextFormat& f) { return Value(std::make_shared<TextFormat>(f)); }
    static const char* typeName() { return "flash.text.TextFormat"; }
};

namespace {

// Missing and undefined arguments both take the fallback. An explicit null does not: it goes
// through toInt32 like any other value.
int intArg(const Args& args, std::size_t i, int fallback) {
    return i < args.size() && !args[i].isUndefined() ? args[i].toInt32() : fallback;
}

// Every field is exposed as a plain variable of optional type, so assigning null or "" to one
// clears it again.
void declareTextFormat(ApplicationDomain& domain) {
    ClassBuilder<TextFormat>("flash.text.TextFormat")
        .factory(
            [](const Args& a) {
                // Arguments are matched by position alone, so this order is part of the interface
                // and new ones can only go at the end. letterSpacing has no place in the list and
                // is set as a property afterwards.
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

// Properties given only a getter, such as numLines or textWidth, have no setter registered.
// TextField::declareClass lists the same members, so a member added here needs adding there to
// keep the two in step.
void declareTextField(ApplicationDomain& domain) {
    using TF = TextField;
    // The casts on width and height name the const getter's exact type, which a bare member
    // pointer would leave ambiguous if the name is overloaded.
    ClassBuilder<TF>("flash.text.TextField")
        .base("flash.display.InteractiveObject")
        .constructor<>()
        .property("antiAliasType", &TF::antiAliasType, &TF::setAntiAliasType)
        .property("autoSize", &TF::autoSize, &TF::setAutoSize)
        .property("background", &TF::background, &TF::setBackground)
        .property("backgroundColor", &TF::backgroundColor, &TF::setBackgroundColor)
        .property("border", &TF::border, &TF::setBorder)
        .property("borderColor", &TF::borderColor, &TF::setBorderColor)
        .property("bottomScrollV", &TF::bottomScrollV)
        .property("caretIndex", &TF::caretIndex)
        .property("defaultTextFormat", &TF::defaultTextFormat, &TF::setDefaultTextFormat)
        .property("displayAsPassword", &TF::displayAsPassword, &TF::setDisplayAsPassword)
        .property("embedFonts", &TF::embedFonts, &TF::setEmbedFonts)
        .property("gridFitType", &TF::gridFitType, &TF::setGridFitType)
        .property("height", static_cast<double (TF::*)() const>(&TF::height), &TF::setHeight)
        .property("htmlText", &TF::htmlText, &TF::setHtmlText)
        .property("length", &TF::length)
        .property("maxChars", &TF::maxChars, &TF::setMaxChars)
        .property("maxScrollH", &TF::maxScrollH)
        .property("maxScrollV", &TF::maxScrollV)
        .property("multiline", &TF::multiline, &TF::setMultiline)
        .property("numLines", &TF::numLines)
        .property("scrollH", &TF::scrollH, &TF::setScrollH)
        .property("scrollV", &TF::scrollV, &TF::setScrollV)
        .property("selectable", &TF::selectable, &TF::setSelectable)
        .property("selectionBeginIndex", &TF::selectionBeginIndex)
        .property("selectionEndIndex", &TF::selectionEndIndex)
        .property("sharpness", &TF::sharpness, &TF::setSharpness)
        .property("text", &TF::text, &TF::setText)
        .property("textColor", &TF::textColor, &TF::setTextColor)
        .property("textHeight", &TF::textHeight)
        .property("textWidth", &TF::textWidth)
        .property("thickness", &TF::thickness, &TF::setThickness)
        .property("type", &TF::type, &TF::setType)
        .property("width", static_cast<double (TF::*)() const>(&TF::width), &TF::setWidth)
        .property("wordWrap", &TF::wordWrap, &TF::setWordWrap)
        .method("appendText", &TF::appendText)
        .method("getCharIndexAtPoint", &TF::getCharIndexAtPoint)
        .method("getLineIndexOfChar", &TF::getLineIndexOfChar)
        .method("getLineOffset", &TF::getLineOffset)
        .method("getLineText", &TF::getLineText)
        .methodRaw("getTextFormat",
                   [](TF& t, const Args& a) {
                       // Two defaults of -1 ask for the format of the whole text; a begin index
                       // alone asks for one character, so (3) covers 3 to 4.
                       return toValue(t.getTextFormat(intArg(a, 0, -1), intArg(a, 1, -1)));
                   })
        .method("replaceSelectedText", &TF::replaceSelectedText)
        .method("replaceText", &TF::replaceText)
        .method("setSelection", &TF::setSelection)
        .methodRaw("setTextFormat",
                   [](TF& t, const Args& a) {
                       // The format comes first here, so the indexes start at argument 1, one
                       // place later than in getTextFormat.
                       t.setTextFormat(fromValue<TextFormat>(argAt(a, 0)), intArg(a, 1, -1), intArg(a, 2, -1));
                       // The C++ method returns nothing, but a raw method must hand back a Value.
                       return Value();
                   })
        .registerIn(domain);
}

} // namespace

// The one entry point; both helpers are local to this source.
void declareTextClasses(ApplicationDomain& domain) {
    declareTextFormat(domain);
    declareTextField(domain);
}

} // namespace ambrel
