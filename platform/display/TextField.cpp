/*
 * Keeps a text field's content, formats and box, and lays the text out only when something asks
 * for it. A change to the text or to a setting that shapes it ends in contentChanged, which marks
 * the layout and the measure stale and notes which box sides must follow the text. Readers then
 * take one of two paths: settleBox needs only the text's size, which a per-thread cache may
 * supply, while layout() builds the lines for metrics, scrolling and drawing. Const methods do
 * this work too, so a plain read can change the stored box and layout.
 */
#include "platform/display/TextField.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/HtmlText.h"
#include "platform/display/TextLayout.h"
#include "platform/render/CairoUtil.h"
#include "platform/render/RenderState.h"
#include "platform/util/Text.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace ambrel {

namespace {
constexpr double kGutter = TextLayout::kGutter;

// Throws and never returns, so the code after a failed check can index without testing again.
void rangeError() { throw RangeError("Error #2006: The supplied index is out of bounds.", 2006); }
} // namespace

TextField::TextField() {
    // Pressing places the caret. The listener lives in this object's own
    // list, so it cannot outlive the field it points to.
    addEventListener(MouseEvent::MOUSE_DOWN,
                     listener<MouseEvent>([this](MouseEvent& e) { onMouseDown(e.localX, e.localY, e.shiftKey); }));
}

TextField::~TextField() {
    if (blinkHook_) Runtime::instance().removeHook(blinkHook_);
}

// --- layout upkeep ---

const TextLayout& TextField::layout() const {
    ensureLayout();
    return *layout_;
}

// Clears layoutDirty_ and builds with width_ as it stands, even if a width is still to settle.
// That is harmless to the lines, because a width is left pending only without wrapping, and
// settleBox then merely places them again.
void TextField::buildLayout() const {
    if (!layout_) layout_ = std::make_unique<TextLayout>();
    if (!layoutDirty_) return;
    layout_->build(content_, defaultFormat_, width_, wordWrap_, password_, direction_);
    layoutDirty_ = false;
}

// Building comes first, so that measure() inside settleBox reads the fresh layout and a changed
// width needs only place().
void TextField::ensureLayout() const {
    buildLayout();
    settleBox();
}

// Gives the pending sides the text's size plus a gutter on both sides: a text 40 by 12 makes a box
// of 40 + 2 * kGutter by 12 + 2 * kGutter. It must not call layout(), which comes back here
// through ensureLayout; measure() goes no further than buildLayout.
void TextField::settleBox() const {
    if (!widthPending_ && !heightPending_) return;
    const auto [textW, textH] = measure();
    if (widthPending_) {
        widthPending_ = false;
        const double w = textW + 2 * kGutter;
        if (w != width_) {
            width_ = w;
            // A stale layout is left alone, since its next build takes the new width_ anyway.
            if (layout_ && !layoutDirty_) layout_->place(width_);
        }
    }
    if (heightPending_) {
        heightPending_ = false;
        height_ = textH + 2 * kGutter;
    }
}

// The common end of changes to content, format or wrapping. The stale marks must be set before the
// auto-size part, because growAbout(autoWidth()) measures at once and would otherwise get the old
// text's size.
void TextField::contentChanged() {
    boxSetSinceText_ = false;
    layoutDirty_ = true;
    measured_.reset();
    // Both selection ends stay within the text, which drawContent relies on when it looks up the
    // format beside the caret.
    caret_ = std::min(caret_, content_.length());
    anchor_ = std::min(anchor_, content_.length());
    if (autoSize_ != "none") {
        heightPending_ = true;
        if (!wordWrap_) {
            // Growing about the centre or the right edge moves the field, and
            // its position is read without asking the field: move it now.
            if (autoSize_ == "left") widthPending_ = true;
            else growAbout(autoWidth());
        }
    }
    invalidate();
}

double TextField::autoWidth() const {
    if (content_.empty()) {
        // What the layout of an empty text measures, without laying it out.
        const CharFormat& f = defaultFormat_;
        // A negative indent can outweigh the margins: margins of 5 and 5 with an indent of -20
        // give 0, not -10, before the gutters are added.
        return std::max(0.0, f.leftMargin + f.rightMargin + f.indent) + 2 * kGutter;
    }
    return measure().first + 2 * kGutter;
}

// Resizes at once and moves the field so that its anchor stays put. From width 100 to 140,
// "center" shifts by -20 and "right" by -40; shrinking gives shifts of the opposite sign.
void TextField::growAbout(double newWidth) {
    const double grow = newWidth - width_;
    // The anchor side stays put: left edge, centre or right edge, along the
    // field's own x axis.
    double shift = 0;
    if (autoSize_ == "center") shift = -grow / 2;
    else if (autoSize_ == "right") shift = -grow;
    if (shift != 0) {
        // The shift is in local units, so it goes through the matrix's x axis: a field turned by a
        // quarter has a = 0 and moves along the parent's y, and a scaled one moves by the scaled
        // amount.
        const Matrix& m = matrix();
        setX(x() + m.a * shift);
        setY(y() + m.b * shift);
    }
    // The new width is already the text's own, so nothing is left to settle later.
    widthPending_ = false;
    if (newWidth != width_) {
        width_ = newWidth;
        if (layout_ && !layoutDirty_) layout_->place(width_);
    }
}

// Out-of-range indices are pulled in rather than refused: with 10 units of text, -3 becomes 0 and
// 25 becomes 10.
std::size_t TextField::clampIndex(int i) const {
    if (i < 0) return 0;
    return std::min(static_cast<std::size_t>(i), content_.length());
}

// --- content ---

std::string TextField::text() const { return util::toUtf8(content_.text()); }

// Equal content is not enough when the field sizes itself and its box was set by hand since:
// setting the same text again must then go through contentChanged, so that the box fits the text
// once more.
bool TextField::keepsContent(const FormattedText& next) const {
    return next == content_ && (autoSize_ == "none" || !boxSetSinceText_);
}

void TextField::setText(const std::string& utf8) {
    FormattedText next;
    // The whole new text takes the default format, so the same characters count as a change if
    // setTextFormat had given them another look.
    next.assign(util::toUtf16(utf8), defaultFormat_);
    if (keepsContent(next)) return; // the same text changes nothing, and draws nothing again
    content_ = std::move(next);
    contentChanged();
}

std::string TextField::htmlText() const { return formatHtmlText(content_, defaultFormat_); }

void TextField::setHtmlText(const std::string& html) {
    FormattedText next = parseHtmlText(html, defaultFormat_);
    if (keepsContent(next)) return;
    content_ = std::move(next);
    contentChanged();
}

int TextField::length() const { return static_cast<int>(content_.length()); }

void TextField::appendText(const std::string& utf8) {
    // The caret and anchor need no adjusting, because the new text goes in behind both.
    content_.replace(content_.length(), content_.length(), util::toUtf16(utf8), defaultFormat_);
    contentChanged();
}

// The two indices may come in either order, and both may equal the length; anything outside that
// throws before the content is touched.
void TextField::replaceText(int beginIndex, int endIndex, const std::string& utf8) {
    const int len = length();
    if (beginIndex < 0 || endIndex < 0 || beginIndex > len || endIndex > len) rangeError();
    std::size_t b = static_cast<std::size_t>(std::min(beginIndex, endIndex));
    std::size_t e = static_cast<std::size_t>(std::max(beginIndex, endIndex));
    const std::size_t before = content_.length();
    content_.replace(b, e, util::toUtf16(utf8), defaultFormat_);
    // The inserted length is counted in UTF-16 units from the change in length, not from the UTF-8
    // argument. Replacing 2 to 5 in a text of 10 with 4 units leaves 11, and 11 + 3 - 10 = 4.
    // Adding before subtracting keeps the unsigned arithmetic from wrapping.
    const std::size_t inserted = content_.length() + (e - b) - before;
    // Positions after the range move with it; positions inside it go to the
    // end of the new text.
    auto adjust = [&](std::size_t p) {
        // Continuing that example, position 7 becomes 7 + 4 - 3 = 8, position 3 becomes 2 + 4 = 6
        // and position 1 stays. This test comes first so that in a pure insertion, where b equals
        // e, a caret at that spot ends up behind the new text.
        if (p >= e) return p + inserted - (e - b);
        if (p > b) return b + inserted;
        return p;
    };
    // Must run before contentChanged, which cuts positions to the new length: with a shortened
    // text, a position not yet moved would be cut first and then shifted wrongly.
    caret_ = adjust(caret_);
    anchor_ = adjust(anchor_);
    contentChanged();
}

// With no selection both ends are equal and the text is simply inserted at the caret. Afterwards
// the selection is empty and the caret stands behind the new text.
void TextField::replaceSelectedText(const std::string& utf8) {
    const std::size_t b = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    const std::size_t before = content_.length();
    content_.replace(b, e, util::toUtf16(utf8), defaultFormat_);
    caret_ = anchor_ = b + (content_.length() + (e - b) - before);
    contentChanged();
}

// --- formats ---

void TextField::setDefaultTextFormat(const TextFormat& f) {
    // An empty field's size comes from the default format, so setting even the same format must
    // size the box again if it was set by hand since the last change.
    const bool sizesAnew = content_.empty() && autoSize_ != "none" && boxSetSinceText_;
    if (!sizesAnew && f.keeps(defaultFormat_)) return; // the format it has (a framed label's, set again)
    CharFormat next = f.applyTo(defaultFormat_);
    if (next == defaultFormat_ && !sizesAnew) return;
    defaultFormat_ = std::move(next);
    // Existing text keeps its formats, so its layout stays valid; only an empty field is measured
    // by the default format.
    if (content_.empty()) contentChanged();
}

void TextField::setTextFormat(const TextFormat& f, int beginIndex, int endIndex) {
    const int len = length();
    int b = beginIndex, e = endIndex;
    // Both indices at -1 mean the whole text, and a missing end means one unit: (3, -1) covers 3
    // to 4. A begin of -1 with a real end falls through to the range check and throws.
    if (b == -1 && e == -1) {
        b = 0;
        e = len;
    } else if (e == -1) {
        e = b + 1;
    }
    if (b < 0 || e < 0 || b > len || e > len) rangeError();
    // An empty or reversed range does nothing, unlike in replaceText, where the ends are swapped.
    if (b >= e) return;
    // The whole text already in the format (a framed label set to its
    // frame's format again) changes nothing: checked run by run, without a
    // copy of the text. Paragraph fields reach only paragraphs inside it.
    if (b == 0 && e == len && (autoSize_ == "none" || !boxSetSinceText_)) {
        bool same = true;
        // Each step jumps to the end of the current run, so a long text in one format costs a
        // single comparison.
        for (std::size_t i = 0, n = content_.length(); same && i < n; i = content_.runEnd(i, n))
            same = f.keeps(content_.formatAt(i));
        if (same) return;
    }
    // The format is tried on a copy, so that a partial range that already has it can be recognised
    // and causes no new layout or drawing.
    FormattedText next = content_;
    next.setFormat(static_cast<std::size_t>(b), static_cast<std::size_t>(e), f);
    if (keepsContent(next)) return;
    content_ = std::move(next);
    contentChanged();
}

TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
    const int len = length();
    int b = beginIndex, e = endIndex;
    if (b == -1 && e == -1) {
        b = 0;
        e = len;
    } else if (e == -1) {
        e = b + 1;
    }
    if (b < 0 || e < 0 || b > len || e > len) rangeError();
    // Comes after the range check, so on an empty text (-1, -1) and (0, 0) give the default
    // format, while (0, -1) asks for 0 to 1 and throws.
    if (len == 0) return TextFormat(defaultFormat_);
    return content_.commonFormat(static_cast<std::size_t>(b), static_cast<std::size_t>(e), defaultFormat_);
}

std::uint32_t TextField::textColor() const {
    // The first character's colour stands for the whole text, even if later runs differ.
    return content_.empty() ? defaultFormat_.color : content_.formatAt(0).color;
}

void TextField::setTextColor(std::uint32_t rgb) {
    // Only the colour is set, so the other fields of each run survive. Bits above the lower 24 are
    // dropped: 0xFF336699 becomes 0x336699.
    TextFormat f;
    f.color = rgb & 0xFFFFFF;
    FormattedText next = content_;
    next.setFormat(0, content_.length(), f);
    // Compared before the default colour is overwritten on the next line; afterwards that half of
    // the test would be true every time.
    const bool same = defaultFormat_.color == (rgb & 0xFFFFFF) && keepsContent(next);
    defaultFormat_.color = rgb & 0xFFFFFF;
    if (same) return;
    content_ = std::move(next);
    contentChanged();
}

// --- behaviour ---

void TextField::setType(const std::string& t) {
    // Checked before the assignment, so a refused value leaves the field as it was.
    if (t != "dynamic" && t != "input")
        throw ArgumentError("Error #2008: Parameter type must be one of the accepted values.", 2008);
    type_ = t;
    invalidate();
}

void TextField::setDisplayAsPassword(bool v) {
    if (password_ == v) return;
    password_ = v;
    contentChanged();
}

void TextField::setTextDirection(TextDirection d) {
    if (direction_ == d) return;
    direction_ = d;
    contentChanged();
}

void TextField::setSelectable(bool v) {
    selectable_ = v;
    invalidate();
}

void TextField::setWordWrap(bool v) {
    if (wordWrap_ == v) return;
    // Wrapping follows the box width: settle a width still to settle first.
    if (v && widthPending_) ensureLayout();
    // Assigned before contentChanged, which reads it to decide whether the width may follow the
    // text or only the height.
    wordWrap_ = v;
    contentChanged();
}

void TextField::setAutoSize(const std::string& a) {
    if (a != "none" && a != "left" && a != "center" && a != "right")
        throw ArgumentError("Error #2008: Parameter autoSize must be one of the accepted values.", 2008);
    // A width still to settle belongs to the old anchor: settle it first, so
    // the new anchor grows from the box as it was.
    if (widthPending_ && a != "none" && a != "left") ensureLayout();
    // There is no early return for an unchanged value: setting the same mode again makes the box
    // fit the text after a width or height set by hand.
    autoSize_ = a;
    contentChanged();
}

void TextField::setBorder(bool v) {
    border_ = v;
    invalidate();
}

void TextField::setBorderColor(std::uint32_t rgb) {
    borderColor_ = rgb & 0xFFFFFF;
    invalidate();
}

void TextField::setBackground(bool v) {
    background_ = v;
    invalidate();
}

void TextField::setBackgroundColor(std::uint32_t rgb) {
    backgroundColor_ = rgb & 0xFFFFFF;
    invalidate();
}

// --- box ---

void TextField::setWidth(double w) {
    // NaN and infinities are ignored, and negative widths become 0.
    if (!std::isfinite(w)) return;
    width_ = std::max(0.0, w);
    widthPending_ = false; // the width set wins over a width still to settle
    boxSetSinceText_ = true;
    // Only wrapped text depends on the width for its lines and its measure. Without wrapping the
    // lines keep their breaks and just need placing in the new box.
    if (wordWrap_) {
        layoutDirty_ = true;
        measured_.reset();
        if (autoSize_ != "none") heightPending_ = true; // the height follows the new wrapping
    } else if (layout_ && !layoutDirty_) {
        layout_->place(width_);
    }
    invalidate();
}

void TextField::setHeight(double h) {
    if (!std::isfinite(h)) return;
    height_ = std::max(0.0, h);
    // A height set by hand wins over one still to settle, until the next content change asks for
    // it again.
    heightPending_ = false;
    boxSetSinceText_ = true;
    invalidate();
}

double TextField::boxWidth() const {
    settleBox();
    return width_;
}

double TextField::boxHeight() const {
    settleBox();
    return height_;
}

// --- metrics ---

namespace {
// What a layout measured, by everything the measure depends on: the text
// with its formats, the format of an empty text, the box width when lines
// wrap, masking and direction. A label set again to a text of its kind (a
// button's caption, an empty field checked for fit) takes no layout of its
// own to be measured; it is laid out when it is drawn. The text contexts
// never change, so a measure stays true. Long texts are not kept: laying
// them out costs more than finding them, and their copies would be large.
struct TextMeasure {
    // Compared first to pass over most entries cheaply. It leaves out masking and direction, so a
    // match still needs the full comparison.
    std::size_t hash;
    FormattedText content;
    CharFormat emptyFormat;
    double boxWidth;
    bool wordWrap, password;
    TextDirection direction;
    std::pair<double, double> size;
};
constexpr std::size_t kTextMeasures = 64;
// Counted in UTF-16 units; a text of exactly 512 is still kept.
constexpr std::size_t kLongestMeasuredText = 512;
struct TextMeasures {
    std::vector<TextMeasure> entries;
    std::size_t next = 0; // the slot replaced next once all are used
};
// One cache for each thread, shared by the fields used on it, so no lock is needed.
TextMeasures& textMeasures() {
    thread_local TextMeasures measures;
    return measures;
}
// Takes the formatting from the first character only. Texts that differ in later runs may share a
// hash, which costs a comparison but never a wrong size.
std::size_t measureHash(const FormattedText& content, const CharFormat& emptyFormat, double boxWidth, bool wordWrap) {
    std::size_t h = std::hash<std::u16string_view>()(content.text());
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    const CharFormat& f = content.empty() ? emptyFormat : content.formatAt(0);
    mix(std::hash<std::string>()(f.font));
    mix(std::hash<double>()(f.size));
    mix(std::hash<double>()(boxWidth));
    // Packs the flags into separate bits, so that bold with wrapping gives 1 + 4 = 5 and cannot be
    // confused with another combination.
    mix(static_cast<std::size_t>(f.bold) | static_cast<std::size_t>(f.italic) << 1 |
        static_cast<std::size_t>(wordWrap) << 2);
    return h;
}
} // namespace

// Takes the cheapest source that holds: a current layout, then this field's last measure, then the
// shared cache or a new layout. It leaves the box unsettled, which is what lets settleBox call it.
std::pair<double, double> TextField::measure() const {
    if (layout_ && !layoutDirty_) return {layout_->textWidth(), layout_->textHeight()};
    if (measured_) return *measured_;
    measured_ = measureAnew();
    return *measured_;
}

std::pair<double, double> TextField::measureAnew() const {
    // The layout built here stays with the field and is used again for drawing.
    if (content_.length() > kLongestMeasuredText) {
        buildLayout();
        return {layout_->textWidth(), layout_->textHeight()};
    }
    // Without wrapping, the box width only places the lines: it changes no measure.
    const double boxWidth = wordWrap_ ? width_ : 0;
    const std::size_t hash = measureHash(content_, defaultFormat_, boxWidth, wordWrap_);
    auto& measures = textMeasures();
    for (const auto& e : measures.entries)
        if (e.hash == hash && e.boxWidth == boxWidth && e.wordWrap == wordWrap_ && e.password == password_ &&
            e.direction == direction_ && e.emptyFormat == defaultFormat_ && e.content == content_)
            return e.size;
    // A miss lays this field out for real, so later calls find the layout current. A hit leaves it
    // stale, and it is built when lines are needed.
    buildLayout();
    const std::pair<double, double> size{layout_->textWidth(), layout_->textHeight()};
    TextMeasure made{hash, content_, defaultFormat_, boxWidth, wordWrap_, password_, direction_, size};
    if (measures.entries.size() < kTextMeasures) {
        measures.entries.push_back(std::move(made));
    } else {
        // Once 64 entries exist, slots are overwritten in turn from 0 to 63 and round again, so
        // the oldest goes first, however often it was used.
        measures.entries[measures.next] = std::move(made);
        measures.next = (measures.next + 1) % kTextMeasures;
    }
    return size;
}

std::pair<double, double> TextField::textSize() const {
    settleBox();
    return measure();
}

double TextField::textWidth() const { return textSize().first; }
double TextField::textHeight() const { return textSize().second; }
// Needs the lines themselves, so it builds the layout even when the size is already cached.
int TextField::numLines() const { return static_cast<int>(layout().lines().size()); }

TextLineMetrics TextField::getLineMetrics(int lineIndex) const {
    const auto& lines = layout().lines();
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size())) rangeError();
    const auto& L = lines[static_cast<std::size_t>(lineIndex)];
    return {L.x, L.width, L.height(), L.ascent, L.descent, L.leading};
}

std::string TextField::getLineText(int lineIndex) const {
    const auto& lines = layout().lines();
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size())) rangeError();
    const auto& L = lines[static_cast<std::size_t>(lineIndex)];
    // Line offsets count UTF-16 units, so the line is cut out first and converted afterwards;
    // offsets into the UTF-8 form would differ for text beyond ASCII.
    return util::toUtf8(std::u16string_view(content_.text()).substr(L.begin, L.end - L.begin));
}

int TextField::getLineOffset(int lineIndex) const {
    const auto& lines = layout().lines();
    if (lineIndex < 0 || lineIndex >= static_cast<int>(lines.size())) rangeError();
    return static_cast<int>(lines[static_cast<std::size_t>(lineIndex)].begin);
}

namespace {
double scrollTopOf(const TextLayout& l, int scrollV) {
    const auto& lines = l.lines();
    if (lines.empty() || scrollV <= 1) return 0;
    return lines[static_cast<std::size_t>(scrollV - 1)].y - kGutter;
}
} // namespace

std::optional<Rectangle> TextField::getCharBoundaries(int charIndex) const {
    if (charIndex < 0) return std::nullopt;
    auto r = layout().charBoundaries(static_cast<std::size_t>(charIndex));
    if (!r) return r;
    // The layout knows nothing of scrolling, so its offsets are taken off here;
    // getCharIndexAtPoint adds the same offsets to go the other way.
    r->x -= scrollH_;
    r->y -= scrollTopOf(*layout_, scrollV());
    return r;
}

int TextField::getCharIndexAtPoint(double x, double y) const {
    return layout().charIndexAtPoint(x + scrollH_, y + scrollTopOf(*layout_, scrollV()));
}

int TextField::getLineIndexOfChar(int charIndex) const {
    if (charIndex < 0) return -1;
    return layout().lineIndexOfChar(static_cast<std::size_t>(charIndex));
}

// --- caret and selection ---

void TextField::setSelection(int beginIndex, int endIndex) {
    // The caret goes to the second index, even if it is the smaller: (5, 2) puts the anchor at 5
    // and the caret at 2. Users of the selection take the minimum and maximum themselves.
    anchor_ = clampIndex(beginIndex);
    caret_ = clampIndex(endIndex);
    caretEpochMs_ = Runtime::instance().nowMs();
    invalidate();
}

// --- scrolling ---

int TextField::maxScrollV() const {
    const auto& lines = layout().lines();
    const int n = static_cast<int>(lines.size());
    // Read after layout(), which settles a pending height; the old box could give the wrong room.
    const double room = height_ - 2 * kGutter;
    double used = 0;
    int first = n;
    for (int k = n - 1; k >= 0; --k) {
        const auto& L = lines[static_cast<std::size_t>(k)];
        // Walks up from the last line, whose own leading does not count. With room 30 and five
        // lines of 10 plus leading 2, the sums are 10, 22 and 34, so the walk stops at the third
        // line and the answer is 4.
        const double h = L.ascent + L.descent + (k < n - 1 ? L.leading : 0);
        // The last line is accepted even when it is taller than the room, so the result never
        // exceeds the number of lines.
        if (used + h > room && k != n - 1) break;
        used += h;
        first = k + 1;
    }
    // An empty list of lines would give 0; the floor of 1 also keeps the clamps in scrollV and
    // setScrollV valid.
    return std::max(1, first);
}

// Clamped at each read, because the text may have become shorter since scrollV_ was stored.
int TextField::scrollV() const { return std::clamp(scrollV_, 1, maxScrollV()); }

void TextField::setScrollV(int line) {
    scrollV_ = std::clamp(line, 1, maxScrollV());
    invalidate();
}

int TextField::bottomScrollV() const {
    const auto& lines = layout().lines();
    const int n = static_cast<int>(lines.size());
    const int first = scrollV();
    const double room = height_ - 2 * kGutter;
    double used = 0;
    int last = first;
    for (int k = first - 1; k < n; ++k) {
        const auto& L = lines[static_cast<std::size_t>(k)];
        // A line fits if its ascent and descent do; its leading matters only to the line below it.
        // The first visible line counts even when it is cut off.
        if (used + L.ascent + L.descent > room && k > first - 1) break;
        last = k + 1;
        used += L.height();
    }
    return last;
}

double TextField::maxScrollH() const {
    if (wordWrap_) return 0;
    const double text = layout().textWidth();
    // A text 150 wide in a box of 100 can scroll by 50 + 2 * kGutter; one that fits gives 0 rather
    // than a negative range.
    return std::max(0.0, text - (width_ - 2 * kGutter));
}

void TextField::setScrollH(double px) {
    if (!std::isfinite(px)) return;
    scrollH_ = std::clamp(px, 0.0, maxScrollH());
    invalidate();
}

// --- display hooks ---

Rectangle TextField::contentBounds() const {
    // The stage's damage walk reads these bounds, so a pending size must be settled here for the
    // damaged rectangle to match what is drawn.
    settleBox();
    return {0, 0, width_, height_};
}

bool TextField::hitTestContent(double localX, double localY, bool) const {
    settleBox();
    // The whole box is hit, edges included, whether or not there is text or a background at that
    // point.
    return localX >= 0 && localY >= 0 && localX <= width_ && localY <= height_;
}

void TextField::drawContent(cairo_t* cr, const RenderState& rs) const {
    // Nothing would show at zero alpha, so the layout is spared; a mask shape is drawn all the
    // same.
    if (rs.colorTransform.alphaMultiplier <= 0 && rs.colorTransform.alphaOffset <= 0 && !rs.maskShape) return;
    ensureLayout();
    cairo_save(cr);
    if (background_) {
        cairo_rectangle(cr, 0, 0, width_, height_);
        setSourceRgb(cr, backgroundColor_, 1);
        cairo_fill(cr);
    }
    // Text scrolled or grown past the box is cut here. The restore below lifts the clip again
    // before the border is drawn.
    cairo_rectangle(cr, 0, 0, width_, height_);
    cairo_clip(cr);
    const std::size_t b = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    const bool showSelection = selectable_ && b < e && hasFocus();
    blinkShown_ = caretShown();
    std::uint32_t caretColor = defaultFormat_.color;
    // The caret takes the colour of the character before it, or of the first one when it stands at
    // the start.
    if (!content_.empty()) caretColor = content_.formatAt(caret_ > 0 ? caret_ - 1 : 0).color;
    // Equal ends of 0 and 0 mean no selection, and a caret of -1 means none is drawn.
    layout_->draw(cr, -scrollH_, -scrollTopOf(*layout_, scrollV()), showSelection ? b : 0, showSelection ? e : 0,
                  blinkShown_ ? static_cast<long>(caret_) : -1, caretColor);
    cairo_restore(cr);
    if (border_ && width_ >= 1 && height_ >= 1) {
        cairo_save(cr);
        // Cairo centres a stroke on its path, so the half-unit inset keeps the line inside the
        // box: at width 100 the path runs from 0.5 to 99.5 and the line covers 0 to 100.
        cairo_rectangle(cr, 0.5, 0.5, width_ - 1, height_ - 1);
        cairo_set_line_width(cr, 1);
        setSourceRgb(cr, borderColor_, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

namespace {

// A missing argument and an explicit undefined both give the fallback, so scripts can leave out
// trailing indices.
int intArg(const Args& args, std::size_t i, int fallback) {
    return i < args.size() && !args[i].isUndefined() ? args[i].toInt32() : fallback;
}

} // namespace

ClassRef TextField::declareClass(ApplicationDomain& domain) {
    using TF = TextField;
    // Properties given only a getter are read-only to scripts. The casts on width and height pick
    // the const getter among the overloads, and the two raw methods exist to fill in optional
    // indices.
    return ClassBuilder<TF>(kClassName)
        .base(InteractiveObject::kClassName)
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
                   [](TF& t, const Args& a) { return toValue(t.getTextFormat(intArg(a, 0, -1), intArg(a, 1, -1))); })
        .method("replaceSelectedText", &TF::replaceSelectedText)
        .method("replaceText", &TF::replaceText)
        .method("setSelection", &TF::setSelection)
        .methodRaw(
            "setTextFormat",
            [](TF& t, const Args& a) {
        // With the fallbacks of -1, a format alone reaches the whole text, and a format with index
        // 3 reaches only the unit at 3.
        t.setTextFormat(fromValue<TextFormat>(argAt(a, 0)), intArg(a, 1, -1), intArg(a, 2, -1));
        return Value();
            })
        .registerIn(domain);
}

} // namespace ambrel
