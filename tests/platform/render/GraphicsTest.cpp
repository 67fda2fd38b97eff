/*
 * Checks the vector drawing class by recording fills, strokes, gradients and paths into a
 * Graphics, rendering them to a bitmap and reading single pixels back. Where only geometry
 * matters, bounds() and hitTest() are asked directly, without rendering. Pixels are compared as
 * 0xAARRGGBB with straight, not premultiplied, colour. Comparisons are exact where a pixel is
 * wholly covered or wholly untouched, and have a tolerance where a ramp is sampled or rounded.
 * Each test builds its own drawings, so the tests share no state and can run in any order.
 */
#include "support/PixelTestUtil.h"

#include "platform/render/RenderState.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ambrel;
using namespace ambrel::testing;

TEST(Graphics, FilledRectHasItsColourInsideAndNothingOutside) {
    Graphics g;
    g.beginFill(0xFF0000);
    g.drawRect(10, 10, 20, 20);
    g.endFill();
    auto bd = renderGraphics(g, 40, 40);
    EXPECT_EQ(bd->getPixel32(20, 20), 0xFFFF0000u);
    // The rectangle runs from 10 up to, but not including, 30: pixels 10 and 29 are the outermost
    // filled ones, 9 and 30 the first empty ones. Exact values also demand that edges on whole
    // pixels are not softened.
    EXPECT_EQ(bd->getPixel32(10, 10), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(29, 29), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(9, 20), 0u);
    EXPECT_EQ(bd->getPixel32(30, 20), 0u);
    EXPECT_EQ(bd->getPixel32(35, 35), 0u);
}

TEST(Graphics, FillAlphaGivesStraightColourAtThatAlpha) {
    Graphics g;
    g.beginFill(0x0000FF, 0.5);
    g.drawRect(0, 0, 10, 10);
    auto bd = renderGraphics(g, 10, 10); // an unfinished fill still draws
    std::uint32_t p = bd->getPixel32(5, 5);
    // 0.5 x 255 is 127.5, so either rounding is accepted. Blue must still read 255; a
    // premultiplied value would read about 128.
    EXPECT_NEAR(alphaOf(p), 128, 1);
    EXPECT_EQ(blueOf(p), 255);
    EXPECT_EQ(redOf(p), 0);
}

TEST(Graphics, OverlappingShapesOfOneFillCutHolesEvenOdd) {
    Graphics g;
    g.beginFill(0x00FF00);
    g.drawRect(0, 0, 30, 30);
    g.drawRect(10, 10, 10, 10);
    g.endFill();
    auto bd = renderGraphics(g, 30, 30);
    EXPECT_EQ(bd->getPixel32(5, 5), 0xFF00FF00u);
    // (15, 15) lies inside both rectangles, so two outlines enclose it, an even number, which
    // makes it a hole. Hit testing has to follow the same rule as painting, or clicks would land
    // in the hole.
    EXPECT_EQ(bd->getPixel32(15, 15), 0u);
    EXPECT_FALSE(g.hitTest(15, 15));
    EXPECT_TRUE(g.hitTest(5, 5));
}

TEST(Graphics, DrawPathWithNonZeroWindingFillsTheOverlap) {
    Graphics g;
    g.beginFill(0x00FF00);
    // Both squares run in the same direction, so the winding number in the inner one is 2.
    // Non-zero winding fills it, where the even-odd rule would leave a hole at (15, 15).
    g.drawPath({1, 2, 2, 2, 2, 1, 2, 2, 2, 2},
               {0, 0, 30, 0, 30, 30, 0, 30, 0, 0, 10, 10, 20, 10, 20, 20, 10, 20, 10, 10}, "nonZero");
    g.endFill();
    auto bd = renderGraphics(g, 30, 30);
    EXPECT_EQ(bd->getPixel32(15, 15), 0xFF00FF00u);
    EXPECT_EQ(bd->getPixel32(5, 5), 0xFF00FF00u);
}

TEST(Graphics, DrawPathUnderstandsCurvesAndWideCommands) {
    Graphics g;
    g.beginFill(0x000000);
    // wide move to (0,0), line to (40,0), curve through control (40,40) to (0,40), wide line to (0,0)
    g.drawPath({4, 2, 3, 5}, {99, 99, 0, 0, 40, 0, 40, 40, 0, 40, 99, 99, 0, 0});
    g.endFill();
    Rectangle b = g.bounds();
    EXPECT_DOUBLE_EQ(b.x, 0);
    EXPECT_DOUBLE_EQ(b.y, 0);
    // The 99s are the unused leading pair of each wide command. If they were read as coordinates,
    // the box would reach 99 instead of 40.
    EXPECT_NEAR(b.width, 40, 1e-9);
    EXPECT_NEAR(b.height, 40, 1e-9);
    EXPECT_TRUE(g.hitTest(20, 20));
    EXPECT_FALSE(g.hitTest(38, 38)); // outside the curve, which passes (30, 30)
}

TEST(Graphics, TruncatedPathDataStopsWithoutHarm) {
    Graphics g;
    g.beginFill(0x000000);
    // Command 6 finds a single number left, too few for even one point. The three commands before
    // it must survive: they leave the triangle (0,0), (10,0), (10,10), which contains (8, 2).
    g.drawPath({1, 2, 2, 6}, {0, 0, 10, 0, 10, 10, 1});
    EXPECT_TRUE(g.hitTest(8, 2));
    EXPECT_FALSE(g.bounds().isEmpty());
}

TEST(Graphics, LinearGradientRunsAcrossItsBox) {
    Graphics g;
    g.beginGradientFill("linear", {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, Matrix::gradientBox(100, 10));
    g.drawRect(0, 0, 100, 10);
    g.endFill();
    auto bd = renderGraphics(g, 100, 10);
    // Colours are sampled at pixel centres, so the end pixels are not pure: pixel 0 sits at 0.5 /
    // 100 of the ramp and has red near 254. That is why a tolerance of 4 is needed even at the
    // edges.
    EXPECT_TRUE(near(bd->getPixel32(0, 5), 0xFFFF0000u, 4)) << std::hex << bd->getPixel32(0, 5);
    EXPECT_TRUE(near(bd->getPixel32(99, 5), 0xFF0000FFu, 4)) << std::hex << bd->getPixel32(99, 5);
    EXPECT_TRUE(near(bd->getPixel32(50, 5), 0xFF7F007Fu, 4)) << std::hex << bd->getPixel32(50, 5);
}

TEST(Graphics, ATurnedGradientBoxRunsItsGradientAcrossTheBoxFromEdgeToEdge) {
    // Red to blue in a wide, flat box far from the origin (the main loading
    // screen's shade is 985 x 190 at (7, 410)): turned by a quarter turn the
    // gradient runs from the box's top to its bottom, whatever its width.
    const double pi = 3.14159265358979;
    const double X = 30, Y = 40, W = 400, H = 60;
    // The expected positions lie inside the box within two pixels of the edges where the ramp
    // starts and ends, and halfway along the other axis.
    struct Case {
        const char* what;
        double rotation;
        double firstX, firstY, lastX, lastY; // where the first and the last colour lie
    } cases[] = {
        {"unturned: left to right", 0, X + 1, Y + H / 2, X + W - 1, Y + H / 2},
        {"a quarter turn: top to bottom", pi / 2, X + W / 2, Y + 1, X + W / 2, Y + H - 1},
        {"a half turn: right to left", pi, X + W - 1, Y + H / 2, X + 1, Y + H / 2},
        {"a quarter turn back: bottom to top", -pi / 2, X + W / 2, Y + H - 1, X + W / 2, Y + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Graphics g;
        g.beginGradientFill("linear", {0xFF0000, 0x0000FF}, {1, 1}, {0, 255},
                            Matrix::gradientBox(W, H, c.rotation, X, Y));
        g.drawRect(X, Y, W, H);
        g.endFill();
        auto bd = renderGraphics(g, int(X + W + 10), int(Y + H + 10));
        const auto first = bd->getPixel32(int(c.firstX), int(c.firstY));
        const auto last = bd->getPixel32(int(c.lastX), int(c.lastY));
        const auto middle = bd->getPixel32(int(X + W / 2), int(Y + H / 2));
        // The tolerance is set by the short, 60-pixel ramp. In the quarter turn the first sample
        // is row 41, whose centre is 1.5 / 60 of the way down, already about 6 of 255 away from
        // pure red.
        EXPECT_TRUE(near(first, 0xFFFF0000u, 12)) << std::hex << first;
        EXPECT_TRUE(near(last, 0xFF0000FFu, 12)) << std::hex << last;
        EXPECT_TRUE(near(middle, 0xFF7F007Fu, 6)) << std::hex << middle;
    }
    // Along the turned gradient every row is one colour, and no two rows
    // next to each other differ by more than the steps of a 60-row ramp.
    Graphics g;
    // Both stops have the same colour and only alpha rises, so the alpha of a pixel tells directly
    // how far along the ramp it lies.
    g.beginGradientFill("linear", {0x000000, 0x000000}, {0, 1}, {0, 255}, Matrix::gradientBox(W, H, pi / 2, X, Y));
    g.drawRect(X, Y, W, H);
    g.endFill();
    auto bd = renderGraphics(g, int(X + W + 10), int(Y + H + 10));
    EXPECT_LE(alphaOf(bd->getPixel32(int(X + 5), int(Y))), 4) << "no edge at the top of the box";
    EXPECT_GE(alphaOf(bd->getPixel32(int(X + 5), int(Y + H - 1))), 250);
    for (int y = int(Y); y < int(Y + H); ++y) {
        // Two columns near opposite sides of the box, x 35 and x 425, must agree on each row; a
        // ramp that was skewed by the box's wide shape would differ between them.
        EXPECT_EQ(alphaOf(bd->getPixel32(int(X + 5), y)), alphaOf(bd->getPixel32(int(X + W - 5), y))) << y;
        // The row above the first one lies outside the rectangle, so there is no ramp step to
        // measure there.
        if (y == int(Y)) continue;
        const int step = int(alphaOf(bd->getPixel32(int(X + 5), y))) - int(alphaOf(bd->getPixel32(int(X + 5), y - 1)));
        // One row of a 60-row ramp is worth 255 / 60 = 4.25 alpha levels, which leaves a little
        // room for rounding but none for a visible band.
        EXPECT_LE(std::abs(step), 6) << y;
    }
}

TEST(Graphics, AThinGradientBoxTurnedByAQuarterTurnFarFromTheOriginStillFills) {
    // A loading bar: 360 x 8 at (320, 494), its gradient run downwards.
    Graphics g;
    g.beginGradientFill("linear", {0xFFE27A, 0xFF8A00, 0xB02A00}, {1, 1, 1}, {0, 120, 255},
                        Matrix::gradientBox(360, 8, 3.14159265358979 / 2, 320, 494));
    // The bar is narrower than its gradient box, 130 against 360, and ends at x = 450. Its corner
    // radius of 4 rounds only the ends, so column 380 is fully covered from top to bottom.
    g.drawRoundRect(320, 494, 130, 8, 8, 8);
    g.endFill();
    auto bd = renderGraphics(g, 700, 510);
    // The middle colour (ratio 120 of 255) on the row 8 x 120 / 255 = 3.8
    // below the bar's top; the first colour at its top, the last at its
    // bottom.
    const std::uint32_t mid = bd->getPixel32(380, 497);
    // Row 497 has its centre 3.5 / 8 down the box, at ratio 112 of 255. That is 93% of the way
    // from the first stop to the second, giving a green of about 144 against 0x8A = 138.
    EXPECT_GT(alphaOf(mid), 248) << std::hex << mid;
    EXPECT_GT(redOf(mid), 240) << std::hex << mid;
    EXPECT_NEAR(greenOf(mid), 0x8A, 12) << std::hex << mid;
    const std::uint32_t top = bd->getPixel32(380, 494), bottom = bd->getPixel32(380, 501);
    EXPECT_GT(greenOf(top), 0xC8) << std::hex << top;
    EXPECT_LT(redOf(bottom), 0xC8) << std::hex << bottom;
    EXPECT_LT(greenOf(bottom), 0x48) << std::hex << bottom;
    EXPECT_EQ(alphaOf(bd->getPixel32(500, 498)), 0); // past the bar's end
}

TEST(Graphics, LinearGradientPadsBeyondItsBoxAndHonoursRatios) {
    Graphics g;
    // Box covers x 20..80; ratio 128 puts the switch at the box's centre.
    g.beginGradientFill("linear", {0xFFFFFF, 0xFFFFFF, 0x000000}, {1, 1, 1}, {0, 128, 255},
                        Matrix::gradientBox(60, 10, 0, 20, 0));
    g.drawRect(0, 0, 100, 10);
    auto bd = renderGraphics(g, 100, 10);
    // x = 5 lies left of the box and takes the first colour, x = 95 lies right of it and takes the
    // last. x = 45 is at ratio 108, still between the two white stops, so it must be exactly
    // white.
    EXPECT_EQ(bd->getPixel32(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(bd->getPixel32(45, 5), 0xFFFFFFFFu);
    EXPECT_EQ(bd->getPixel32(95, 5), 0xFF000000u);
}

TEST(Graphics, RadialGradientGoesFromCentreToRim) {
    Graphics g;
    g.beginGradientFill("radial", {0xFFFFFF, 0x000000}, {1, 1}, {0, 255}, Matrix::gradientBox(100, 100));
    g.drawRect(0, 0, 100, 100);
    auto bd = renderGraphics(g, 100, 100);
    EXPECT_TRUE(near(bd->getPixel32(50, 50), 0xFFFFFFFFu, 6)) << std::hex << bd->getPixel32(50, 50);
    // The circle has its centre at (50, 50) and a radius of 50. Pixel 25 is 24.5 from the centre,
    // about half the radius, hence mid grey; the corner (0, 0) is about 70 away, beyond the rim.
    EXPECT_TRUE(near(bd->getPixel32(25, 50), 0xFF808080u, 6)) << std::hex << bd->getPixel32(25, 50);
    EXPECT_EQ(bd->getPixel32(0, 0), 0xFF000000u); // padded beyond the circle
}

TEST(Graphics, GradientAlphasApply) {
    Graphics g;
    g.beginGradientFill("linear", {0xFF0000, 0xFF0000}, {0, 1}, {0, 255}, Matrix::gradientBox(100, 10));
    g.drawRect(0, 0, 100, 10);
    auto bd = renderGraphics(g, 100, 10);
    EXPECT_LT(alphaOf(bd->getPixel32(1, 5)), 8);
    EXPECT_GT(alphaOf(bd->getPixel32(98, 5)), 248);
    EXPECT_NEAR(alphaOf(bd->getPixel32(50, 5)), 128, 4);
    // Red stays at 255 at half alpha because the two stops differ in alpha alone and the result is
    // read back as straight colour.
    EXPECT_EQ(redOf(bd->getPixel32(50, 5)), 255);
}

TEST(Graphics, LinearRgbInterpolationIsBrighterInTheMiddle) {
    // Renders the same red-to-green ramp with the given interpolation method and returns the pixel
    // at its middle, so the two methods can be compared at one point.
    auto mid = [](const std::string& method) {
        Graphics g;
        g.beginGradientFill("linear", {0xFF0000, 0x00FF00}, {1, 1}, {0, 255}, Matrix::gradientBox(100, 10), "pad",
                            method);
        g.drawRect(0, 0, 100, 10);
        return renderGraphics(g, 100, 10)->getPixel32(50, 5);
    };
    std::uint32_t rgb = mid("rgb"), lin = mid("linearRGB");
    EXPECT_NEAR(redOf(rgb), 127, 4);
    EXPECT_GT(redOf(lin), 170); // linear-light halfway is ~188 in sRGB
    EXPECT_GT(greenOf(lin), 170);
}

TEST(Graphics, BitmapFillRepeatsOrClampsTheBitmap) {
    auto tile = BitmapData::create(2, 1, true, 0);
    tile->setPixel32(0, 0, 0xFFFF0000);
    tile->setPixel32(1, 0, 0xFF0000FF);
    for (bool repeat : {true, false}) {
        Graphics g;
        g.beginBitmapFill(tile, std::nullopt, repeat, false);
        g.drawRect(0, 0, 6, 2);
        auto bd = renderGraphics(g, 6, 2);
        EXPECT_EQ(bd->getPixel32(0, 0), 0xFFFF0000u);
        EXPECT_EQ(bd->getPixel32(1, 1), 0xFF0000FFu);
        // Column 2 is the first one past the two-pixel bitmap. Repeating wraps it to column 0,
        // red; clamping holds the last column, blue. Column 5 is blue either way, since 5 mod 2 is
        // 1.
        EXPECT_EQ(bd->getPixel32(2, 0), repeat ? 0xFFFF0000u : 0xFF0000FFu);
        EXPECT_EQ(bd->getPixel32(5, 1), 0xFF0000FFu);
    }
}

TEST(Graphics, BitmapFillMatrixScalesTheBitmap) {
    auto tile = BitmapData::create(2, 1, true, 0);
    tile->setPixel32(0, 0, 0xFFFF0000);
    tile->setPixel32(1, 0, 0xFF0000FF);
    Graphics g;
    g.beginBitmapFill(tile, Matrix::scaling(4, 4), true, false);
    g.drawRect(0, 0, 16, 4);
    auto bd = renderGraphics(g, 16, 4);
    // The matrix maps bitmap pixels to shape units, so each bitmap pixel covers four columns: 0 to
    // 3 red, 4 to 7 blue, then red again from 8 as the bitmap repeats.
    EXPECT_EQ(bd->getPixel32(3, 2), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(4, 2), 0xFF0000FFu);
    EXPECT_EQ(bd->getPixel32(8, 2), 0xFFFF0000u);
}

TEST(Graphics, DisposedBitmapFillDrawsNothing) {
    auto tile = BitmapData::create(2, 2, true, 0xFFFF0000);
    Graphics g;
    g.beginBitmapFill(tile);
    g.drawRect(0, 0, 4, 4);
    // The bitmap is disposed after the fill was recorded but before it is rendered, so drawing has
    // to cope with the bitmap's state at that moment, not the one at recording time.
    tile->dispose();
    auto bd = renderGraphics(g, 4, 4);
    EXPECT_EQ(bd->getPixel32(1, 1), 0u);
    EXPECT_TRUE(g.hitTest(1, 1)); // the shape is still there
}

TEST(Graphics, StrokeBoundsIncludeHalfTheThickness) {
    Graphics g;
    g.lineStyle(4, 0x000000);
    g.moveTo(0, 0);
    g.lineTo(100, 0);
    Rectangle b = g.bounds();
    // Half of the thickness, 2, is added on all sides, also past the two ends: x runs from -2 to
    // 102, which makes the width 104.
    EXPECT_EQ(b, (Rectangle{-2, -2, 104, 4}));
}

TEST(Graphics, FillBoundsFollowCurvesNotControlPoints) {
    struct Case {
        const char* name;
        void (*draw)(Graphics&);
        Rectangle want;
    };
    const Case cases[] =
        {
            {"circle", [](Graphics& g) { g.drawCircle(50, 50, 10); }, {40, 40, 20, 20}},
            {"ellipse", [](Graphics& g) { g.drawEllipse(5, 10, 30, 20); }, {5, 10, 30, 20}},
            {"round rect", [](Graphics& g) { g.drawRoundRect(1, 2, 30, 40, 10); }, {1, 2, 30, 40}},
            {"quadratic",
             [](Graphics& g) {
        // At t = 0.5 the control point has a weight of one half, so the curve peaks at y = 0.5 x
        // 100 = 50, not at the control point's 100.
        g.moveTo(0, 0);
        g.curveTo(50, 100, 100, 0);
             },
             {0, 0, 100, 50}},
            {"cubic",
             [](Graphics& g) {
        // At t = 0.5 the two control points weigh 3/8 each, so the curve peaks at y = 0.75 x 40 =
        // 30.
        g.moveTo(0, 0);
        g.cubicCurveTo(0, 40, 100, 40, 100, 0);
             },
             {0, 0, 100, 30}},
               {"lone moveTo adds nothing",
                [](Graphics& g) {
        g.drawRect(0, 0, 10, 10);
        // No segment follows this move, so it must not stretch the bounds out to 500.
        g.moveTo(500, 500);
                },
                {0, 0, 10, 10}},
        };
    for (auto& c : cases) {
        Graphics g;
        g.beginFill(0);
        c.draw(g);
        g.endFill();
        Rectangle b = g.bounds();
        EXPECT_NEAR(b.x, c.want.x, 1e-9) << c.name;
        EXPECT_NEAR(b.y, c.want.y, 1e-9) << c.name;
        EXPECT_NEAR(b.width, c.want.width, 1e-9) << c.name;
        EXPECT_NEAR(b.height, c.want.height, 1e-9) << c.name;
    }
}

TEST(Graphics, HitTestCountsInvisibleFillsAndStrokes) {
    Graphics g;
    g.beginFill(0, 0); // invisible, still hit
    g.drawRect(0, 0, 10, 10);
    g.endFill();
    g.lineStyle(4, 0xFF0000);
    g.moveTo(50, 0);
    g.lineTo(50, 100);
    EXPECT_TRUE(g.hitTest(5, 5));
    // The stroke is 4 wide around x = 50 and so covers 48 to 52: 51 hits and 55 misses. (20, 5)
    // lies in the gap between the two shapes.
    EXPECT_TRUE(g.hitTest(51, 50));
    EXPECT_FALSE(g.hitTest(55, 50));
    EXPECT_FALSE(g.hitTest(20, 5));
    auto bd = renderGraphics(g, 60, 60);
    EXPECT_EQ(bd->getPixel32(5, 5), 0u);
}

TEST(Graphics, RoundRectCornersUseTheCornerEllipse) {
    Graphics g;
    g.beginFill(0xFFFFFF);
    g.drawRoundRect(0, 0, 40, 40, 20, 20);
    auto bd = renderGraphics(g, 40, 40);
    EXPECT_EQ(bd->getPixel32(0, 0), 0u);
    // The corner radius is 10. Even the inner corner of this pixel, (2, 2), is 11.3 away from the
    // arc's centre at (10, 10), so the pixel stays wholly empty.
    EXPECT_EQ(bd->getPixel32(1, 1), 0u);
    EXPECT_EQ(bd->getPixel32(20, 20), 0xFFFFFFFFu);
    EXPECT_EQ(bd->getPixel32(20, 0), 0xFFFFFFFFu);
    EXPECT_EQ(bd->getPixel32(0, 20), 0xFFFFFFFFu);
    // Different corner width and height: the flat top starts after ellipseWidth / 2.
    Graphics h;
    h.beginFill(0xFFFFFF);
    h.drawRoundRect(0, 0, 60, 40, 40, 10);
    auto bh = renderGraphics(h, 60, 40);
    EXPECT_EQ(alphaOf(bh->getPixel32(21, 0)), 255);
    // The corner radii here are 20 across and 5 down. If the smaller one were used for both
    // directions, the flat top would start at x = 5 and this pixel would be fully covered.
    EXPECT_LT(alphaOf(bh->getPixel32(5, 0)), 255);
}

TEST(Graphics, LineCapsDecideHowFarALinePassesItsEnds) {
    struct Case {
        const char* caps;
        int alphaPastEnd; // just beyond the end point, on the line's axis
    };
    for (auto c : {Case{"none", 0}, Case{"square", 255}, Case{"round", 255}}) {
        Graphics g;
        g.lineStyle(10, 0x000000, 1, false, "normal", c.caps);
        g.moveTo(10, 20);
        g.lineTo(30, 20);
        auto bd = renderGraphics(g, 50, 40);
        // The line ends at x = 30. Square and round caps reach half the thickness further, to 35
        // on the axis, and so cover pixel 32; with no cap it stays empty.
        EXPECT_EQ(alphaOf(bd->getPixel32(32, 20)), c.alphaPastEnd) << c.caps;
        EXPECT_EQ(alphaOf(bd->getPixel32(20, 20)), 255) << c.caps;
    }
}

TEST(Graphics, ClosedStrokeJoinsItsCorner) {
    // A closed square with miter joins fills its outer corner; an open one with butt caps leaves it empty.
    auto cornerAlpha = [](bool closed) {
        Graphics g;
        g.lineStyle(10, 0x000000, 1, false, "normal", "none", "miter");
        g.moveTo(10, 10);
        g.lineTo(40, 10);
        g.lineTo(40, 40);
        g.lineTo(10, 40);
        // Returning exactly to (10, 10) is what closes the outline, with no explicit close
        // command. The miter join then reaches out to (5, 5) and covers pixel (6, 6). Ending at
        // (10, 11) leaves two butt ends, and neither covers that pixel.
        g.lineTo(10, closed ? 10 : 11);
        return alphaOf(renderGraphics(g, 50, 50)->getPixel32(6, 6));
    };
    EXPECT_EQ(cornerAlpha(true), 255);
    EXPECT_EQ(cornerAlpha(false), 0);
}

TEST(Graphics, UnscaledLinesKeepTheirWidthUnderScaling) {
    auto widthAt = [](const std::string& scaleMode) {
        Graphics g;
        g.lineStyle(2, 0x000000, 1, false, scaleMode, "none");
        g.moveTo(0, 10);
        g.lineTo(20, 10);
        auto bd = renderGraphics(g, 80, 80, Matrix::scaling(4, 4));
        int n = 0;
        // Counts the rows that are more than half opaque in a column through the middle of the
        // line. At scale 4 a thickness of 2 covers 8 rows, and 2 when the width is not scaled.
        for (int y = 0; y < 80; ++y) n += alphaOf(bd->getPixel32(40, y)) > 128;
        return n;
    };
    EXPECT_EQ(widthAt("normal"), 8);
    EXPECT_EQ(widthAt("none"), 2);
}

TEST(Graphics, StrokesDrawnDuringAFillLieAboveIt) {
    Graphics g;
    g.lineStyle(4, 0xFF0000);
    g.beginFill(0x0000FF);
    g.drawRect(10, 10, 20, 20);
    g.endFill();
    auto bd = renderGraphics(g, 40, 40);
    // The outline straddles the rectangle's edge from 8 to 12, so pixel 10 belongs to both fill
    // and stroke. Red there shows that the stroke is painted last, although its style was set
    // first.
    EXPECT_EQ(bd->getPixel32(10, 20), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(20, 20), 0xFF0000FFu);
}

TEST(Graphics, ClearForgetsDrawingAndStyles) {
    Graphics g;
    g.lineStyle(2, 0);
    g.beginFill(0xFF0000);
    g.drawRect(0, 0, 10, 10);
    EXPECT_FALSE(g.empty());
    g.clear();
    EXPECT_TRUE(g.empty());
    EXPECT_TRUE(g.bounds().isEmpty());
    g.lineTo(10, 10); // no line style and no fill: nothing
    EXPECT_TRUE(g.empty());
}

TEST(Graphics, NaNThicknessTurnsLinesOff) {
    Graphics g;
    g.lineStyle(3, 0);
    // Called without arguments, this cancels the thickness of 3 set above, so the line below
    // leaves nothing recorded.
    g.lineStyle();
    g.moveTo(0, 0);
    g.lineTo(10, 10);
    EXPECT_TRUE(g.empty());
}

TEST(Graphics, EveryChangeReachesTheChangeListener) {
    Graphics g;
    int changes = 0;
    g.setChangeListener([&] { ++changes; });
    g.beginFill(0);
    g.drawRect(0, 0, 1, 1);
    g.endFill();
    // Three calls must give at least three notifications, and more are allowed. For clear() the
    // count is exact: one.
    EXPECT_GE(changes, 3);
    int before = changes;
    g.clear();
    EXPECT_EQ(changes, before + 1);
}

TEST(Graphics, MaskShapeRenderStatePaintsEveryFillOpaque) {
    Graphics g;
    g.beginFill(0x123456, 0);
    g.drawRect(0, 0, 10, 10);
    auto bd = BitmapData::create(10, 10, true, 0);
    cairo_t* cr = cairo_create(bd->surface());
    // The fill has alpha 0 and would normally leave no trace; as a mask shape only its outline
    // counts, so it must come out at full alpha. The drawing is done by hand here to pass the
    // render state in.
    RenderState rs;
    rs.maskShape = true;
    g.draw(cr, &rs);
    cairo_destroy(cr);
    // Cairo wrote straight to the surface, bypassing the bitmap's own setters, so the bitmap is
    // told of the change before its pixels are read.
    bd->markChanged();
    EXPECT_EQ(alphaOf(bd->getPixel32(5, 5)), 255);
}

TEST(Graphics, PixelChangesOfAFillBitmapCountAsChanges) {
    auto tile = BitmapData::create(2, 2, true, 0xFFFF0000);
    int changes = 0;
    {
        Graphics g;
        g.beginBitmapFill(tile);
        g.drawRect(0, 0, 4, 4);
        // The listener is set after the drawing calls, so the count of 1 below can come only from
        // the bitmap's pixel change.
        g.setChangeListener([&] { ++changes; });
        tile->setPixel32(0, 0, 0xFF00FF00);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(renderGraphics(g, 4, 4)->getPixel32(2, 2), 0xFF00FF00u);
        g.clear();
        // clear() notifies the listener itself, so the counter is reset before checking that the
        // released bitmap no longer reports anything.
        changes = 0;
        tile->setPixel32(0, 0, 0xFF0000FF);
        EXPECT_EQ(changes, 0); // no longer used
        // Ties the bitmap to the Graphics once more, so that the Graphics is destroyed while its
        // fill is still in use. The write after the block then must not reach the destroyed
        // object.
        g.beginBitmapFill(tile);
    }
    tile->setPixel32(1, 1, 0); // the Graphics is gone: nothing to tell
}
