/*
 * Lays out a field's formatted text with Pango and answers questions about it in pixels: line
 * boxes, character bounds, points to indexes, caret stops and drawing. Callers count in UTF-16
 * units while Pango counts in UTF-8 bytes, so byteOf_ and unitOfByte translate between the two
 * throughout. build runs first and fills the state that the queries and draw read. Pango breaks
 * and shapes the lines, but their vertical stacking, alignment and underlines are worked out here.
 */
#include "platform/display/TextLayout.h"

#include "platform/display/DeviceFonts.h"
#include "platform/render/CairoUtil.h"
#include "platform/util/Utf8.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace ambrel {

namespace {

// Pango measures in 1/1024 pixel. Held as a double, so that dividing an integer extent by it keeps
// the fraction.
constexpr double kScale = PANGO_SCALE;

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isBreak(char16_t u) { return u == u'\r' || u == u'\n' || u == 0x2028 || u == 0x2029; }

// NaN and both infinities give the fallback rather than a limit. The check comes first because
// clamp would let NaN through, and converting it to an integer later is undefined.
double sanePixels(double v, double fallback, double lo, double hi) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

// The caller owns the description and frees it.
PangoFontDescription* describe(const CharFormat& f) {
    return describeDeviceFont(f.font, sanePixels(f.size, 12, 1, 2000), f.bold, f.italic);
}

// Counts build() calls over all layouts, not per object.
std::uint64_t builds = 0;

// start and end are byte offsets into the UTF-8 text. The list takes ownership of the attribute.
void insert(PangoAttrList* list, PangoAttribute* a, guint start, guint end) {
    a->start_index = start;
    a->end_index = end;
    pango_attr_list_insert(list, a);
}

} // namespace

TextLayout::TextLayout() = default;

std::uint64_t TextLayout::buildCount() { return builds; }

// Releasing the layout also ends the use of the Line::pango pointers, which are borrowed from it.
TextLayout::~TextLayout() {
    if (layout_) g_object_unref(layout_);
}

// byteOf_ never decreases, so a binary search works. For "a", a surrogate pair and "b" it holds 0,
// 1, 1, 5, 6: byte 1 gives unit 1, the pair's first half, and byte 5 gives unit 3. A byte past the
// end gives length_.
std::size_t TextLayout::unitOfByte(int byte) const {
    auto it = std::lower_bound(byteOf_.begin(), byteOf_.end(), byte);
    if (it == byteOf_.end()) return length_;
    return static_cast<std::size_t>(it - byteOf_.begin());
}

// The order matters: encode needs length_ and fills the byte offsets used by applyFormats; fonts
// and width must be set before measureLines asks for lines; place needs the measured widths.
// emptyFormat stands in when there is no character to take a format from.
void TextLayout::build(const FormattedText& text, const CharFormat& emptyFormat, double boxWidth, bool wordWrap,
                       bool password, TextDirection direction) {
    ++builds;
    length_ = text.text().size();
    encode(text.text(), password);
    PangoContext* context = layoutFor(direction);
    pango_layout_set_text(layout_, utf8_.data(), static_cast<int>(utf8_.size()));
    const CharFormat& first = length_ ? text.formatAt(0) : emptyFormat;
    applyFormats(text, first, context);
    setBreaking(first, boxWidth, wordWrap, direction);
    measureLines(text, emptyFormat);
    findCaretStops();
    place(boxWidth);
}

// The text Pango sees, with the byte offset of every UTF-16 unit. A
// surrogate pair is one character (and one bullet when masked).
void TextLayout::encode(const std::u16string& u, bool password) {
    utf8_.clear();
    byteOf_.assign(length_ + 1, 0);
    for (std::size_t i = 0; i < length_; ++i) {
        byteOf_[i] = static_cast<int>(utf8_.size());
        char32_t cp = u[i];
        if (isHigh(u[i]) && i + 1 < length_ && isLow(u[i + 1])) {
            // Joins the halves: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. Both units get
            // the same byte offset.
            cp = 0x10000 + ((char32_t(u[i]) - 0xD800) << 10) + (char32_t(u[i + 1]) - 0xDC00);
            byteOf_[i + 1] = byteOf_[i];
            ++i;
        } else if (isHigh(cp) || isLow(cp)) {
            // Half a pair on its own has no valid UTF-8 form, and Pango needs valid UTF-8.
            cp = util::kReplacementChar;
        }
        // Breaks stay as they are, so masked text keeps its lines. After a pair, i stands on the
        // second half, which is no break.
        if (password && !isBreak(u[i])) cp = 0x2022;
        util::appendUtf8(utf8_, cp);
    }
    // The extra entry lets length_ itself, the caret after the last character, be translated like
    // any other index.
    byteOf_[length_] = static_cast<int>(utf8_.size());
}

// The base direction lives in the layout's context: a field that changes
// direction takes a layout in the other context.
PangoContext* TextLayout::layoutFor(TextDirection direction) {
    // With an unchanged direction the layout is reused, so settings from the previous build
    // persist until they are set again.
    if (layout_ && direction != direction_) {
        g_object_unref(layout_);
        layout_ = nullptr;
    }
    direction_ = direction;
    PangoContext* context = direction == TextDirection::RightToLeft   ? rightToLeftPangoContext()
                            : direction == TextDirection::LeftToRight ? leftToRightPangoContext()
                                                                      : textPangoContext();
    if (!layout_) layout_ = pango_layout_new(context);
    return context;
}

namespace {

// Widens 8 bits to 16: 0xFF * 257 = 65535, so full intensity stays full.
PangoAttribute* foreground(std::uint32_t color) {
    return pango_attr_foreground_new(static_cast<guint16>(((color >> 16) & 0xFF) * 257),
                                     static_cast<guint16>(((color >> 8) & 0xFF) * 257),
                                     static_cast<guint16>((color & 0xFF) * 257));
}

// A font's underline position and thickness in pixels. Metrics shape a
// sample text: each font is asked once per layout.
class UnderlineMetrics {
public:
    explicit UnderlineMetrics(PangoContext* context) : context_(context) {}

    // The description must be the one made from f, because the cache key is taken from f alone.
    // References to map entries stay valid when later fonts are added.
    const std::pair<double, double>& of(const CharFormat& f, const PangoFontDescription* d) {
        auto key = std::make_tuple(f.font, f.size, f.bold, f.italic);
        auto known = known_.find(key);
        if (known == known_.end()) {
            PangoFontMetrics* m = pango_context_get_metrics(context_, d, nullptr);
            known = known_
                        .emplace(key, std::make_pair(pango_font_metrics_get_underline_position(m) / kScale,
                                                     pango_font_metrics_get_underline_thickness(m) / kScale))
                        .first;
            pango_font_metrics_unref(m);
        }
        return known->second;
    }

private:
    PangoContext* context_;
    std::map<std::tuple<std::string, double, bool, bool>, std::pair<double, double>> known_;
};

} // namespace

// The base font is the first character's; each run sets its font, colour
// and letter spacing, and an underlined run is noted for draw().
void TextLayout::applyFormats(const FormattedText& text, const CharFormat& first, PangoContext* context) {
    PangoFontDescription* base = describe(first);
    pango_layout_set_font_description(layout_, base);
    pango_font_description_free(base);

    PangoAttrList* attrs = pango_attr_list_new();
    underlines_.clear();
    UnderlineMetrics metrics(context);
    const auto runs = text.runs();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const CharFormat& f = *runs[r].format;
        const bool last = r + 1 == runs.size();
        const guint s = static_cast<guint>(byteOf_[runs[r].begin]);
        // The last run also covers the end, so an empty last line has its height.
        const guint e = last ? PANGO_ATTR_INDEX_TO_TEXT_END : static_cast<guint>(byteOf_[runs[r].end]);
        PangoFontDescription* d = describe(f);
        insert(attrs, pango_attr_font_desc_new(d), s, e);
        insert(attrs, foreground(f.color), s, e);
        if (f.underline) {
            // Drawn by draw(), below the descenders: at the font's own
            // underline position it cuts through the dots under Arabic letters.
            const auto& [position, thickness] = metrics.of(f, d);
            // Underlines are later intersected with line ranges, so the last one gets the real
            // text end instead of Pango's end marker.
            const int end = last ? static_cast<int>(utf8_.size()) : static_cast<int>(e);
            underlines_.push_back({static_cast<int>(s), end, f.color, position, thickness});
        }
        // The font attribute holds its own copy, so the description can go.
        pango_font_description_free(d);
        if (f.letterSpacing != 0 && std::isfinite(f.letterSpacing))
            insert(
                attrs,
                pango_attr_letter_spacing_new(static_cast<int>(sanePixels(f.letterSpacing, 0, -1000, 1000) * kScale)),
                s, e);
    }
    // A word longer than the line breaks between two of its characters, as
    // the runtime breaks it: with nothing added. Pango would put a hyphen
    // at such a break and, where the break falls between two runs (a change
    // of format or of font), lay the line out past the width it was given,
    // the end of the line then cut off by the field's box.
    insert(attrs, pango_attr_insert_hyphens_new(FALSE), 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    pango_layout_set_attributes(layout_, attrs);
    // The layout keeps its own reference to the list.
    pango_attr_list_unref(attrs);
}

// Pango breaks all lines at one width; the first paragraph's margins set it.
void TextLayout::setBreaking(const CharFormat& first, double boxWidth, bool wordWrap, TextDirection direction) {
    pango_layout_set_auto_dir(layout_, direction == TextDirection::Auto);
    pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
    if (wordWrap) {
        // What is left for text: a box of 100 with 2-pixel gutters and margins of 10 and 6 leaves
        // 80 pixels, or 81920 Pango units. The lower limit of 1 pixel matters because Pango takes
        // a negative width as "do not wrap".
        const double avail = boxWidth - 2 * kGutter - first.leftMargin - first.rightMargin;
        pango_layout_set_width(layout_, static_cast<int>(std::max(1.0, sanePixels(avail, 1, 1, 1e6)) * kScale));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_indent(layout_, static_cast<int>(sanePixels(first.indent, 0, -1e5, 1e5) * kScale));
        pango_layout_set_justify(layout_, first.align == "justify");
    } else {
        // Width -1 turns wrapping off. Indent and justify are reset too, as a reused layout may
        // still carry them from a wrapped build.
        pango_layout_set_width(layout_, -1);
        pango_layout_set_indent(layout_, 0);
        pango_layout_set_justify(layout_, FALSE);
    }
}

// Lines, top to bottom, each as high as its tallest font plus its leading.
void TextLayout::measureLines(const FormattedText& text, const CharFormat& emptyFormat) {
    const std::u16string& u = text.text();
    lines_.clear();
    lineFormats_.clear();
    paragraphStart_.clear();
    textWidth_ = 0;
    textHeight_ = 0;
    double y = kGutter;
    PangoLayoutIter* it = pango_layout_get_iter(layout_);
    do {
        PangoLayoutLine* pl = pango_layout_iter_get_line_readonly(it);
        PangoRectangle inLayout, own, ink;
        pango_layout_iter_get_line_extents(it, nullptr, &inLayout);
        pango_layout_line_get_extents(pl, &ink, &own);
        Line L;
        L.pango = pl;
        // The distance between the line's position in the layout and its own coordinates. Drawing
        // subtracts it from Pango's x ranges, which are given relative to the layout.
        L.pangoOffsetX = inLayout.x - own.x;
        L.begin = unitOfByte(pl->start_index);
        std::size_t endNoBreak = unitOfByte(pl->start_index + pl->length);
        // A break belongs to the line it ends: in "ab\rcd" the first line covers 0 to 3 and the
        // second begins at 3.
        L.end = endNoBreak < length_ && isBreak(u[endNoBreak]) ? endNoBreak + 1 : endNoBreak;
        L.width = own.width / kScale;
        // Pango measures from the baseline with y growing downwards, so the top is negative: y
        // -11264 and height 14336 give an ascent of 11 and a descent of 3.
        L.ascent = -own.y / kScale;
        L.descent = (own.height + own.y) / kScale;
        L.inkBottom = (ink.y + ink.height) / kScale;
        // A line takes its paragraph values from its first character. An empty line after a final
        // break has none and uses the text's last character; an empty text uses emptyFormat.
        const CharFormat& lf =
            L.begin < length_ ? text.formatAt(L.begin) : (length_ ? text.formatAt(length_ - 1) : emptyFormat);
        L.leading = sanePixels(lf.leading, 0, -1000, 1000);
        L.y = y;
        y += L.height();
        const bool paraStart = pl->is_paragraph_start;
        textWidth_ = std::max(textWidth_, L.width + lf.leftMargin + lf.rightMargin + (paraStart ? lf.indent : 0));
        textHeight_ += L.ascent + L.descent + L.leading;
        lines_.push_back(L);
        lineFormats_.push_back(lf);
        paragraphStart_.push_back(paraStart);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    // Leading separates lines, so none counts after the last: three lines of 14 with leading 2
    // give 3 * 16 - 2 = 46.
    if (!lines_.empty()) textHeight_ -= lines_.back().leading;
}

// Caret stops: grapheme boundaries, never inside a surrogate pair.
void TextLayout::findCaretStops() {
    stops_.assign(length_ + 1, false);
    int nAttrs = 0;
    const PangoLogAttr* la = pango_layout_get_log_attrs_readonly(layout_, &nAttrs);
    int k = 0;
    for (std::size_t b = 0; b < utf8_.size() && k < nAttrs; ++k) {
        const std::size_t unit = unitOfByte(static_cast<int>(b));
        if (unit < length_) stops_[unit] = la[k].is_cursor_position;
        char32_t cp;
        b += util::decodeUtf8(utf8_, b, cp);
    }
    stops_[length_] = true;
    if (length_) stops_[0] = true;
}

void TextLayout::place(double boxWidth) {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        Line& L = lines_[i];
        const CharFormat& f = lineFormats_[i];
        const double indent = paragraphStart_[i] ? f.indent : 0;
        const double left = kGutter + f.leftMargin + indent;
        const double avail = boxWidth - 2 * kGutter - f.leftMargin - f.rightMargin - indent;
        double x = left;
        if (f.align == "center") x = left + (avail - L.width) / 2;
        else if (f.align == "right") x = left + avail - L.width;
        L.x = x;
        PangoRectangle own;
        pango_layout_line_get_extents(L.pango, nullptr, &own);
        // originX is where Pango must start drawing so that the line's logical left edge falls on
        // x.
        L.originX = x - own.x / kScale;
    }
}

// Offsets outside the text, including its end, are no break. The range check comes before the
// narrowing cast, which would otherwise turn U+1000D into a carriage return.
bool TextLayout::breakAtByte(int byte) const {
    if (byte < 0 || static_cast<std::size_t>(byte) >= utf8_.size()) return false;
    char32_t cp;
    util::decodeUtf8(utf8_, static_cast<std::size_t>(byte), cp);
    return cp < 0x10000 && isBreak(static_cast<char16_t>(cp));
}

const TextLayout::Line* TextLayout::lineAtY(double y) const {
    // The lower edge is excluded, so a y on the border of two lines belongs to the second. Above
    // the first line or below the last the result is null.
    for (const Line& L : lines_)
        if (y >= L.y && y < L.y + L.height()) return &L;
    return nullptr;
}

// Lines are in text order, so the last one beginning at or before i holds it. An index outside the
// text gives -1.
int TextLayout::lineIndexOfChar(std::size_t i) const {
    if (i >= length_) return -1;
    int found = 0;
    for (std::size_t k = 0; k < lines_.size(); ++k)
        if (lines_[k].begin <= i) found = static_cast<int>(k);
    return found;
}

// Unlike lineIndexOfChar this accepts length_, the caret after the last character. In "ab\rcd"
// caret 3 is on the second line.
int TextLayout::lineOfCaret(std::size_t caret) const {
    int found = 0;
    for (std::size_t k = 0; k < lines_.size(); ++k)
        if (lines_[k].begin <= caret) found = static_cast<int>(k);
    return found;
}

std::optional<Rectangle> TextLayout::charBoundaries(std::size_t i) const {
    if (i >= length_ || !layout_) return std::nullopt;
    const int li = lineIndexOfChar(i);
    const Line& L = lines_[li];
    const int byte = byteOf_[i];
    if (breakAtByte(byte)) return std::nullopt;
    int xa = 0, xb = 0;
    pango_layout_line_index_to_x(L.pango, byte, 0, &xa);
    pango_layout_line_index_to_x(L.pango, byte, 1, &xb);
    // In right-to-left text the trailing edge lies left of the leading one, hence the min and max.
    const double x0 = std::min(xa, xb) / kScale, x1 = std::max(xa, xb) / kScale;
    return Rectangle{L.originX + x0, L.y, x1 - x0, L.ascent + L.descent};
}

// Strict hit test: a point beside the line, outside the lines or on a break gives -1. trailing is
// ignored, because the character under the point is wanted and not the nearest gap.
int TextLayout::charIndexAtPoint(double x, double y) const {
    const Line* L = lineAtY(y);
    if (!L) return -1;
    PangoRectangle own;
    pango_layout_line_get_extents(L->pango, nullptr, &own);
    // Pango expects x relative to the line's own origin.
    const double lx = x - L->originX;
    if (lx < own.x / kScale || lx >= (own.x + own.width) / kScale) return -1;
    int index = 0, trailing = 0;
    if (!pango_layout_line_x_to_index(L->pango, static_cast<int>(std::lround(lx * kScale)), &index, &trailing))
        return -1;
    const std::size_t unit = unitOfByte(index);
    if (unit >= length_ || unit >= L->end) return -1;
    if (breakAtByte(index)) return -1;
    return static_cast<int>(unit);
}

// Lenient counterpart of charIndexAtPoint: a point above the text uses the first line, one below
// uses the last, and one beside a line ends up at its nearer end.
std::size_t TextLayout::caretIndexAtPoint(double x, double y) const {
    if (lines_.empty()) return 0;
    const Line* L = &lines_.front();
    if (y >= lines_.back().y) L = &lines_.back();
    if (const Line* hit = lineAtY(y)) L = hit;
    int index = 0, trailing = 0;
    pango_layout_line_x_to_index(L->pango, static_cast<int>(std::lround((x - L->originX) * kScale)), &index, &trailing);
    const char* start = utf8_.c_str() + index;
    // trailing is 0 on the leading half of a grapheme, otherwise the number of characters to its
    // far edge. Stepping by characters puts the caret after the whole grapheme.
    const int byte = static_cast<int>(g_utf8_offset_to_pointer(start, trailing) - utf8_.c_str());
    std::size_t unit = unitOfByte(byte);
    std::size_t lineEnd = L->end;
    if (lineEnd > L->begin && breakAtByte(byteOf_[lineEnd - 1])) --lineEnd; // the caret stays before the break
    return std::clamp(unit, L->begin, lineEnd);
}

// Needs a built layout, since lines_ must hold the caret's line. The result is in layout
// coordinates, before any scrolling.
double TextLayout::caretX(std::size_t caret) const {
    caret = std::min(caret, length_);
    const Line& L = lines_[lineOfCaret(caret)];
    int x = 0;
    pango_layout_line_index_to_x(L.pango, byteOf_[caret], 0, &x);
    return L.originX + x / kScale;
}

// Steps back over units that are no stop: with "a", a surrogate pair and "b", 3 goes to 1. At 0 it
// stays at 0.
std::size_t TextLayout::previousCaretStop(std::size_t caret) const {
    caret = std::min(caret, length_);
    while (caret > 0) {
        --caret;
        if (stops_[caret]) break;
    }
    return caret;
}

// The mirror step: in the same text 1 goes to 3. length_ is always a stop, so the result never
// passes the end.
std::size_t TextLayout::nextCaretStop(std::size_t caret) const {
    while (caret < length_) {
        ++caret;
        if (stops_[caret]) break;
    }
    return std::min(caret, length_);
}

void TextLayout::drawUnderlines(cairo_t* cr, const Line& L, double originX, double baseline) const {
    const int lineBegin = L.pango->start_index, lineEnd = L.pango->start_index + L.pango->length;
    for (const Underline& u : underlines_) {
        // An underlined run may span several lines; this is the part on the current one, in bytes.
        const int s = std::max(u.begin, lineBegin), e = std::min(u.end, lineEnd);
        if (s >= e) continue;
        // At the font's position, or lower when the line's ink reaches
        // further down; a gap of the line's thickness keeps them apart.
        const double thickness = std::max(1.0, u.thickness);
        // Pango's position is positive above the baseline, hence the minus sign. With position -1,
        // ink down to 4 and thickness 1, the line starts max(1, 5) = 5 below the baseline.
        const double top = baseline + std::max(-u.position, L.inkBottom + thickness);
        int* ranges = nullptr;
        int n = 0;
        // Mixed reading directions can split one byte range into several stretches, returned as
        // start and end pairs that must be freed with g_free.
        pango_layout_line_get_x_ranges(L.pango, s, e, &ranges, &n);
        cairo_new_path(cr);
        for (int r = 0; r < n; ++r) {
            const double a = (ranges[2 * r] - L.pangoOffsetX) / kScale,
                         b = (ranges[2 * r + 1] - L.pangoOffsetX) / kScale;
            cairo_rectangle(cr, originX + a, top, b - a, thickness);
        }
        g_free(ranges);
        setSourceRgb(cr, u.color, 1);
        cairo_fill(cr);
    }
}

// dx and dy move layout coordinates to the target, so scrolling needs no new build. Equal selBegin
// and selEnd draw no selection, and a negative caret draws none.
void TextLayout::draw(cairo_t* cr, double dx, double dy, std::size_t selBegin, std::size_t selEnd, long caret,
                      std::uint32_t caretColor) const {
    if (!layout_) return;
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    for (const Line& L : lines_) {
        const double top = dy + L.y, bottom = top + L.ascent + L.descent;
        // Lines wholly outside the clip are skipped along with their underlines and selection.
        if (bottom < cy0 || top > cy1) continue;
        const double baseline = top + L.ascent;
        cairo_move_to(cr, dx + L.originX, baseline);
        pango_cairo_show_layout_line(cr, L.pango);
        if (!underlines_.empty()) drawUnderlines(cr, L, dx + L.originX, baseline);

        const std::size_t s = std::max(selBegin, L.begin), e = std::min(selEnd, L.end);
        if (s >= e) continue;
        int* ranges = nullptr;
        int n = 0;
        pango_layout_line_get_x_ranges(L.pango, byteOf_[s], byteOf_[e], &ranges, &n);
        cairo_save(cr);
        cairo_new_path(cr);
        for (int r = 0; r < n; ++r) {
            const double a = (ranges[2 * r] - L.pangoOffsetX) / kScale,
                         b = (ranges[2 * r + 1] - L.pangoOffsetX) / kScale;
            cairo_rectangle(cr, dx + L.originX + a, top, b - a, L.ascent + L.descent);
        }
        g_free(ranges);
        // Selected text shows light on dark, as the runtime draws it.
        setSourceRgb(cr, 0x000000, 1);
        // Preserving the path lets the same rectangles become the clip, so the white glyphs drawn
        // over the line appear just inside the selection. cairo_restore lifts that clip before the
        // next line.
        cairo_fill_preserve(cr);
        cairo_clip(cr);
        cairo_move_to(cr, dx + L.originX, baseline);
        pango_cairo_layout_line_path(cr, L.pango);
        setSourceRgb(cr, 0xFFFFFF, 1);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    if (caret >= 0 && !lines_.empty()) {
        const Line& L = lines_[lineOfCaret(static_cast<std::size_t>(caret))];
        // Rounding down puts the one-unit bar on a whole coordinate instead of spreading it over
        // two.
        const double x = std::floor(dx + caretX(static_cast<std::size_t>(caret)));
        cairo_new_path(cr);
        cairo_rectangle(cr, x, dy + L.y, 1, L.ascent + L.descent);
        setSourceRgb(cr, caretColor, 1);
        cairo_fill(cr);
    }
}

} // namespace ambrel
