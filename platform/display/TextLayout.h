#pragma once
// The layout of a text field's characters: one Pango layout (shaping,
// bidirectional text, font fallback, word wrapping) whose lines this class
// places itself, so that each paragraph gets its own alignment, margins and
// leading and each line its own height. Coordinates are the field's own,
// gutter included, before scrolling; indexes are UTF-16 units.
#include "platform/display/FormattedText.h"
#include "platform/geom/Geom.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoLayoutLine PangoLayoutLine;

namespace ambrel {

class TextLayout {
public:
    // The space the runtime keeps between a field's box and its text.
    static constexpr double kGutter = 2;

    struct Line {
        std::size_t begin = 0, end = 0; // [begin, end) including a closing "\r"
        double x = 0;                   // left edge of the line's text
        double y = 0;                   // top of the line
        double width = 0;
        double ascent = 0, descent = 0, leading = 0;
        double height() const { return ascent + descent + leading; }
        double inkBottom = 0; // lowest ink of the line, below its baseline
        double originX = 0;   // where the Pango line's own x = 0 lands
        int pangoOffsetX = 0; // the Pango layout's own shift of this line (Pango units)
        PangoLayoutLine* pango = nullptr;
    };

    TextLayout();
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Lays the text out. `emptyFormat` sizes an empty field (and the empty
    // line after a final break); with `wordWrap` lines break to fit
    // `boxWidth`; `password` shows one bullet per character instead;
    // `direction` is the base direction of the paragraphs.
    void build(const FormattedText& text, const CharFormat& emptyFormat, double boxWidth, bool wordWrap, bool password,
               TextDirection direction = TextDirection::Auto);
    // Places the lines horizontally for a box width (alignment).
    void place(double boxWidth);

    const std::vector<Line>& lines() const { return lines_; }
    // Widest line (with its margins) and the height of all lines.
    double textWidth() const { return textWidth_; }
    double textHeight() const { return textHeight_; }

    // Character box; none for a line break or an index outside the text.
    std::optional<Rectangle> charBoundaries(std::size_t i) const;
    // The character under the point, -1 when none.
    int charIndexAtPoint(double x, double y) const;
    // The caret position nearest to the point.
    std::size_t caretIndexAtPoint(double x, double y) const;
    int lineIndexOfChar(std::size_t i) const; // -1 outside the text
    int lineOfCaret(std::size_t caret) const;
    double caretX(std::size_t caret) const;
    // Caret stops (grapheme boundaries) before / after a caret position.
    std::size_t previousCaretStop(std::size_t caret) const;
    std::size_t nextCaretStop(std::size_t caret) const;

    // Draws the lines shifted by (dx, dy); [selBegin, selEnd) is shown
    // selected; a caret is drawn when caret >= 0.
    void draw(cairo_t* cr, double dx, double dy, std::size_t selBegin, std::size_t selEnd, long caret,
              std::uint32_t caretColor) const;

    PangoLayout* pangoLayout() const { return layout_; }

    // How many times build() has run in this process: a layout costs a font
    // lookup and shaping, so tests and benchmarks count them.
    static std::uint64_t buildCount();
    std::size_t length() const { return length_; }

private:
    // The steps of build(), in order.
    void encode(const std::u16string& text, bool password);
    PangoContext* layoutFor(TextDirection direction);
    void applyFormats(const FormattedText& text, const CharFormat& first, PangoContext* context);
    void setBreaking(const CharFormat& first, double boxWidth, bool wordWrap, TextDirection direction);
    void measureLines(const FormattedText& text, const CharFormat& emptyFormat);
    void findCaretStops();

    std::size_t unitOfByte(int byte) const;
    const Line* lineAtY(double y) const;
    bool breakAtByte(int byte) const;
    void drawUnderlines(cairo_t* cr, const Line& L, double originX, double baseline) const;

    // An underlined run: its bytes, colour, and its font's underline
    // position (above the baseline) and thickness, in pixels.
    struct Underline {
        int begin, end;
        std::uint32_t color;
        double position, thickness;
    };

    PangoLayout* layout_ = nullptr;
    std::string utf8_;
    std::vector<int> byteOf_; // per UTF-16 unit, plus the end
    std::vector<bool> stops_; // caret stops per UTF-16 position
    std::vector<Line> lines_;
    std::vector<CharFormat> lineFormats_;
    std::vector<bool> paragraphStart_;
    std::vector<Underline> underlines_;
    TextDirection direction_ = TextDirection::Auto;
    double textWidth_ = 0, textHeight_ = 0;
    std::size_t length_ = 0;
};

} // namespace ambrel
