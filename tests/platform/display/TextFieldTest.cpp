/*
 * Checks a text field through its public calls alone, without drawing: text goes in as plain text,
 * markup or edits, and comes back as text, formats, lines and positions. Character ranges are half
 * open and indexes count UTF-16 units, with a line break stored as one carriage return. Many tests
 * change a setting after the text is in place and read again, so the layout must follow the latest
 * text, format and box. Expected positions are worked out from the 2-pixel gutter inside the box
 * and from measured widths, so they don't depend on exact font metrics.
 */
#include "platform/display/TextField.h"

#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/display/TextLayout.h"
#include "platform/util/Text.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace ambrel;

namespace {

// GoogleTest builds a new fixture object for each test, so text, formats and scrolling set by one
// test never reach the next.
class TextFieldTest : public testsupport::PlatformTest {
protected:
    void SetUp() override {
        field = std::make_shared<TextField>();
        TextFormat f;
        f.font = "_sans";
        f.size = 20;
        // The default format goes in before any text, because text set later takes it; tests that
        // compare fonts count on "_sans" from here.
        field->setDefaultTextFormat(f);
    }
    std::shared_ptr<TextField> field;
};

} // namespace

TEST_F(TextFieldTest, LineBreaksOfAnyKindReadBackAsCarriageReturns) {
    // The pair \r\n must become one break, not two: eight characters go in and seven come out,
    // which gives four lines.
    field->setText("a\nb\r\nc\rd");
    EXPECT_EQ(field->text(), "a\rb\rc\rd");
    EXPECT_EQ(field->length(), 7);
    EXPECT_EQ(field->numLines(), 4);
    EXPECT_EQ(field->getLineText(0), "a\r");
    EXPECT_EQ(field->getLineText(3), "d");
    EXPECT_EQ(field->getLineIndexOfChar(1), 0); // the break belongs to its line
    EXPECT_EQ(field->getLineIndexOfChar(2), 1);
    EXPECT_EQ(field->getLineOffset(2), 4);

    // Appended text and markup must turn their breaks into carriage returns too. In markup, both a
    // br tag and a raw newline count as a break.
    field->appendText("\ne");
    EXPECT_EQ(field->text(), "a\rb\rc\rd\re");
    field->setHtmlText("x<br>y\nz");
    EXPECT_EQ(field->text(), "x\ry\rz");
}

TEST_F(TextFieldTest, AFinalBreakOpensAnEmptyLastLine) {
    field->setText("one\r");
    EXPECT_EQ(field->numLines(), 2);
    EXPECT_EQ(field->getLineText(1), "");
    EXPECT_GT(field->getLineMetrics(1).height, 0);
    field->setText("");
    EXPECT_EQ(field->numLines(), 1);
    EXPECT_GT(field->textHeight(), 0) << "an empty field is one line of the default format high";
}

TEST_F(TextFieldTest, HtmlTextSetsPerCharacterFormatsAndReadsBackTheSameText) {
    // The plain text is "bold red", a break made by the paragraph tag, then "r". So bold covers 0
    // to 4, red covers 5 to 8, the break is index 8 and the right-aligned letter is index 9.
    field->setHtmlText("<b>bold</b> <font color='#FF0000' size='30'>red</font><p align='right'>r</p>");
    EXPECT_EQ(field->text(), "bold red\rr");
    EXPECT_EQ(field->getTextFormat(0, 4).bold, std::optional<bool>(true));
    EXPECT_EQ(field->getTextFormat(5, 8).color, std::optional<std::uint32_t>(0xFF0000));
    EXPECT_EQ(field->getTextFormat(5, 8).size, std::optional<double>(30));
    EXPECT_EQ(field->getTextFormat(9).align, std::optional<std::string>("right"));
    // Unset fields keep the default format.
    EXPECT_EQ(field->getTextFormat(0, 4).font, std::optional<std::string>("_sans"));
    // Mixed ranges read back as absent.
    TextFormat all = field->getTextFormat();
    EXPECT_FALSE(all.bold.has_value());
    EXPECT_FALSE(all.color.has_value());
    EXPECT_EQ(all.font, std::optional<std::string>("_sans"));

    // The second field gets no default format, so the colour and alignment read from it must have
    // been carried by the markup itself.
    auto again = std::make_shared<TextField>();
    again->setHtmlText(field->htmlText());
    EXPECT_EQ(again->text(), field->text());
    EXPECT_EQ(again->getTextFormat(5, 8).color, std::optional<std::uint32_t>(0xFF0000));
    EXPECT_EQ(again->getTextFormat(9).align, std::optional<std::string>("right"));
}

TEST_F(TextFieldTest, HtmlTextFollowsTextChanges) {
    field->setText("12");
    // Reading the markup before the change matters: markup kept from this first read would show up
    // as a stale answer after the second setText.
    const std::string before = field->htmlText();
    field->setText("13");
    EXPECT_NE(field->htmlText(), before);
    // Searching for the text between two tag ends passes whatever tags and attributes surround it.
    EXPECT_NE(field->htmlText().find(">13<"), std::string::npos) << field->htmlText();
}

TEST_F(TextFieldTest, SetTextFormatCoversItsRangeAndParagraphFieldsCoverWholeParagraphs) {
    field->setText("hello world\rsecond");
    TextFormat bold;
    bold.bold = true;
    field->setTextFormat(bold, 0, 5);
    EXPECT_EQ(field->getTextFormat(0, 5).bold, std::optional<bool>(true));
    // Characters that were never made bold read as false, not as absent. Absent is kept for ranges
    // whose characters differ, as with 0 to 11 below, which is part bold and part plain.
    EXPECT_EQ(field->getTextFormat(6, 11).bold, std::optional<bool>(false));
    EXPECT_EQ(field->getTextFormat(2).bold, std::optional<bool>(true)) << "one index: that character";
    EXPECT_FALSE(field->getTextFormat(0, 11).bold.has_value());

    TextFormat centred;
    centred.align = "center";
    // Only character 3 is named, yet alignment belongs to the paragraph. It must reach the whole
    // first paragraph with its break, indexes 0 to 11, and stop before "second" at 12.
    field->setTextFormat(centred, 3, 4);
    EXPECT_EQ(field->getTextFormat(0, 12).align, std::optional<std::string>("center"));
    EXPECT_EQ(field->getTextFormat(12, 18).align, std::optional<std::string>("left"));

    // Setting the text again gives it the default format.
    field->setText("hello world");
    EXPECT_EQ(field->getTextFormat().bold, std::optional<bool>(false));
    EXPECT_EQ(field->getTextFormat().align, std::optional<std::string>("left"));
}

TEST_F(TextFieldTest, IndexesOutsideTheTextRaiseRangeError) {
    field->setText("abc");
    TextFormat f;
    // The text has three characters, so an end of 4 is one too far. Calls that change or read a
    // range or line throw, while the position lookups further down answer with an empty optional
    // or -1.
    EXPECT_THROW(field->setTextFormat(f, 0, 4), RangeError);
    EXPECT_THROW(field->getTextFormat(4), RangeError);
    EXPECT_THROW(field->replaceText(2, 9, "x"), RangeError);
    EXPECT_THROW(field->getLineMetrics(1), RangeError);
    EXPECT_THROW(field->getLineText(-1), RangeError);
    EXPECT_FALSE(field->getCharBoundaries(3).has_value());
    EXPECT_FALSE(field->getCharBoundaries(-1).has_value());
    EXPECT_EQ(field->getLineIndexOfChar(3), -1);
    // The refused replaceText must leave the text as it was, with no part of the change applied.
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(TextFieldTest, UnknownTypeOrAutoSizeRaisesArgumentError) {
    EXPECT_THROW(field->setType("static"), ArgumentError);
    EXPECT_THROW(field->setAutoSize("middle"), ArgumentError);
    // A refused value must not be stored, so both settings still read as their defaults.
    EXPECT_EQ(field->type(), "dynamic");
    EXPECT_EQ(field->autoSize(), "none");
}

TEST_F(TextFieldTest, ReplaceTextKeepsTheFormatsAroundIt) {
    field->setText("abcdef");
    TextFormat bold;
    bold.bold = true;
    // Bold covers "ef". Replacing the two characters "bc" with three moves everything behind them
    // by one, so bold must move from 4 to 6 to 5 to 7, and the inserted letters stay plain.
    field->setTextFormat(bold, 4, 6);
    field->replaceText(1, 3, "XYZ");
    EXPECT_EQ(field->text(), "aXYZdef");
    EXPECT_EQ(field->getTextFormat(5, 7).bold, std::optional<bool>(true));
    EXPECT_EQ(field->getTextFormat(1, 4).bold, std::optional<bool>(false));

    // The selection covers "XYZ". One character replaces it, so the caret lands behind that
    // character, at 1 + 1 = 2.
    field->setSelection(1, 4);
    field->replaceSelectedText("-");
    EXPECT_EQ(field->text(), "a-def");
    EXPECT_EQ(field->caretIndex(), 2);
}

TEST_F(TextFieldTest, AutoSizeResizesToTheTextAndKeepsTheAnchoredSide) {
    for (const char* mode : {"left", "center", "right"}) {
        SCOPED_TRACE(mode);
        auto f = std::make_shared<TextField>();
        TextFormat fmt;
        fmt.font = "_sans";
        fmt.size = 20;
        f->setDefaultTextFormat(fmt);
        // The box spans 100 to 300 across, so its left side, centre and right side are 100, 200
        // and 300. Those are the anchors the expected positions below use.
        f->setX(100);
        f->setY(50);
        f->setWidth(200);
        f->setHeight(100);
        f->setText("Hello");
        f->setAutoSize(mode);
        // The box is the text plus a gutter of 2 on either side, hence the 4.
        const double w = f->textWidth() + 4;
        EXPECT_NEAR(f->boxWidth(), w, 1e-9);
        EXPECT_NEAR(f->boxHeight(), f->textHeight() + 4, 1e-9);
        EXPECT_NEAR(f->width(), w, 1e-6);
        const std::string m = mode;
        // With a width of 60, for example, the left edge would be 100, 170 or 240 for the three
        // modes.
        const double left = m == "left" ? 100 : m == "center" ? 200 - w / 2 : 300 - w;
        EXPECT_NEAR(f->x(), left, 1e-6);
        EXPECT_EQ(f->y(), 50);

        // Longer text grows away from the anchor.
        const double right = f->x() + f->boxWidth(), centre = f->x() + f->boxWidth() / 2;
        // The anchors are read before the text grows. Read afterwards, they would be compared with
        // themselves.
        const double oldLeft = f->x();
        f->setText("Hello, wide world");
        EXPECT_GT(f->boxWidth(), w);
        const double anchor = m == "left"     ? f->x()
                              : m == "center" ? f->x() + f->boxWidth() / 2
                                              : f->x() + f->boxWidth();
        EXPECT_NEAR(anchor, m == "left" ? oldLeft : m == "center" ? centre : right, 1e-6);
    }
}

TEST_F(TextFieldTest, AutoSizeWithWordWrapKeepsTheWidthAndGrowsInHeight) {
    field->setWidth(120);
    // With word wrap on, automatic sizing must leave the width at 120 and change the height alone.
    // Without it, the width would follow the text as in the test above.
    field->setWordWrap(true);
    field->setAutoSize("left");
    field->setText("one");
    const double oneLine = field->boxHeight();
    field->setText("one two three four five six seven eight nine ten");
    EXPECT_EQ(field->boxWidth(), 120);
    EXPECT_GT(field->numLines(), 2);
    EXPECT_NEAR(field->boxHeight(), field->textHeight() + 4, 1e-9);
    // More than two lines were required above, so the box must be over twice as high as with one
    // line, even though the 4 gutter pixels are counted once.
    EXPECT_GT(field->boxHeight(), oneLine * 2);
}

TEST_F(TextFieldTest, WordWrapBreaksLinesToFitTheBox) {
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    field->setText(text);
    field->setWidth(150);
    EXPECT_EQ(field->numLines(), 1) << "no wrapping without wordWrap";
    field->setWordWrap(true);
    const int narrow = field->numLines();
    EXPECT_GT(narrow, 2);
    std::string joined;
    for (int i = 0; i < narrow; ++i) {
        // Text may use the box less both gutters, 150 - 4 = 146; the small extra absorbs
        // floating-point rounding.
        EXPECT_LE(field->getLineMetrics(i).width, 150 - 4 + 1e-6) << i;
        // The space at which a line wraps has to stay in that line's text, or the joined lines
        // would lack it.
        joined += field->getLineText(i);
    }
    EXPECT_EQ(joined, text) << "lines hold every character once, in order";
    field->setWidth(400);
    EXPECT_LT(field->numLines(), narrow);
    // A word longer than the line is broken inside.
    field->setWidth(40);
    // There is no space to wrap at, and a box 40 wide leaves 36 for text, so the break must fall
    // between letters.
    field->setText("abcdefghijklmnopqrstuvwxyz");
    EXPECT_GT(field->numLines(), 1);
}

TEST_F(TextFieldTest, CharIndexAtPointFindsTheCharacterWhoseBoundariesHoldThePoint) {
    field->setWidth(400);
    field->setHeight(300);
    field->setText("Hello world\rçãõ ñ ğış\rمرحبا بالعالم\r你好世界");
    // Field indexes count UTF-16 units, while the text comes back as UTF-8. Converting it lets the
    // loop look up the character at the same index.
    const std::u16string u = util::toUtf16(field->text());
    int checked = 0;
    for (int i = 0; i < field->length(); ++i) {
        auto r = field->getCharBoundaries(i);
        // A break has no box of its own, so it is left out of the point lookup.
        if (u[static_cast<std::size_t>(i)] == u'\r') {
            EXPECT_FALSE(r.has_value()) << i;
            continue;
        }
        ASSERT_TRUE(r.has_value()) << i;
        EXPECT_GT(r->width, 0) << i;
        EXPECT_GT(r->height, 0) << i;
        // The middle of the box is used because an edge is shared with the neighbouring character.
        EXPECT_EQ(field->getCharIndexAtPoint(r->x + r->width / 2, r->y + r->height / 2), i) << i;
        // The expected line is the number of breaks before the character. This holds because word
        // wrap is off, so only breaks start lines.
        EXPECT_EQ(field->getLineIndexOfChar(i), [&] {
            int line = 0;
            for (int k = 0; k < i; ++k) line += u[static_cast<std::size_t>(k)] == u'\r';
            return line;
        }()) << i;
        ++checked;
    }
    // Makes sure the loop really compared characters and did not skip its way to a pass.
    EXPECT_GT(checked, 30);
    // Right of a line's end, left of the gutter, below the text: no character.
    EXPECT_EQ(field->getCharIndexAtPoint(390, 10), -1);
    EXPECT_EQ(field->getCharIndexAtPoint(0.5, 10), -1);
    EXPECT_EQ(field->getCharIndexAtPoint(10, 290), -1);
}

TEST_F(TextFieldTest, ArabicLinesRunRightToLeft) {
    field->setWidth(400);
    field->setText("مرحبا");
    // Indexes follow reading order, not screen order, so index 0 is the first letter and 4 the
    // last of the five.
    auto first = field->getCharBoundaries(0), last = field->getCharBoundaries(4);
    ASSERT_TRUE(first && last);
    EXPECT_GT(first->x, last->x) << "the first letter is drawn rightmost";
}

TEST_F(TextFieldTest, LineMetricsStackLinesByTheirHeightsAndLeading) {
    TextFormat f;
    f.leading = 6;
    field->setDefaultTextFormat(f);
    field->setText("A\rB\rC");
    const TextLineMetrics m0 = field->getLineMetrics(0), m1 = field->getLineMetrics(1);
    EXPECT_EQ(m0.leading, 6);
    EXPECT_NEAR(m0.height, m0.ascent + m0.descent + m0.leading, 1e-9);
    EXPECT_NEAR(m0.x, 2, 1e-9) << "text starts inside the 2-pixel gutter";
    // Indexes 1 and 3 are the breaks, so the letters sit at 0, 2 and 4.
    auto b0 = field->getCharBoundaries(0), b1 = field->getCharBoundaries(2), b2 = field->getCharBoundaries(4);
    ASSERT_TRUE(b0 && b1 && b2);
    EXPECT_NEAR(b0->y, 2, 1e-9);
    EXPECT_NEAR(b1->y, 2 + m0.height, 1e-9);
    EXPECT_NEAR(b2->y, 2 + m0.height + m1.height, 1e-9);
    // Each line's metrics include its leading, but the total height does not count the last one:
    // three lines have two gaps, 2 * 6 = 12.
    EXPECT_NEAR(field->textHeight(), 3 * (m0.ascent + m0.descent) + 2 * 6, 1e-6) << "no leading under the last line";

    // A larger size makes a taller line.
    TextFormat big;
    big.size = 40;
    field->setTextFormat(big, 2, 3);
    // m1 is a copy taken before the change, so it still holds the smaller ascent. The factor of
    // 1.5 asks for a clear growth without fixing an exact ratio.
    EXPECT_GT(field->getLineMetrics(1).ascent, m1.ascent * 1.5);
}

TEST_F(TextFieldTest, AlignmentPlacesLinesInTheBox) {
    field->setWidth(300);
    field->setText("Hi");
    const double w = field->getLineMetrics(0).width;
    struct Case {
        const char* align;
        double x;
    };
    const Case cases[] = {{"left", 2}, {"center", 2 + (296 - w) / 2}, {"right", 298 - w}};
    for (const auto& c : cases) {
        TextFormat f;
        f.align = c.align;
        field->setTextFormat(f);
        EXPECT_NEAR(field->getLineMetrics(0).x, c.x, 1e-6) << c.align;
        EXPECT_NEAR(field->getCharBoundaries(0)->x, c.x, 1e-6) << c.align;
    }
    TextFormat margins;
    // The loop ended on right alignment, so left has to be set again. The start is then gutter,
    // margin and indent: 2 + 10 + 5 = 17.
    margins.align = "left";
    margins.leftMargin = 10;
    margins.indent = 5;
    field->setTextFormat(margins);
    EXPECT_NEAR(field->getLineMetrics(0).x, 17, 1e-6);
}

TEST_F(TextFieldTest, ScrollVStaysWithinTheLinesThatCanScroll) {
    field->setWidth(200);
    field->setHeight(60);
    std::string text;
    for (int i = 0; i < 10; ++i) text += "line " + std::to_string(i) + "\r";
    // The last break has to go, because it would open an empty eleventh line.
    text.pop_back();
    field->setText(text);
    ASSERT_EQ(field->numLines(), 10);
    EXPECT_EQ(field->scrollV(), 1);
    const int visible = field->bottomScrollV();
    EXPECT_GE(visible, 1);
    EXPECT_LT(visible, 10);
    EXPECT_EQ(field->maxScrollV(), 10 - visible + 1);
    field->setScrollV(999);
    EXPECT_EQ(field->scrollV(), field->maxScrollV());
    EXPECT_EQ(field->bottomScrollV(), 10);
    // Characters scroll with the lines.
    const TextLineMetrics m = field->getLineMetrics(0);
    // scrollV counts lines from 1 and getLineOffset from 0, hence the minus one. The top visible
    // line must then start right at the gutter.
    auto r = field->getCharBoundaries(field->getLineOffset(field->scrollV() - 1));
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->y, 2, 1e-6);
    EXPECT_LT(field->getCharBoundaries(0)->y, -m.height);
    field->setScrollV(-3);
    EXPECT_EQ(field->scrollV(), 1);
}

TEST_F(TextFieldTest, WidthAndHeightChangeTheBoxNotTheScale) {
    // Calling through the base class checks that the field's own sizing is reached by virtual
    // dispatch, so the scale stays 1.
    DisplayObject& asDisplay = *field; // as generic layout code sizes it
    asDisplay.setWidth(250);
    asDisplay.setHeight(40);
    EXPECT_EQ(field->scaleX(), 1);
    EXPECT_EQ(field->scaleY(), 1);
    EXPECT_EQ(field->contentBounds(), (Rectangle{0, 0, 250, 40}));
    EXPECT_NEAR(field->width(), 250, 1e-9);
    EXPECT_TRUE(field->hitTestContent(249, 39, true));
    EXPECT_FALSE(field->hitTestContent(251, 10, false));
    // A negative width is stored as zero.
    field->setWidth(-5);
    EXPECT_EQ(field->boxWidth(), 0);
}

TEST_F(TextFieldTest, StoredRenderingSettingsReadBack) {
    field->setAntiAliasType("advanced");
    field->setSharpness(-100);
    field->setThickness(50);
    // No font is embedded in this test, so the width measured below shows that the setting does
    // not stop the text from being laid out.
    field->setEmbedFonts(true);
    EXPECT_EQ(field->antiAliasType(), "advanced");
    EXPECT_EQ(field->sharpness(), -100);
    EXPECT_EQ(field->thickness(), 50);
    EXPECT_TRUE(field->embedFonts());
    field->setText("still drawn with device fonts");
    EXPECT_GT(field->textWidth(), 0);
}

TEST_F(TextFieldTest, TextColorColoursAllTextAndTextTypedLater) {
    field->setText("ab");
    field->setTextColor(0x00FF00);
    EXPECT_EQ(field->textColor(), 0x00FF00u);
    // The colour must reach both the characters already there and the default format, from which
    // later text takes its colour.
    EXPECT_EQ(field->getTextFormat().color, std::optional<std::uint32_t>(0x00FF00));
    EXPECT_EQ(field->defaultTextFormat().color, std::optional<std::uint32_t>(0x00FF00));
}
