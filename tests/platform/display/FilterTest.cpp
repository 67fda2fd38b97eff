/*
 * Checks the bitmap filters in two ways: the rectangle a filter says its output needs, and the
 * pixels it writes. Most pixel tests draw a centred square with squareOn, run one filter through
 * filtered and probe a few pixels whose distance from the square's edge decides the expected
 * result. Both helpers make fresh bitmaps, so the tests share no state. The probes rest on the
 * reach of a blur, which is half its size per side for each quality pass, so a change to that
 * reach moves many of the expected numbers.
 */
#include "support/PixelTestUtil.h"

#include "platform/display/Filters.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::testing;

namespace {

// A transparent size x size bitmap with an opaque red square of side `side` in the middle.
std::shared_ptr<BitmapData> squareOn(int size, int side, std::uint32_t colour = 0xFFFF0000) {
    auto bd = BitmapData::create(size, size, true, 0);
    // The margin is equal on both sides when size - side is even: squareOn(60, 20) gives o = 10 +
    // 10 = 20, so the square covers pixels 20 to 39. With side equal to size, the whole bitmap is
    // filled.
    int o = (size - side) / 2;
    bd->fillRect({double(o), double(o), double(side), double(side)}, colour);
    return bd;
}

// Applies the filter to the square's own rectangle, into a clear bitmap of the same size.
std::shared_ptr<BitmapData> filtered(const BitmapData& src, const Rectangle& srcRect, const BitmapFilter& f) {
    auto out = BitmapData::create(src.width(), src.height(), true, 0);
    // The destination point is the source rectangle's own corner, so a pixel keeps its coordinates
    // from source to result. The probes depend on this: x = 18 is two pixels left of a square that
    // starts at 20 in both bitmaps.
    out->applyFilter(src, srcRect, {srcRect.x, srcRect.y}, f);
    return out;
}

} // namespace

// Each expected rectangle is the source grown by the blur's reach. Blur 4 grows it by 2 a side per
// pass, so quality 3 gives 6 a side: 10 - 6 = 4 and 100 + 12 = 112. Blur 9 reaches 4, the half
// rounded down. A size of 1 or a quality of 0 adds nothing.
TEST(Filters, GenerateFilterRectMatchesEachKernel) {
    const Rectangle s{10, 20, 100, 50};
    struct Case {
        const char* name;
        std::shared_ptr<BitmapFilter> filter;
        Rectangle want;
    };
    // An outer shadow's rectangle is the union of the source and the moved, blurred shadow. At
    // distance 10, angle 0 and blur 4 the shadow spans x from 18 to 122, and the union with 10 to
    // 110 is 10 to 122, width 112. At 135 degrees the offset of about 7.07 counts as 7 left and 7
    // down. Inner effects draw within the source, so they leave the rectangle as it is.
    const Case cases[] = {
        {"blur 4 q1", std::make_shared<BlurFilter>(4, 4, 1), {8, 18, 104, 54}},
        {"blur 4 q2", std::make_shared<BlurFilter>(4, 4, 2), {6, 16, 108, 58}},
        {"blur 4 q3", std::make_shared<BlurFilter>(4, 4, 3), {4, 14, 112, 62}},
        {"blur 9 x only", std::make_shared<BlurFilter>(9, 0, 1), {6, 20, 108, 50}},
        {"blur 1 is none", std::make_shared<BlurFilter>(1, 1, 3), s},
        {"blur quality 0 is none", std::make_shared<BlurFilter>(8, 8, 0), s},
        {"glow 6 q1", std::make_shared<GlowFilter>(), {7, 17, 106, 56}},
        {"glow 8 q2", std::make_shared<GlowFilter>(0, 1, 8, 8, 2, 2), {2, 12, 116, 66}},
        {"inner glow stays inside", std::make_shared<GlowFilter>(0, 1, 8, 8, 2, 2, true), s},
        {"drop shadow right", std::make_shared<DropShadowFilter>(10, 0, 0, 1, 4, 4), {10, 18, 112, 54}},
        {"drop shadow down-left", std::make_shared<DropShadowFilter>(10, 135, 0, 1, 0, 0), {3, 20, 107, 57}},
        {"inner drop shadow", std::make_shared<DropShadowFilter>(10, 45, 0, 1, 4, 4, 1, 1, true), s},
        {"gradient glow outer",
         std::make_shared<GradientGlowFilter>(0, 45, std::vector<std::uint32_t>{0, 0xFFFFFF}, std::vector<double>{0, 1},
                                              std::vector<double>{0, 255}, 6, 6, 1, 1, "outer"),
         {7, 17, 106, 56}},
        {"colour matrix", std::make_shared<ColorMatrixFilter>(), s},
    };
    // A 1 x 1 bitmap is enough, because the result follows from the given rectangle and the filter
    // and is not clipped to the bitmap.
    BitmapData bd(1, 1);
    for (auto& c : cases) EXPECT_EQ(bd.generateFilterRect(s, *c.filter), c.want) << c.name;
}

// The scale multiplies the filter's lengths, not the rectangle passed in. Blur 4 at scale 2 acts
// as 8 and adds 4 a side; distance 5 becomes 10, which widens 10 to 20.
TEST(Filters, OutputRectScalesWithTheRenderScale) {
    BlurFilter blur(4, 4, 1);
    EXPECT_EQ(blur.outputRect({0, 0, 10, 10}, 2.0), (Rectangle{-4, -4, 18, 18}));
    DropShadowFilter shadow(5, 0, 0, 1, 0, 0);
    EXPECT_EQ(shadow.outputRect({0, 0, 10, 10}, 2.0), (Rectangle{0, 0, 20, 10}));
}

TEST(Filters, GlowSpreadsExactlyOverItsOutputRectangle) {
    auto src = squareOn(60, 20);
    Rectangle sq{20, 20, 20, 20};
    // Blur 8 at quality 1 reaches 4 pixels, so the square at 20 to 40 grows to 16 to 44.
    GlowFilter glow(0x00FF00, 1, 8, 8, 2, 1);
    Rectangle out = glow.outputRect(sq);
    ASSERT_EQ(out, (Rectangle{16, 16, 28, 28}));
    auto res = filtered(*src, sq, glow);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            // Pixel centres are tested, so column 16 (16.5) counts as inside and column 44 (44.5)
            // as outside.
            bool inside = out.contains(x + 0.5, y + 0.5);
            int a = alphaOf(res->getPixel32(x, y));
            if (!inside) {
                ASSERT_EQ(a, 0) << x << "," << y;
            } else if (y == 30 || x == 30) {
                ASSERT_GT(a, 0) << x << "," << y; // the glow reaches the rectangle's edge
            }
        }
    // The source stays on top, the glow colour around it.
    EXPECT_EQ(res->getPixel32(30, 30), 0xFFFF0000u);
    std::uint32_t ring = res->getPixel32(18, 30);
    EXPECT_GT(greenOf(ring), 200);
    EXPECT_EQ(redOf(ring), 0);
    // Higher quality reaches further.
    GlowFilter q3(0x00FF00, 1, 8, 8, 2, 3);
    // At quality 3 the reach is 12, so the output starts at x = 8 and includes 14. At quality 1 it
    // starts at 16, which leaves 14 clear.
    auto res3 = filtered(*src, sq, q3);
    EXPECT_EQ(alphaOf(res->getPixel32(14, 30)), 0);
    EXPECT_GT(alphaOf(res3->getPixel32(14, 30)), 0);
}

TEST(Filters, InnerGlowStaysInsideTheShape) {
    auto src = squareOn(60, 30, 0xFF0000FF);
    Rectangle sq{15, 15, 30, 30};
    GlowFilter glow(0xFF0000, 1, 6, 6, 2, 1, true);
    // The square covers 15 to 44. Its centre is about 15 pixels from the edges, well past the
    // reach of 3, so the source colour there is exact, while column 15 lies right on the edge.
    auto res = filtered(*src, sq, glow);
    EXPECT_EQ(res->getPixel32(10, 30), 0u);          // outside: nothing
    EXPECT_EQ(res->getPixel32(30, 30), 0xFF0000FFu); // centre: the source
    std::uint32_t edge = res->getPixel32(15, 30);    // inner edge: glow colour over the source
    EXPECT_EQ(alphaOf(edge), 255);
    EXPECT_GT(redOf(edge), 150);
    EXPECT_LT(blueOf(edge), 100);
}

// With knockout the source is not drawn, only the effect. The outer form leaves a hole where the
// square was; the inner form leaves a band within its edge, fading out by the centre, 10 pixels
// away against a reach of 4.
TEST(Filters, KnockoutKeepsOnlyTheGlow) {
    auto src = squareOn(60, 20);
    Rectangle sq{20, 20, 20, 20};
    auto outer = filtered(*src, sq, GlowFilter(0x00FF00, 1, 8, 8, 2, 1, false, true));
    EXPECT_EQ(outer->getPixel32(30, 30), 0u); // the object is knocked out
    EXPECT_GT(alphaOf(outer->getPixel32(18, 30)), 0);
    auto inner = filtered(*src, sq, GlowFilter(0x00FF00, 1, 8, 8, 2, 1, true, true));
    EXPECT_EQ(inner->getPixel32(18, 30), 0u);
    EXPECT_EQ(alphaOf(inner->getPixel32(30, 30)), 0); // far from the edge: no inner glow
    std::uint32_t edge = inner->getPixel32(20, 30);
    EXPECT_GT(alphaOf(edge), 100);
    EXPECT_EQ(redOf(edge), 0);
}

TEST(Filters, DropShadowFallsAlongItsAngle) {
    auto src = squareOn(60, 20);
    Rectangle sq{20, 20, 20, 20};
    // Zero blur keeps the shadow a hard copy of the square, so exact colours can be compared.
    // Moved 6 right it covers 26 to 45: x = 43 is shadow alone and x = 30 is under the object.
    auto res = filtered(*src, sq, DropShadowFilter(6, 0, 0x000000, 1, 0, 0));
    EXPECT_EQ(res->getPixel32(43, 30), 0xFF000000u); // right of the square
    EXPECT_EQ(res->getPixel32(17, 30), 0u);          // nothing on the left
    EXPECT_EQ(res->getPixel32(30, 30), 0xFFFF0000u); // the object above its shadow
    auto hidden = filtered(*src, sq, DropShadowFilter(6, 0, 0x000000, 1, 0, 0, 1, 1, false, false, true));
    EXPECT_EQ(hidden->getPixel32(30, 30), 0xFF000000u); // shadow only
    // x = 21 is inside the square but left of the shadow's start at 26, so it is clear once the
    // object is hidden.
    EXPECT_EQ(hidden->getPixel32(21, 30), 0u);
    // Angles turn clockwise on screen, as y grows downwards: 90 degrees puts the shadow below.
    auto down = filtered(*src, sq, DropShadowFilter(6, 90, 0x000000, 1, 0, 0));
    EXPECT_EQ(down->getPixel32(30, 43), 0xFF000000u);
    EXPECT_EQ(down->getPixel32(43, 30), 0u);
}

TEST(Filters, GradientGlowColoursByGlowStrength) {
    auto src = squareOn(60, 20);
    Rectangle sq{20, 20, 20, 20};
    // The gradient runs from transparent blue at ratio 0 to opaque green at 255, so glow strength
    // selects both colour and alpha. Distance 0 keeps the glow centred. Blur 8 reaches x = 16, the
    // outermost column probed.
    GradientGlowFilter f(0, 0, {0x0000FF, 0x00FF00}, {0, 1}, {0, 255}, 8, 8, 2, 1, "outer");
    auto res = filtered(*src, sq, f);
    EXPECT_EQ(res->getPixel32(30, 30), 0xFFFF0000u);
    std::uint32_t nearEdge = res->getPixel32(19, 30), farOut = res->getPixel32(16, 30);
    EXPECT_GT(greenOf(nearEdge), blueOf(nearEdge)); // strong glow: the high end of the gradient
    EXPECT_GT(blueOf(farOut), greenOf(farOut));     // weak glow: the low end
    EXPECT_GT(alphaOf(nearEdge), alphaOf(farOut));  // and the gradient's alphas
    EXPECT_EQ(res->getPixel32(10, 10), 0u);         // outside the output rectangle
}

TEST(Filters, ColorMatrixGrayscaleAndChannelSwap) {
    BitmapData bd(2, 1, true, 0);
    bd.setPixel32(0, 0, 0xFFFF0000);
    bd.setPixel32(1, 0, 0x800000FF);
    const double l[3] = {0.3086, 0.6094, 0.0820};
    // Each row of five gives one output channel from red, green, blue, alpha and an offset. Pure
    // red becomes 0.3086 * 255, about 79 or 0x4F, in all three channels; pure blue becomes about
    // 21 or 0x15.
    ColorMatrixFilter gray({l[0], l[1], l[2], 0, 0, l[0], l[1], l[2], 0, 0, l[0], l[1], l[2], 0, 0, 0, 0, 0, 1, 0});
    auto g = filtered(bd, bd.rect(), gray);
    EXPECT_TRUE(near(g->getPixel32(0, 0), 0xFF4F4F4Fu, 1)) << std::hex << g->getPixel32(0, 0);
    // The half-transparent pixel gets a wider tolerance, as storing colours multiplied by alpha
    // loses some precision.
    EXPECT_TRUE(near(g->getPixel32(1, 0), 0x80151515u, 2)) << std::hex << g->getPixel32(1, 0);
    ColorMatrixFilter swap({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0});
    auto s = filtered(bd, bd.rect(), swap);
    EXPECT_EQ(s->getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_TRUE(near(s->getPixel32(1, 0), 0x80FF0000u));
    // The fifth column is an offset in 0..255 units.
    ColorMatrixFilter offset({1, 0, 0, 0, 0, 0, 1, 0, 0, 128, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0});
    EXPECT_TRUE(near(filtered(bd, bd.rect(), offset)->getPixel32(0, 0), 0xFFFF8000u));
    // Too short a matrix is the identity.
    EXPECT_EQ(filtered(bd, bd.rect(), ColorMatrixFilter({1, 2, 3}))->getPixel32(0, 0), 0xFFFF0000u);
}

TEST(Filters, BlurKeepsPremultipliedPixelsValidAndSpreadsEvenly) {
    auto src = squareOn(40, 10, 0xFFFFFFFF);
    auto res = filtered(*src, src->rect(), BlurFilter(8, 8, 2));
    // Columns 13 and 26 mirror each other in a width of 40 (13 + 26 = 39), each two pixels outside
    // the square at 15 to 24.
    std::uint32_t left = res->getPixel32(13, 20), right = res->getPixel32(26, 20);
    EXPECT_NEAR(alphaOf(left), alphaOf(right), 2); // symmetric around the square
    EXPECT_GT(alphaOf(left), 0);
    EXPECT_LT(alphaOf(res->getPixel32(20, 20)), 255);
    for (int x = 0; x < 40; ++x) {
        // Reads the stored pixels directly, since getPixel32 returns colours with the alpha
        // divided out. In premultiplied form a channel above its alpha would be invalid.
        std::uint32_t p = res->surface() ? res->data()[20 * res->stridePixels() + x] : 0;
        EXPECT_LE(redOf(p), alphaOf(p));
    }
}

// When source and destination are one bitmap, the filter must not read pixels it has already
// written. The separate destination gives the reference result.
TEST(Filters, ApplyFilterInPlaceEqualsApplyingIntoAnotherBitmap) {
    auto a = squareOn(40, 10);
    auto b = squareOn(40, 10);
    GlowFilter glow(0x0000FF, 1, 6, 6, 3, 2);
    auto other = BitmapData::create(40, 40, true, 0);
    other->applyFilter(*a, a->rect(), {0, 0}, glow);
    b->applyFilter(*b, b->rect(), {0, 0}, glow);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(b->getPixel32(x, y), other->getPixel32(x, y)) << x << "," << y;
    EXPECT_GT(alphaOf(b->getPixel32(13, 20)), 0);
}

TEST(Filters, ApplyFilterPlacesTheOutputAtTheDestinationPoint) {
    auto src = squareOn(10, 10);
    auto dst = BitmapData::create(40, 40, true, 0);
    // The point marks where the source's corner lands, not the output's corner: the blur's margin
    // of 2 starts at 18. Pixel 25 is 5 from the edges, beyond the blur's reach, so it keeps full
    // colour.
    dst->applyFilter(*src, src->rect(), {20, 20}, BlurFilter(4, 4, 1));
    EXPECT_GT(alphaOf(dst->getPixel32(18, 25)), 0); // the blur's margin before the destination point
    EXPECT_EQ(dst->getPixel32(17, 25), 0u);
    EXPECT_EQ(dst->getPixel32(25, 25), 0xFFFF0000u);
}

TEST(Filters, CloneCopiesParameters) {
    GlowFilter g(0x123456, 0.5, 3, 4, 5, 2, true, true);
    auto c = std::dynamic_pointer_cast<GlowFilter>(g.clone());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->color, 0x123456u);
    EXPECT_EQ(c->blurY, 4);
    EXPECT_TRUE(c->knockout);
    // Changing the copy must leave the original as it was, and the two must have different object
    // ids.
    c->blurX = 99;
    EXPECT_EQ(g.blurX, 3);
    EXPECT_NE(c->objectId(), g.objectId());
}
