/*
 * Keeps a text field's look in step with a current frame number and its size in step with its
 * text. ComponentFactory turns a filter string or style string into one entry per frame, and
 * setFrame lays the chosen frame's entry on the field. setText sets the text, may cut it to the
 * width, restores or enlarges the size, and ends by laying the current frame on the result. The
 * cutting works on UTF-16 units, while the text itself is UTF-8.
 */
#include "framework/ui/text/FilterFrameText.h"

#include "framework/core/StageReferance.h"
#include "framework/ui/core/ComponentFactory.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Stage.h"
#include "platform/util/Text.h"
#include "platform/util/Utf8.h"

namespace com::quillsen::ui::text {

using ambrel::Value;

namespace {
bool isSurrogateLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isSurrogateHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Marks and joiners that belong to the character before them.
bool joinsPrevious(char32_t c) {
    // The list also holds the joiner U+200D, the variation selectors from U+FE00 and the emoji
    // skin tones from U+1F3FB, so an emoji and its skin tone count as one character.
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x0483 && c <= 0x0489) || (c >= 0x0591 && c <= 0x05BD) ||
           (c >= 0x0610 && c <= 0x061A) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 ||
           (c >= 0x06D6 && c <= 0x06DC) || (c >= 0x06DF && c <= 0x06E4) || (c >= 0x06E7 && c <= 0x06ED) ||
           (c >= 0x0900 && c <= 0x0903) || (c >= 0x093A && c <= 0x094F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || c == 0x200C || c == 0x200D || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0x302A && c <= 0x302F) || (c >= 0x3099 && c <= 0x309A) || (c >= 0xFE00 && c <= 0xFE0F) ||
           (c >= 0xFE20 && c <= 0xFE2F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool isRightToLeftLetter(char32_t c) {
    // Whole blocks are tested, so digits and marks inside them count as right-to-left too.
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

// The paragraph direction the layout takes: the first strong letter's.
bool runsRightToLeft(const std::string& utf8, ambrel::TextDirection direction) {
    // An explicit direction settles it; only Auto looks at the text.
    if (direction != ambrel::TextDirection::Auto) return direction == ambrel::TextDirection::RightToLeft;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = 0;
        pos += ambrel::util::decodeUtf8(utf8, pos, c);
        if (isRightToLeftLetter(c)) return true;
        // Digits, punctuation, symbols and marks decide nothing, so the scan moves on. With "12 "
        // before a Hebrew letter the result is true; with "a" before it the scan stops at "a" with
        // false.
        const bool neutral = c < 0x41 || (c > 0x5A && c < 0x61) || (c > 0x7A && c < 0xC0) ||
                             (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x3000 && c <= 0x303F) || joinsPrevious(c);
        if (!neutral) return false;
    }
    // Empty text, or text of neutral characters alone, counts as left to right.
    return false;
}

char32_t codePointAt(const std::u16string& u, std::size_t i) {
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
    // partner is returned as it is.
    if (isSurrogateHigh(u[i]) && i + 1 < u.size() && isSurrogateLow(u[i + 1]))
        return 0x10000 + ((static_cast<char32_t>(u[i]) - 0xD800) << 10) + (static_cast<char32_t>(u[i + 1]) - 0xDC00);
    return u[i];
}
} // namespace

FilterFrameText::FilterFrameText() {
    setAutoSize("left");
    setMouseEnabled(false);
    setFrame(1);
}

std::string FilterFrameText::cutAtCharacter(const std::string& utf8, int units) {
    std::u16string u = ambrel::util::toUtf16(utf8);
    if (units <= 0) return {};
    std::size_t k = static_cast<std::size_t>(units);
    // Past this test u[k] exists, which the loop below relies on. It steps back while the first
    // dropped unit belongs to what precedes it: for "ab", U+0301, "c" and 2 units, u[2] is the
    // accent, so k becomes 1 and "a" is left. A joiner just before the cut moves it back too,
    // which keeps joined emoji whole.
    if (k >= u.size()) return utf8;
    while (k > 0 && (isSurrogateLow(u[k]) || joinsPrevious(codePointAt(u, k)) || u[k - 1] == 0x200D)) --k;
    return ambrel::util::toUtf8(std::u16string_view(u).substr(0, k));
}

void FilterFrameText::setFilterString(const std::string& v) {
    // The same string leaves the current frame alone; a new one goes back to frame 1, whatever
    // frame was showing.
    if (v == filterString_) return;
    filterString_ = v;
    frameFilters_ = ComponentFactory::Instance()->creatFrameFilters(v);
    setFrame(1);
}

void FilterFrameText::setTextFormatStyle(const std::string& v) {
    if (v == textFormatStyle_) return;
    textFormatStyle_ = v;
    // A name the store lacks (a typo, an empty item) or a set of another
    // kind leaves its frame without a format; the other frames keep theirs.
    formats_ = ComponentFactory::Instance()->creatTextFormats(v);
    setFrame(1);
}

// The number is kept even when it is below 1 or has no entry, and setText passes it in again.
// Filters and formats are looked up apart: with three filter lists and one format, frame 3 changes
// only the filters. setFrameFilters just stores its lists, so they show from the next call here.
void FilterFrameText::setFrame(int frameIndex) {
    frame_ = frameIndex;
    if (frameIndex < 1) return;
    const auto i = static_cast<std::size_t>(frameIndex - 1);
    if (frameFilters_.size() > i) setFilters(frameFilters_[i]);
    if (formats_.size() > i && formats_[i]) {
        setTextFormat(*formats_[i]);
        setDefaultTextFormat(*formats_[i]);
    }
}

void FilterFrameText::setText(const std::string& utf8) {
    TextField::setText(utf8);
    // The 3 pixels start the cut a little early: at width 100, a text 98 wide is already
    // shortened.
    if (isAutoFitLength_ && textWidth() + 3 > width()) {
        // The cut leaves 22 pixels for the dots at the end of the line: its
        // right side, or its left side when the text runs right to left
        // (its first character is then the rightmost one).
        double x = width() - 22;
        // With the first character's right edge at 100 in a field 100 wide, x becomes 100 - 78 =
        // 22.
        if (runsRightToLeft(text(), textDirection()))
            if (auto first = getCharBoundaries(0)) x = first->right() - (width() - 22);
        // An index of 0 or less makes the cut empty and leaves the dots alone.
        const int k = getCharIndexAtPoint(x, 5);
        TextField::setText(cutAtCharacter(text(), k) + "...");
    }
    // The last test is needed because a given height alone satisfies the middle part, and an empty
    // givenWidth_ must not be read. The growth below also goes through setWidth, so a grown width
    // counts as given from then on.
    if (wordWrap() && ((givenWidth_ && *givenWidth_ > 0) || (givenHeight_ && *givenHeight_ > 0)) && givenWidth_)
        setWidth(*givenWidth_);
    if (autoDisplay_ && type() != "input") {
        // The flags are not cleared again, so this grows the field at most once each way: a text
        // 100 wide in a field 80 wide makes it 108, and a longer text later does not widen it
        // here.
        if (!grewWidth_ && !wordWrap() && !multiline() && textWidth() > width()) {
            setWidth(textWidth() + 8);
            grewWidth_ = true;
        }
        if (!grewHeight_ && textHeight() > height()) {
            setHeight(textHeight() + 8);
            grewHeight_ = true;
        }
    }
    // Comes last so that the frame's filters and format go on the final, possibly shortened text.
    setFrame(frame_);
}

void FilterFrameText::setWidth(double w) {
    givenWidth_ = w;
    TextField::setWidth(w);
}

void FilterFrameText::setHeight(double h) {
    givenHeight_ = h;
    TextField::setHeight(h);
}

void FilterFrameText::setType(const std::string& t) {
    if (t == "input") setMouseEnabled(true);
    TextField::setType(t);
}

void FilterFrameText::setFocus() {
    if (auto& stage = toplevel::StageReferance::stage()) stage->setFocus(self<ambrel::DisplayObject>());
}

void FilterFrameText::removeFromParent(bool disposeIt) {
    // Holds a reference for the whole call: the parent may own the last one, and removeChild would
    // then destroy the object in the middle of its own method.
    auto keep = self<FilterFrameText>();
    if (auto p = parent()) p->removeChild(keep);
    if (disposeIt) dispose();
}

void FilterFrameText::dispose() {
    auto keep = self<FilterFrameText>();
    formats_.clear();
    for (auto& list : frameFilters_) list.clear();
    frameFilters_.clear();
    if (auto p = parent()) p->removeChild(keep);
    // -1 is the starting value of id_: no id was set, so the factory has nothing to remove.
    if (id_ != -1) ComponentFactory::Instance()->removeComponent(id_);
}

ambrel::ClassRef FilterFrameText::declareClass(ambrel::ApplicationDomain& domain) {
    using F = FilterFrameText;
    // "text" and "type" are bound to this class's setters, so a write by name also gets the
    // shortening, the growth and the pointer switch. The filter string is written as
    // "filterString" but read back as "idfilterString".
    return ambrel::ClassBuilder<F>(kClassName)
        .base(ambrel::TextField::kClassName)
        .factory([](const ambrel::Args&) { return std::make_shared<F>(); })
        .property("stylename", &F::stylename, &F::setStylename)
        .property("id", &F::id, &F::setId)
        .property("totalFrame", &F::totalFrame)
        .writeOnlyProperty("filterString", &F::setFilterString)
        .property("idfilterString", &F::idfilterString)
        .writeOnlyProperty("frameFilters", &F::setFrameFiltersValue)
        .property("textFormatStyle", &F::textFormatStyle, &F::setTextFormatStyle)
        .writeOnlyProperty("isAutoFitLength", &F::setIsAutoFitLength)
        .writeOnlyProperty("autoDisplay", &F::setAutoDisplay)
        .property("text", &F::textValue, &F::setText)
        .property("type", &F::typeValue, &F::setType)
        .method("setFrame", &F::setFrame)
        .method("setFocus", &F::setFocus)
        .method("removeFromParent", &F::removeFromParent)
        .method("dispose", &F::dispose)
        .staticConstant("P_frameFilters", P_frameFilters)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::text
