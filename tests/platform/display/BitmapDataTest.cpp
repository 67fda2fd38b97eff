/*
 * Checks BitmapData through its public calls: colours go in and come out as straight 0xAARRGGBB
 * values, and the tests look at single pixels after each operation. Results that survive storage
 * unchanged are compared exactly, while those that pass through rounding go through near() with a
 * tolerance. Each test builds its own bitmaps, so the tests share no state and can run in any
 * order. Refusals are tested by the error type and, where scripts can see it, by message, name or
 * number.
 */
#include "support/PixelTestUtil.h"

#include "platform/core/Errors.h"
#include "platform/display/Filters.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::testing;

TEST(BitmapData, StartsFilledWithTheFillColour) {
    BitmapData t(4, 3, true, 0x80FF0000);
    EXPECT_EQ(t.width(), 4);
    EXPECT_EQ(t.height(), 3);
    // (3, 2) is the far corner of a 4 by 3 bitmap, so the fill has to reach the last pixel. Red
    // 255 at alpha 128 is stored as 128 and divides back to 255, which is why an exact comparison
    // holds here.
    EXPECT_EQ(t.getPixel32(3, 2), 0x80FF0000u);
    BitmapData o(4, 3, false, 0x00123456);
    EXPECT_EQ(o.getPixel32(0, 0), 0xFF123456u); // opaque bitmaps ignore alpha
    EXPECT_EQ(o.getPixel(0, 0), 0x123456u);
}

TEST(BitmapData, PixelsReadBackStraight) {
    const std::uint32_t values[] = {0xFFFFFFFF, 0x80FF0000, 0x4000FF00, 0x010000FF, 0x00000000, 0xC0123456, 0xFF000000};
    BitmapData bd(8, 1, true, 0);
    for (int i = 0; i < 7; ++i) bd.setPixel32(i, 0, values[i]);
    for (int i = 0; i < 7; ++i) {
        std::uint32_t got = bd.getPixel32(i, 0);
        // At alpha 0 the stored channels are all 0, so nothing of the colour can come back.
        // Elsewhere rounding shows: in 0xC0123456 red 18 is stored as 18 * 192 / 255 = 13.6, so
        // 14, and reads back as about 18.6. At alpha 1 a stored channel can only be 0 or 1, hence
        // the wide tolerance of 128.
        if (alphaOf(values[i]) == 0) EXPECT_EQ(got, 0u);
        else
            // Premultiplied storage loses precision only at low alpha.
            EXPECT_TRUE(near(got, values[i], alphaOf(values[i]) < 16 ? 128 : 2)) << std::hex << values[i] << " " << got;
    }
    // One step outside on either side: reading there gives transparent black instead of raising.
    EXPECT_EQ(bd.getPixel32(-1, 0), 0u);
    EXPECT_EQ(bd.getPixel32(8, 0), 0u);
    bd.setPixel32(100, 100, 0xFFFFFFFF); // outside: ignored
}

TEST(BitmapData, SetPixelKeepsAlpha) {
    BitmapData bd(1, 1, true, 0x80000000);
    bd.setPixel(0, 0, 0x00FF00);
    EXPECT_TRUE(near(bd.getPixel32(0, 0), 0x8000FF00u));
}

TEST(BitmapData, InvalidSizesAreRefused) {
    // 20000 by 1 has a long side and a small area, while 5000 by 5000 has shorter sides but 25
    // million pixels; both have to be refused, like zero and negative sides.
    const std::pair<int, int> sizes[] = {{0, 10}, {10, 0}, {-1, 5}, {20000, 1}, {5000, 5000}};
    for (auto [w, h] : sizes) {
        try {
            BitmapData bd(w, h);
            ADD_FAILURE() << w << "x" << h;
        } catch (const ArgumentError& e) {
            EXPECT_STREQ(e.what(), "Invalid BitmapData.");
        }
    }
}

TEST(BitmapData, DisposedBitmapRaisesOnUse) {
    auto bd = BitmapData::create(2, 2);
    int told = 0;
    bd->addChangeListener([&] { ++told; });
    // Disposing counts as a change, so the listener hears of it once. The object itself lives on
    // through its shared pointer and can still be asked whether it is disposed.
    bd->dispose();
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(bd->disposed());
    try {
        bd->width();
        ADD_FAILURE();
    } catch (const ArgumentError& e) {
        EXPECT_STREQ(e.what(), "Invalid BitmapData.");
        EXPECT_EQ(e.errorID(), 2015);
    }
    EXPECT_THROW(bd->getPixel32(0, 0), ArgumentError);
    EXPECT_THROW(bd->fillRect({0, 0, 1, 1}, 0), ArgumentError);
    EXPECT_THROW(bd->clone(), ArgumentError);
    BitmapData other(2, 2);
    // The disposed bitmap is the source here: a valid target must check what it reads from as well
    // as itself.
    EXPECT_THROW(other.copyPixels(*bd, {0, 0, 1, 1}, {}), ArgumentError);
    EXPECT_THROW(other.draw(*bd), ArgumentError);
    bd->dispose(); // twice is harmless
}

TEST(BitmapData, FillRectIsClippedToTheBitmap) {
    BitmapData bd(10, 10, true, 0);
    // Columns -5 to 2 and rows 5 to 104 are asked for, which leaves columns 0 to 2 and rows 5 to
    // 9. So (2, 5) is filled and (3, 5) is not.
    bd.fillRect({-5, 5, 8, 100}, 0xFF00FF00);
    EXPECT_EQ(bd.getPixel32(0, 9), 0xFF00FF00u);
    EXPECT_EQ(bd.getPixel32(2, 5), 0xFF00FF00u);
    EXPECT_EQ(bd.getPixel32(3, 5), 0u);
    EXPECT_EQ(bd.getPixel32(0, 4), 0u);
}

TEST(BitmapData, CopyPixelsReplacesOrMerges) {
    BitmapData src(2, 2, true, 0x80FF0000);
    BitmapData plain(4, 4, true, 0xFF0000FF);
    // Without merging, the half transparent red replaces the opaque blue, alpha included.
    plain.copyPixels(src, {0, 0, 2, 2}, {1, 1});
    EXPECT_TRUE(near(plain.getPixel32(1, 1), 0x80FF0000u));
    EXPECT_EQ(plain.getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(plain.getPixel32(3, 3), 0xFF0000FFu);
    BitmapData merged(4, 4, true, 0xFF0000FF);
    // The last argument asks for merging: red gives 255 * 128 / 255 = 128, the blue behind keeps
    // 255 * 127 / 255 = 127, and alpha adds up to 128 + 127 = 255.
    merged.copyPixels(src, {0, 0, 2, 2}, {1, 1}, nullptr, {}, true);
    std::uint32_t p = merged.getPixel32(2, 2);
    EXPECT_EQ(alphaOf(p), 255);
    EXPECT_NEAR(redOf(p), 128, 2);
    EXPECT_NEAR(blueOf(p), 127, 2);
}

TEST(BitmapData, CopyPixelsClipsBothSidesAndHandlesOverlap) {
    BitmapData bd(6, 1, true, 0);
    for (int x = 0; x < 6; ++x) bd.setPixel32(x, 0, 0xFF000000u | std::uint32_t(x));
    // A plain left to right copy in place would read columns 2 and 3 after overwriting them and
    // end in 0 1 0 1 0 1 instead of 0 1 0 1 2 3.
    bd.copyPixels(bd, {0, 0, 4, 1}, {2, 0}); // overlapping move to the right
    const std::uint32_t want[] = {0, 1, 0, 1, 2, 3};
    for (int x = 0; x < 6; ++x) EXPECT_EQ(bd.getPixel32(x, 0), 0xFF000000u | want[x]) << x;
    BitmapData dst(3, 3, true, 0);
    BitmapData src(3, 3, true, 0xFFFFFFFF);
    // Cutting one column and one row off the source area must shift the target by the same amount:
    // source pixel (0, 0) lands on (1, 1), and (0, 0) stays untouched.
    dst.copyPixels(src, {-1, -1, 3, 3}, {0, 0}); // source area partly outside the source
    EXPECT_EQ(dst.getPixel32(0, 0), 0u);
    EXPECT_EQ(dst.getPixel32(1, 1), 0xFFFFFFFFu);
    dst.copyPixels(src, {0, 0, 3, 3}, {2, 2}); // partly outside the destination
    EXPECT_EQ(dst.getPixel32(2, 2), 0xFFFFFFFFu);
}

TEST(BitmapData, CopyPixelsTakesAlphaFromTheAlphaBitmap) {
    BitmapData src(2, 1, true, 0xFFFF0000);
    BitmapData alpha(3, 1, true, 0);
    alpha.setPixel32(1, 0, 0xFF000000);
    alpha.setPixel32(2, 0, 0x80000000);
    BitmapData dst(2, 1, true, 0);
    // The alpha point {1, 0} pairs source column 0 with alpha column 1 and source column 1 with
    // alpha column 2. Were it ignored, the first pixel would take alpha 0 from column 0.
    dst.copyPixels(src, {0, 0, 2, 1}, {0, 0}, &alpha, {1, 0});
    EXPECT_EQ(dst.getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(near(dst.getPixel32(1, 0), 0x80FF0000u));
}

TEST(BitmapData, DrawBitmapWithMatrixColourTransformAndClip) {
    BitmapData src(2, 2, true, 0xFFFF0000);
    BitmapData dst(10, 10, true, 0);
    ColorTransform ct;
    ct.redMultiplier = 0;
    ct.blueOffset = 255;
    // The matrix doubles the source and moves it by 1, so it covers pixels 1 to 4 both ways, and
    // the clip keeps columns 0 to 3. The transform drops red and lifts blue from 0 to 255.
    dst.draw(src, Matrix{2, 0, 0, 2, 1, 1}, ct, BlendMode::Normal, Rectangle{0, 0, 4, 10});
    EXPECT_EQ(dst.getPixel32(1, 1), 0xFF0000FFu);
    EXPECT_EQ(dst.getPixel32(3, 4), 0xFF0000FFu);
    EXPECT_EQ(dst.getPixel32(4, 2), 0u); // clipped
    EXPECT_EQ(dst.getPixel32(0, 0), 0u);
    EXPECT_EQ(dst.getPixel32(1, 5), 0u); // beyond the scaled source
}

TEST(BitmapData, DrawBlendModesUseTheBackdrop) {
    struct Case {
        BlendMode mode;
        std::uint32_t want;
    };
    // Source and backdrop are both grey 128: Multiply gives 128 * 128 / 255 = 64, Screen 255 - 127
    // * 127 / 255 = 192 within the tolerance, and Add stops at 255. Erase and Alpha use just the
    // source's alpha, which is full, so one clears the backdrop and the other keeps it.
    const Case cases[] = {
        {BlendMode::Normal, 0xFF808080},     {BlendMode::Multiply, 0xFF404040}, {BlendMode::Screen, 0xFFBFBFBF},
        {BlendMode::Add, 0xFFFFFFFF},        {BlendMode::Darken, 0xFF808080},   {BlendMode::Lighten, 0xFF808080},
        {BlendMode::Difference, 0xFF000000}, {BlendMode::Erase, 0x00000000},    {BlendMode::Alpha, 0xFF808080},
    };
    for (auto& c : cases) {
        BitmapData src(1, 1, true, 0xFF808080);
        BitmapData dst(3, 1, true, 0xFF808080);
        dst.draw(src, std::nullopt, std::nullopt, c.mode);
        EXPECT_TRUE(near(dst.getPixel32(0, 0), c.want, 2))
            << blendModeName(c.mode) << " " << std::hex << dst.getPixel32(0, 0);
        EXPECT_EQ(dst.getPixel32(2, 0), 0xFF808080u) << blendModeName(c.mode); // beyond the source: untouched
    }
}

TEST(BitmapData, DrawIntoItselfUsesThePixelsAsTheyWere) {
    BitmapData bd(4, 1, true, 0);
    bd.setPixel32(0, 0, 0xFFFF0000);
    // If pixels were read while being written, the red put at column 1 would be read again for
    // column 2 and smear to the right.
    bd.draw(bd, Matrix::translation(1, 0));
    EXPECT_EQ(bd.getPixel32(1, 0), 0xFFFF0000u);
    EXPECT_EQ(bd.getPixel32(2, 0), 0u);
}

TEST(BitmapData, ColorBoundsFindOrAvoidAColour) {
    BitmapData bd(20, 20, true, 0);
    bd.setPixel32(3, 4, 0xFFFF0000);
    bd.setPixel32(10, 15, 0x80FF0000);
    // With false, the bounds enclose the pixels whose masked value differs from the colour, here
    // those with some alpha: columns 3 to 10 and rows 4 to 15, so 8 by 12.
    EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0, false), (Rectangle{3, 4, 8, 12}));
    EXPECT_EQ(bd.getColorBoundsRect(0xFFFFFFFF, 0xFFFF0000, true), (Rectangle{3, 4, 1, 1}));
    EXPECT_EQ(bd.getColorBoundsRect(0xFFFFFFFF, 0xFF00FF00, true), (Rectangle{}));
    EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0, true), (Rectangle{0, 0, 20, 20}));
}

TEST(BitmapData, PixelsTravelAsBigEndianArgb) {
    BitmapData bd(2, 2, true, 0);
    bd.setPixel32(1, 0, 0xFF102030);
    bd.setPixel32(0, 1, 0x80FF0000);
    auto bytes = bd.getPixels(bd.rect());
    ASSERT_EQ(bytes->length(), 16u);
    // Rows run from the top and pixels from the left at four bytes each, so pixel (1, 0) starts at
    // byte 4.
    EXPECT_EQ(bytes->bytes[4], 0xFF);
    EXPECT_EQ(bytes->bytes[5], 0x10);
    EXPECT_EQ(bytes->bytes[6], 0x20);
    EXPECT_EQ(bytes->bytes[7], 0x30);
    BitmapData copy(2, 2, true, 0);
    bytes->position = 0;
    copy.setPixels(copy.rect(), *bytes);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(copy.getPixel32(x, y), bd.getPixel32(x, y));
}

TEST(BitmapData, SetPixelsRunningOutOfBytesWritesWhatItHadAndRaises) {
    BitmapData bd(2, 2, true, 0);
    // Six bytes make one whole pixel and half of the next. The first is written before the error,
    // and the incomplete one leaves its pixel as it was.
    ByteArray bytes(std::vector<std::uint8_t>{0xFF, 0xFF, 0, 0, 0xFF, 0});
    try {
        bd.setPixels(bd.rect(), bytes);
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.name(), "EOFError");
    }
    EXPECT_EQ(bd.getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bd.getPixel32(1, 0), 0u);
}

TEST(BitmapData, ColorTransformChangesOnlyTheRect) {
    BitmapData bd(4, 1, true, 0xFF808080);
    ColorTransform ct;
    ct.redMultiplier = 2;
    ct.blueMultiplier = 0;
    ct.alphaMultiplier = 0.5;
    // In straight values red 128 * 2 is capped at 255, blue becomes 0 and alpha 255 * 0.5 rounds
    // to 128. The rectangle covers columns 1 and 2.
    bd.colorTransform({1, 0, 2, 1}, ct);
    EXPECT_EQ(bd.getPixel32(0, 0), 0xFF808080u);
    EXPECT_TRUE(near(bd.getPixel32(1, 0), 0x80FF8000u));
    EXPECT_EQ(bd.getPixel32(3, 0), 0xFF808080u);
    BitmapData clear(1, 1, true, 0);
    ColorTransform lift;
    lift.alphaOffset = 255;
    lift.redOffset = 255;
    // Offsets must reach fully transparent pixels too: alpha and red both go from 0 to 255, so
    // skipping empty pixels would be wrong.
    clear.colorTransform(clear.rect(), lift);
    EXPECT_EQ(clear.getPixel32(0, 0), 0xFFFF0000u);
}

TEST(BitmapData, CloneIsIndependent) {
    BitmapData bd(2, 2, false, 0xFF00FF00);
    auto c = bd.clone();
    c->setPixel32(0, 0, 0xFFFF0000);
    EXPECT_EQ(bd.getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(c->getPixel32(1, 1), 0xFF00FF00u);
    EXPECT_FALSE(c->transparent());
}

TEST(BitmapData, HitTestComparesAlphaWithTheThreshold) {
    BitmapData bd(4, 4, true, 0);
    bd.setPixel32(2, 2, 0x80FFFFFF);
    // The bitmap's corner is at (10, 10), so the point (12, 12) falls on pixel (2, 2). An alpha
    // equal to the threshold is a hit: 0x80 passes and 0x81 does not.
    EXPECT_TRUE(bd.hitTest({10, 10}, 0x80, Point{12, 12}));
    EXPECT_FALSE(bd.hitTest({10, 10}, 0x81, Point{12, 12}));
    EXPECT_FALSE(bd.hitTest({10, 10}, 1, Point{11, 12}));
    EXPECT_FALSE(bd.hitTest({10, 10}, 1, Point{0, 0}));
    // This rectangle covers pixels 1 and 2 both ways and so touches the set one; the next covers
    // pixels 0 and 1 and misses it.
    EXPECT_TRUE(bd.hitTest({10, 10}, 1, Rectangle{11, 11, 2, 2}));
    EXPECT_FALSE(bd.hitTest({10, 10}, 1, Rectangle{10, 10, 2, 2}));
}

TEST(BitmapData, ChangesReachListenersUntilRemoved) {
    BitmapData bd(2, 2);
    int told = 0;
    int token = bd.addChangeListener([&] { ++told; });
    auto v = bd.version();
    bd.setPixel32(0, 0, 0);
    EXPECT_EQ(told, 1);
    EXPECT_GT(bd.version(), v);
    bd.removeChangeListener(token);
    bd.fillRect(bd.rect(), 0);
    EXPECT_EQ(told, 1);
}
