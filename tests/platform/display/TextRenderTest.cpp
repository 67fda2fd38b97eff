/*
 * Draws text fields into memory images and judges the result by counting dark pixels or reading
 * single ones. Most tests build a field with the fixture, draw it on a white page and then look at
 * chosen areas: where ink must be, and where there must be none. Tests about fonts ask the Pango
 * layout instead, as it knows which fonts were really used and which glyphs are missing. Focus
 * needs a stage, and the caret's blinking follows the runtime's clock, which the test moves by
 * hand.
 */
#include "platform/display/TextField.h"

#include "platform/core/Runtime.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/display/TextLayout.h"
#include "platform/render/RenderState.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace ambrel;

namespace {

// Owns its Cairo surface and releases it in the destructor, so hand it on by reference, as render
// does.
struct Image {
    cairo_surface_t* surface;
    int width, height;
    Image(int w, int h) : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), width(w), height(h) {}
    ~Image() { cairo_surface_destroy(surface); }
    std::uint32_t at(int x, int y) const {
        // Cairo may hold back drawing, so it must be flushed before the pixel memory is read
        // directly.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // The stride counts bytes and may exceed four times the width, so the row is found on the
        // byte pointer before the cast to 32-bit pixels.
        return reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
    }
    // Pixels clearly darker than the white page.
    int ink(int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = width;
        if (y1 < 0) y1 = height;
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p = at(x, y);
                // The mean of the three channels decides, so pure red, 255 / 3 = 85, counts as ink
                // too, while the pale edges of smoothed glyphs do not.
                const int lum = (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
                if (lum < 128) ++n;
            }
        return n;
    }
};

void render(const TextField& field, Image& img) {
    cairo_t* cr = cairo_create(img.surface);
    // Painting the page white first wipes the earlier drawing, so one image can serve several
    // renders in a row.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    field.drawContent(cr, RenderState{});
    cairo_destroy(cr);
}

// Lists the font family of each run after Pango's fallback, which can differ from the font the
// field asked for.
std::vector<std::string> familiesOfRuns(const TextField& field) {
    std::vector<std::string> out;
    PangoLayout* layout = field.layout().pangoLayout();
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        for (GSList* r = line->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
            // The name belongs to the description, so it has to be copied into the list before the
            // description is freed.
            out.push_back(pango_font_description_get_family(d));
            pango_font_description_free(d);
        }
    }
    return out;
}

class TextRenderTest : public testsupport::PlatformTest {
protected:
    // The box is 500 by 60, the size of most images here, and the text is black so that it counts
    // as ink.
    std::shared_ptr<TextField> makeField(const std::string& text, const std::string& font = "_sans") {
        auto f = std::make_shared<TextField>();
        TextFormat fmt;
        fmt.font = font;
        fmt.size = 28;
        fmt.color = 0x000000;
        f->setDefaultTextFormat(fmt);
        f->setWidth(500);
        f->setHeight(60);
        f->setText(text);
        return f;
    }
};

} // namespace

TEST_F(TextRenderTest, LatinArabicAndChineseTextIsDrawnWithRealGlyphs) {
    struct Case {
        const char* what;
        const char* text;
        const char* font;
        const char* familyHint; // a font of that script must draw some run
    };
    const Case cases[] = {
        {"Latin with Portuguese, Spanish and Turkish letters", "Ação ñandú İstanbul ğüşıö", "_sans", "Liberation"},
        {"Latin under a Windows font name", "Conta salva", "Tahoma", "Liberation"},
        {"Arabic", "\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645", "_sans", "Arabic"},
        {"Chinese", "\u4F60\u597D\uFF0C\u4E16\u754C\u52A0\u8F7D\u4E2D", "Arial", "CJK"},
        {"Chinese under a serif name", "\u8D44\u6E90\u68C0\u67E5", "Times New Roman", "CJK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto field = makeField(c.text, c.font);
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(field->layout().pangoLayout()), 0) << "no missing-glyph boxes";
        bool scriptFont = false;
        // One matching run is enough, since spaces or punctuation may come from another font. The
        // machine needs installed fonts whose family names contain these hints.
        for (const auto& fam : familiesOfRuns(*field)) scriptFont |= fam.find(c.familyHint) != std::string::npos;
        EXPECT_TRUE(scriptFont) << "fallback reached a font of the script";
        Image img(500, 60);
        render(*field, img);
        EXPECT_GT(img.ink(), 100);
        // Ink stays inside the text's own box.
        const int right = static_cast<int>(field->textWidth()) + 6;
        EXPECT_EQ(img.ink(std::min(right, 500), 0, 500, 60), 0);
    }
}

TEST_F(TextRenderTest, ACharacterNoFontHasCountsAsUnknown) {
    // Keeps the glyph check above honest: a private-use code point has no glyph.
    auto field = makeField("\U0010FFFD");
    EXPECT_GT(pango_layout_get_unknown_glyphs_count(field->layout().pangoLayout()), 0);
}

TEST_F(TextRenderTest, ArabicIsShapedIntoJoinedForms) {
    // Joined letters are narrower than the same letters standing alone.
    auto joined = makeField("\u0628\u0628\u0628\u0628");
    auto isolated = makeField("\u0628 \u0628 \u0628 \u0628");
    auto space = makeField(" ");
    // The spaced text has three spaces. Taking them away leaves four letters standing alone, and
    // the joined word must be narrower than those by more than a pixel.
    EXPECT_LT(joined->textWidth(), isolated->textWidth() - 3 * space->textWidth() - 1);
}

TEST_F(TextRenderTest, ColourBackgroundAndBorderAreDrawn) {
    auto field = makeField("I");
    field->setTextColor(0xFF0000);
    field->setBackground(true);
    field->setBackgroundColor(0x0000FF);
    field->setBorder(true);
    field->setBorderColor(0x00FF00);
    field->setWidth(100);
    field->setHeight(50);
    Image img(120, 60);
    render(*field, img);
    // The mask drops the alpha byte, so just the colour is compared. The point lies near the
    // bottom, right of the single letter.
    EXPECT_EQ(img.at(50, 45) & 0xFFFFFF, 0x0000FFu) << "background";
    EXPECT_EQ(img.at(0, 25) & 0xFFFFFF, 0x00FF00u) << "border";
    EXPECT_EQ(img.at(110, 25) & 0xFFFFFF, 0xFFFFFFu) << "nothing outside the box";
    // The glyph's edges blend into the blue behind it, so the search accepts any nearly pure red
    // pixel near the left side and does not expect one at a fixed place.
    bool red = false;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 20; ++x) {
            const std::uint32_t p = img.at(x, y);
            red |= ((p >> 16) & 0xFF) > 200 && (p & 0xFF) < 60 && ((p >> 8) & 0xFF) < 60;
        }
    EXPECT_TRUE(red) << "the text in its colour";
}

TEST_F(TextRenderTest, TextOutsideTheBoxIsClipped) {
    auto field = makeField("WWWWWWWWWWWWWWWWWWWW");
    field->setWidth(60);
    // The image is much wider than the field's box of 60, so letters running past the box would
    // show up as ink.
    Image img(500, 60);
    render(*field, img);
    EXPECT_GT(img.ink(0, 0, 60, 60), 0);
    EXPECT_EQ(img.ink(60, 0, 500, 60), 0);
}

TEST_F(TextRenderTest, APasswordFieldDrawsTheSameBulletsForAnyText) {
    auto a = makeField("abcd");
    // Both texts have four characters but different letter widths, so bullets placed by the real
    // letters would not line up.
    auto b = makeField("WXYZ");
    a->setDisplayAsPassword(true);
    b->setDisplayAsPassword(true);
    Image ia(500, 60), ib(500, 60);
    render(*a, ia);
    render(*b, ib);
    EXPECT_GT(ia.ink(), 0);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 500; ++x) ASSERT_EQ(ia.at(x, y), ib.at(x, y)) << x << "," << y;
}

TEST_F(TextRenderTest, TheCaretShowsOnlyInAFocusedInputFieldAndBlinks) {
    auto stage = std::make_shared<Stage>(800, 600);
    auto field = makeField("");
    stage->addChild(field);
    Image img(500, 60);
    // The unfocused field is drawn first, then turned into an input field, then focused, so each
    // render adds one condition and shows which one brings up the caret.
    render(*field, img);
    EXPECT_EQ(img.ink(), 0) << "an empty field shows nothing";

    field->setType("input");
    render(*field, img);
    EXPECT_EQ(img.ink(), 0) << "no caret without the focus";

    stage->setFocus(field);
    render(*field, img);
    // The caret of an empty field stands at the gutter, so the first six columns are enough to
    // find it.
    const int caretInk = img.ink(0, 0, 6, 60);
    EXPECT_GT(caretInk, 10) << "the caret at the start of the line";

    // Moving the clock replaces real waiting. The caret is dark after 600 and lit again after 1100
    // in total.
    Runtime::instance().advance(600);
    render(*field, img);
    EXPECT_EQ(img.ink(), 0) << "the caret's dark half of the blink";
    Runtime::instance().advance(500);
    render(*field, img);
    EXPECT_GT(img.ink(0, 0, 6, 60), 10);

    stage->setFocus(nullptr);
    render(*field, img);
    EXPECT_EQ(img.ink(), 0);
}

TEST_F(TextRenderTest, TheSelectionOfAFocusedFieldIsDrawnInverted) {
    auto stage = std::make_shared<Stage>(800, 600);
    auto field = makeField("Select me");
    stage->addChild(field);
    // The selection exists before the focus does, so the first image shows the same field with its
    // selection not highlighted and serves as the baseline.
    field->setSelection(0, 6);
    Image plain(500, 60);
    render(*field, plain);
    stage->setFocus(field);
    Image selected(500, 60);
    render(*field, selected);
    auto r = field->getCharBoundaries(2);
    ASSERT_TRUE(r);
    EXPECT_GT(selected.ink(), plain.ink() * 2) << "a dark box behind the selected characters";
    // The selection ends before index 6, the space, so "m" at index 7 is the first visible letter
    // outside it. From there on both images must have the same amount of ink.
    const int unselected = static_cast<int>(field->getCharBoundaries(7)->x);
    EXPECT_EQ(selected.ink(unselected, 0, 500, 60), plain.ink(unselected, 0, 500, 60));
}

TEST_F(TextRenderTest, OnTheStageAFieldRendersAtItsTransform) {
    auto stage = std::make_shared<Stage>(400, 200);
    // Stage and screen have the same size, so the expected edges below need only the field's own
    // position and scale.
    stage->setScreenSize(400, 200);
    auto field = makeField("\u4F60\u597D Hi \u0645\u0631\u062D\u0628\u0627");
    field->setAutoSize("left");
    field->setX(50);
    field->setY(20);
    field->setScaleX(2);
    field->setScaleY(2);
    stage->addChild(field);
    Image img(400, 200);
    ASSERT_TRUE(Renderer::renderStage(*stage, img.surface));
    // Rounded up so that a partly covered pixel column still counts as inside the field.
    const int right = static_cast<int>(std::ceil(50 + 2 * field->boxWidth()));
    const int bottom = static_cast<int>(std::ceil(20 + 2 * field->boxHeight()));
    // If the field reached the image's edge, the areas checked below would be empty and their
    // checks would pass without testing anything.
    ASSERT_LT(right, 400);
    ASSERT_LT(bottom, 200);
    EXPECT_GT(img.ink(), 400);
    EXPECT_EQ(img.ink(0, 0, 50, 200), 0);
    EXPECT_EQ(img.ink(0, 0, 400, 20), 0);
    EXPECT_EQ(img.ink(right, 0, 400, 200), 0);
    EXPECT_EQ(img.ink(0, bottom, 400, 200), 0);
    EXPECT_NEAR(field->width(), 2 * field->boxWidth(), 1e-6);
}

// A word longer than its line is broken between two of its characters. Each
// line holds whole characters, every one of them once, and its text stays
// inside the field's width, where the field's box would cut it otherwise:
// with one format, with formats that change inside the word, and with
// scripts that take other fonts.
TEST_F(TextRenderTest, AWordLongerThanItsLineBreaksIntoWholeLinesInsideTheWidth) {
    struct Case {
        const char* what;
        std::vector<std::string> pieces; // the word, piece after piece
        int formats;                     // 0: one format; 1: every other piece bold; 2: larger; 3: coloured
    } cases[] = {
        {"one format", {"abcdefg", "hijklmn", "opqrstu", "vwxyz"}, 0},
        {"bold pieces", {"abcde", "fghij", "klmno", "pqrst"}, 1},
        {"larger pieces", {"abcde", "fghij", "klmno", "pqrst"}, 2},
        {"coloured pieces", {"abcde", "fghij", "klmno", "pqrst"}, 3},
        {"scripts and fonts", {"abc", "123", "\u00e7\u00e3", "\u4F60\u597D", "de", "\u0645\u0631", "fgh"}, 0},
    };
    for (const auto& c : cases) {
        for (double width : {90.0, 151.0, 233.0}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(int(width)) + " wide");
            auto field = makeField("");
            TextFormat format = field->defaultTextFormat();
            format.size = 18;
            field->setDefaultTextFormat(format);
            field->setWordWrap(true);
            field->setMultiline(true);
            field->setWidth(width);
            // With word wrap on, this leaves the width alone and lets the height follow the lines,
            // so the image made from boxHeight below has room for them.
            field->setAutoSize("left");
            // Long enough for five lines, and some.
            std::string word;
            std::vector<std::pair<int, int>> ranges;
            // Adds pieces until there are five lines and the last round of pieces is complete.
            // With four pieces the loop can stop only after 4, 8, 12 and so on, so each script or
            // format takes part equally.
            for (std::size_t i = 0; field->numLines() < 5 || i % c.pieces.size() != 0; ++i) {
                // The range is taken from the field's length before and after, because the
                // string's size counts UTF-8 bytes and would be too large for the accented,
                // Chinese and Arabic pieces.
                const int begin = field->length();
                word += c.pieces[i % c.pieces.size()];
                field->setText(word);
                ranges.emplace_back(begin, field->length());
                // Ends the test if the word never reaches five lines, where the loop would
                // otherwise go on for ever.
                ASSERT_LT(i, 400u);
            }
            // Kind 0 skips the loop. For the others, pieces 1, 3, 5 and so on are changed, so the
            // format switches inside the word at each piece's edge.
            for (std::size_t r = 1; c.formats && r < ranges.size(); r += 2) {
                TextFormat f;
                if (c.formats == 1) f.bold = true;
                if (c.formats == 2) f.size = 24;
                if (c.formats == 3) f.color = 0x2040A0;
                field->setTextFormat(f, ranges[r].first, ranges[r].second);
            }
            // Checked again because the new formats cause a new layout, which may break the word
            // at other places.
            ASSERT_GE(field->numLines(), 5);
            std::string joined;
            for (int i = 0; i < field->numLines(); ++i) joined += field->getLineText(i);
            EXPECT_EQ(joined, word) << "every character once, in order";

            const auto& layout = field->layout();
            for (std::size_t i = 0; i < layout.lines().size(); ++i) {
                const auto& line = layout.lines()[i];
                // A single character wider than the line cannot be broken.
                if (line.end - line.begin <= 1) continue;
                // With a gutter of 2, a field 90 wide must keep its lines between 2 and 88. The
                // tiny tolerance is for rounding.
                EXPECT_GE(line.x, TextLayout::kGutter - 1e-6) << "line " << i + 1;
                EXPECT_LE(line.x + line.width, width - TextLayout::kGutter + 1e-6) << "line " << i + 1;
            }
            // Drawn without the box's clip: nothing lies where the box would
            // cut it, and every line has its ink.
            Image img(int(width) + 120, int(std::ceil(field->boxHeight())) + 10);
            cairo_t* cr = cairo_create(img.surface);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            layout.draw(cr, 0, 0, 0, 0, -1, 0);
            cairo_destroy(cr);
            // Uses a higher limit than ink, 200 where that has 128, so that the faint edge of a
            // glyph past the border is noticed as well.
            auto marks = [&](int x0, int y0, int x1, int y1) {
                int n = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        const std::uint32_t p = img.at(x, y);
                        if ((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3 < 200) ++n;
                    }
                return n;
            };
            EXPECT_EQ(marks(int(width), 0, img.width, img.height), 0) << "ink past the field's right edge";
            for (std::size_t i = 0; i < layout.lines().size(); ++i) {
                const auto& line = layout.lines()[i];
                // Looks at each line's own band, so a line that was laid out but never drawn is
                // found even when its neighbours have ink.
                EXPECT_GT(marks(0, int(line.y), int(width), int(line.y + line.height())), 0) << "line " << i + 1;
            }
        }
    }
}
