// Right-to-left paragraphs take their base direction from the field, not
// from their first strong character, and underlines pass below the ink of
// the letters (the dots under Arabic letters included), on the real renderer.
#include "platform/display/TextField.h"
#include "platform/display/TextLayout.h"
#include "platform/render/RenderState.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

using namespace ambrel;

namespace {

TextFormat sans(double size) {
    TextFormat f;
    f.font = "_sans";
    f.size = size;
    f.color = 0x000000;
    return f;
}

std::shared_ptr<TextField> field(const std::string& text, double size, TextDirection d) {
    auto t = std::make_shared<TextField>();
    t->setDefaultTextFormat(sans(size));
    t->setTextDirection(d);
    t->setWidth(600);
    t->setHeight(4 * size);
    t->setText(text);
    return t;
}

// The rows of the field's picture that hold ink (anything not white).
struct Picture {
    cairo_surface_t* s;
    explicit Picture(const TextField& t)
        : s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(t.boxWidth()),
                                       static_cast<int>(t.boxHeight()))) {
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        t.drawContent(cr, RenderState{});
        cairo_destroy(cr);
        cairo_surface_flush(s);
    }
    ~Picture() { cairo_surface_destroy(s); }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    std::uint32_t at(int x, int y) const {
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
};

int lowestInkRow(const Picture& p) {
    for (int y = p.height() - 1; y >= 0; --y)
        for (int x = 0; x < p.width(); ++x)
            if (p.at(x, y) != 0xFFFFFF) return y;
    return -1;
}

} // namespace

TEST(RightToLeft, AParagraphStartingWithLatinTextReadsFromTheRightInARightToLeftField) {
    // Latin first, then Arabic, then the full stop; and Latin alone.
    for (const char* text : {"Ambrel Online \u0645\u0631\u062D\u0628\u0627.", "Ambrel Online."}) {
        SCOPED_TRACE(text);
        const std::size_t stop = static_cast<std::size_t>(field(text, 20, TextDirection::Auto)->length() - 1);
        auto rtl = field(text, 20, TextDirection::RightToLeft);
        auto automatic = field(text, 20, TextDirection::Auto);
        const auto dotR = rtl->getCharBoundaries(static_cast<int>(stop));
        const auto aR = rtl->getCharBoundaries(0);
        const auto dotA = automatic->getCharBoundaries(static_cast<int>(stop));
        const auto aA = automatic->getCharBoundaries(0);
        ASSERT_TRUE(dotR && aR && dotA && aA);
        // From the first strong character (Latin) the stop ends up on the
        // right; read from the right it closes the sentence on the left.
        EXPECT_GT(dotA->x, aA->x);
        EXPECT_LT(dotR->x, aR->x);
        for (int i = 0; i < static_cast<int>(stop); ++i)
            if (auto b = rtl->getCharBoundaries(i)) {
                EXPECT_LT(dotR->x, b->x) << i;
            }
        // The same line also lies at the same place for the field's left alignment.
        EXPECT_NEAR(rtl->textWidth(), automatic->textWidth(), 0.5);
    }
}

TEST(RightToLeft, ChangingTheDirectionLaysTheTextOutAgain) {
    auto t = field("abc.", 20, TextDirection::Auto);
    const double before = t->getCharBoundaries(3)->x;
    t->setTextDirection(TextDirection::RightToLeft);
    EXPECT_LT(t->getCharBoundaries(3)->x, before);
    t->setTextDirection(TextDirection::LeftToRight);
    EXPECT_DOUBLE_EQ(t->getCharBoundaries(3)->x, before);
}

TEST(RightToLeft, UnderlinesPassBelowTheLowestInkOfTheLetters) {
    struct Case {
        const char* name;
        const char* text;
        TextDirection direction;
    };
    // Letters with dots and tails below the baseline, and Latin descenders.
    const Case cases[] = {
        {"arabic", "\u0628\u064A\u062A \u062C\u064A\u0628 \u0646\u062C\u064A", TextDirection::RightToLeft},
        {"latin", "jogo quando", TextDirection::Auto},
        {"mixed", "\u064A\u062C\u0628 Ajuda", TextDirection::RightToLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plain = field(c.text, 30, c.direction);
        auto underlined = field(c.text, 30, c.direction);
        TextFormat u;
        u.underline = true;
        underlined->setTextFormat(u);
        const Picture a(*plain), b(*underlined);
        const int letters = lowestInkRow(a);
        ASSERT_GT(letters, 0);
        // Every pixel the underline changes lies below the letters' ink, and
        // the underline is there at all.
        int below = 0, through = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.at(x, y) != b.at(x, y)) ++(y > letters ? below : through);
        EXPECT_EQ(through, 0) << "pixels of the underline at or above the letters' lowest row " << letters;
        EXPECT_GT(below, 100);
    }
}
