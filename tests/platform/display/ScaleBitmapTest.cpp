/*
 * Draws a 30 x 30 picture of nine flat colours at other sizes into an offscreen bitmap, then reads
 * single pixels back to see which source cell landed where. The picture comes as a bitmap inside a
 * ScaleBitmap or as a vector Shape, and both go through the same render helper. Cells are 10 wide,
 * so a grid of {10, 10, 10, 10} falls exactly on their borders and a wrong slice shows as a wrong
 * colour. ScaleBitmap turns its scale into a draw size when the grid is set, while the Shape keeps
 * its scale.
 */
#include "support/PixelTestUtil.h"

#include "platform/core/Errors.h"
#include "platform/display/Graphics.h"
#include "platform/display/Renderer.h"
#include "platform/display/ScaleBitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::testing;

namespace {

// 30 x 30: nine 10 x 10 cells, each its own colour (row-major).
const std::uint32_t kCell[9] = {0xFF100000, 0xFF200000, 0xFF300000, 0xFF400000, 0xFF500000,
                                0xFF600000, 0xFF700000, 0xFF800000, 0xFF900000};

// Cells are filled row by row: column 2 of row 1 takes kCell[5] and starts at (20, 10).
std::shared_ptr<BitmapData> ninePatch() {
    auto bd = BitmapData::create(30, 30, true, 0);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) bd->fillRect({i * 10.0, j * 10.0, 10, 10}, kCell[j * 3 + i]);
    return bd;
}

// The target starts fully transparent, so a pixel the object did not reach reads as 0. Cairo
// writes straight to the bitmap's surface, which is why markChanged follows once the drawing is
// done.
std::shared_ptr<BitmapData> render(const DisplayObject& obj, int w, int h) {
    auto bd = BitmapData::create(w, h, true, 0);
    cairo_t* cr = cairo_create(bd->surface());
    Renderer::renderObject(obj, cr, Matrix{});
    cairo_destroy(cr);
    bd->markChanged();
    return bd;
}

} // namespace

// The grid leaves margins of 10 on every side. At 90 x 60 the middle column therefore grows from
// 10 to 70 and the middle row from 10 to 40, which puts the borders at x = 10 and 80 and at y = 10
// and 50.
TEST(ScaleBitmap, CornersKeepTheirSizeEdgesAndCentreStretch) {
    ScaleBitmap sb(ninePatch());
    sb.setScale9Grid(Rectangle{10, 10, 10, 10});
    sb.setSize(90, 60);
    EXPECT_DOUBLE_EQ(sb.width(), 90);
    EXPECT_DOUBLE_EQ(sb.height(), 60);
    auto bd = render(sb, 90, 60);
    struct Probe {
        int x, y, cell;
    };
    // The probes sit on both sides of the borders: x = 79 must still be a middle cell and x = 80
    // already a right one, so a slice that is off by one pixel fails.
    const Probe probes[] = {
        {0, 0, 0},   {9, 9, 0},  {10, 0, 1},  {79, 9, 1},  {80, 0, 2},  {89, 9, 2},  // top row
        {0, 10, 3},  {9, 49, 3}, {45, 30, 4}, {10, 10, 4}, {79, 49, 4}, {80, 10, 5}, // middle
        {89, 49, 5}, {0, 50, 6}, {9, 59, 6},  {50, 55, 7}, {80, 50, 8}, {89, 59, 8}, // bottom
    };
    for (auto& p : probes) EXPECT_EQ(bd->getPixel32(p.x, p.y), kCell[p.cell]) << p.x << "," << p.y;
}

TEST(ScaleBitmap, WithoutAGridTheWholePictureStretches) {
    ScaleBitmap sb(ninePatch());
    sb.setSize(90, 60);
    auto bd = render(sb, 90, 60);
    // The picture scales by 3 and 2, so (29, 19) is the last pixel of cell 0 and (30, 20) the
    // first of cell 4. Exact colours there also show that neighbouring cells are not blended.
    EXPECT_EQ(bd->getPixel32(29, 19), kCell[0]); // the corner cell is now 30 x 20
    EXPECT_EQ(bd->getPixel32(30, 20), kCell[4]);
    EXPECT_EQ(bd->getPixel32(89, 59), kCell[8]);
}

TEST(ScaleBitmap, AGridBeyondThePictureIsRefused) {
    // In turn: 10 + 25 = 35 passes the right edge at 30, 25 + 10 = 35 passes the bottom, and -1
    // starts left of the picture.
    const Rectangle bad[] = {{10, 10, 25, 10}, {10, 25, 10, 10}, {-1, 10, 10, 10}};
    for (auto& g : bad) {
        ScaleBitmap sb(ninePatch());
        EXPECT_THROW(sb.setScale9Grid(g), ArgumentError) << g.x << "," << g.y << "," << g.width << "," << g.height;
        // A refused grid must not stick: the bitmap stays without one.
        EXPECT_FALSE(sb.scale9Grid());
    }
    ScaleBitmap edge(ninePatch());
    // The limits are inclusive. A grid over the whole picture has margins of zero and is accepted.
    EXPECT_NO_THROW(edge.setScale9Grid(Rectangle{0, 0, 30, 30}));
}

// Two corners of 10 need 20 in each direction, so a size of 5 is held at 20 x 20. Nothing is left
// for the middle: cell 0 ends at 9, cell 8 starts at 10, and (20, 20) lies outside and stays
// transparent.
TEST(ScaleBitmap, NeverDrawsSmallerThanItsCorners) {
    ScaleBitmap sb(ninePatch());
    sb.setScale9Grid(Rectangle{10, 10, 10, 10});
    sb.setSize(5, 5);
    EXPECT_EQ(sb.contentBounds(), (Rectangle{0, 0, 20, 20}));
    auto bd = render(sb, 30, 30);
    EXPECT_EQ(bd->getPixel32(9, 9), kCell[0]);
    EXPECT_EQ(bd->getPixel32(10, 10), kCell[8]);
    EXPECT_EQ(bd->getPixel32(20, 20), 0u);
}

// The shown size, 30 * 2 by 30 * 3, becomes the draw size of 60 x 90 and the scale goes back to
// one.
TEST(ScaleBitmap, SettingTheGridDrawsAtTheShownSizeWithScaleOne) {
    ScaleBitmap sb(ninePatch());
    sb.setScaleX(2);
    sb.setScaleY(3);
    sb.setScale9Grid(Rectangle{10, 10, 10, 10});
    EXPECT_DOUBLE_EQ(sb.scaleX(), 1);
    EXPECT_DOUBLE_EQ(sb.scaleY(), 1);
    EXPECT_DOUBLE_EQ(sb.drawWidth(), 60);
    EXPECT_DOUBLE_EQ(sb.drawHeight(), 90);
    // With a grid set, a new width changes the draw size and not the scale. The right column then
    // starts at 100 - 10 = 90, so x = 89 still belongs to the stretched middle.
    sb.setWidth(100);
    EXPECT_DOUBLE_EQ(sb.width(), 100);
    EXPECT_DOUBLE_EQ(sb.scaleX(), 1);
    auto bd = render(sb, 100, 90);
    EXPECT_EQ(bd->getPixel32(95, 5), kCell[2]);
    EXPECT_EQ(bd->getPixel32(89, 5), kCell[1]);
}

TEST(ScaleBitmap, AScaledDrawingLeavesNoSeamBetweenItsSlices) {
    // An opaque picture drawn at 0.8 (and at other scales): the slice edges
    // fall between pixels; what lies under must not show through there.
    auto solid = BitmapData::create(30, 30, true, 0xFF336699);
    // At 0.75 the slice edge at 10 lands on 7.5, so two slices share pixel 7. If each covered half
    // of it, painting one over the other would give an alpha of only 0.75.
    for (double scale : {0.8, 0.75, 1.3, 0.55}) {
        ScaleBitmap sb(solid);
        sb.setScale9Grid(Rectangle{10, 10, 10, 10});
        sb.setSize(100, 60);
        sb.setScaleX(scale);
        sb.setScaleY(scale);
        const int w = static_cast<int>(100 * scale), h = static_cast<int>(60 * scale);
        auto bd = render(sb, w + 2, h + 2);
        // The loops stop before the last column and row, so the joins inside the picture are
        // judged and not its outer edge.
        for (int y = 0; y < h - 1; ++y)
            for (int x = 0; x < w - 1; ++x)
                ASSERT_EQ(bd->getPixel32(x, y), 0xFF336699u) << "scale " << scale << " at " << x << "," << y;
    }
}

namespace {

// The nine cells again, as a vector drawing.
std::shared_ptr<Shape> ninePatchDrawing() {
    auto s = std::make_shared<Shape>();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // The mask drops the alpha byte, as the fill takes a plain RGB colour. The fills still
            // come out opaque, so the pixels compare equal to the full kCell values.
            s->graphics()->beginFill(kCell[j * 3 + i] & 0xFFFFFF);
            s->graphics()->drawRect(i * 10.0, j * 10.0, 10, 10);
        }
    s->graphics()->endFill();
    return s;
}

} // namespace

TEST(ScaleBitmap, AScaledDrawingWithAGridKeepsItsCornersAndStretchesTheRest) {
    struct Case {
        const char* what;
        double scaleX, scaleY;
        // x of the left cells' right edge, of the right cells' left edge;
        // y of the top cells' bottom edge, of the bottom cells' top edge.
        double leftEnd, rightStart, topEnd, bottomStart;
    } cases[] = {
        {"grown", 3, 2, 10, 80, 10, 50},
        {"shrunk, corners still fit", 0.8, 1, 10, 14, 10, 20},
        // Shown 15 wide: the corners shrink alike to fit and the centre goes.
        {"too small for its corners", 0.5, 1, 7.5, 7.5, 10, 20},
    };
    // Grown, the width is 30 * 3 = 90 and the right corner starts at 80. Shrunk to 24, it starts
    // at 14. At 15 the two corners need 20 and get 7.5 each, while the height, still 30, keeps its
    // corners of 10.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto drawing = ninePatchDrawing();
        drawing->setScale9Grid(Rectangle{10, 10, 10, 10});
        drawing->setScaleX(c.scaleX);
        drawing->setScaleY(c.scaleY);
        Sprite holder;
        holder.addChild(drawing);
        EXPECT_DOUBLE_EQ(drawing->width(), 30 * c.scaleX) << "the size is the scaled drawing's";
        const int w = static_cast<int>(30 * c.scaleX), h = static_cast<int>(30 * c.scaleY);
        auto shot = render(holder, w, h);
        // Coordinates are cut to whole pixels. With both edges at 7.5 the probes read x = 6 and x
        // = 8 and skip pixel 7, which the two corners share.
        auto cellAt = [&](double x, double y) { return shot->getPixel32(int(x), int(y)); };
        // Just inside each band, away from the anti-aliased seams.
        EXPECT_EQ(cellAt(c.leftEnd - 1, c.topEnd - 1), kCell[0]);
        EXPECT_EQ(cellAt(c.rightStart + 0.5, c.topEnd - 1), kCell[2]);
        EXPECT_EQ(cellAt(c.leftEnd - 1, c.bottomStart + 0.5), kCell[6]);
        EXPECT_EQ(cellAt(c.rightStart + 0.5, c.bottomStart + 0.5), kCell[8]);
        // The centre is read only where it is wide enough: 4 pixels in the shrunk case, none in
        // the last.
        if (c.rightStart - c.leftEnd >= 3) {
            EXPECT_EQ(cellAt((c.leftEnd + c.rightStart) / 2, h / 2.0), kCell[4]);
        }
    }
    // Without a grid the whole drawing scales: the corner cell is 30 wide.
    auto drawing = ninePatchDrawing();
    drawing->setScaleX(3);
    Sprite holder;
    holder.addChild(drawing);
    auto shot = render(holder, 90, 30);
    // With the grid, x = 25 would lie past the 10 pixel corner and show cell 1.
    EXPECT_EQ(shot->getPixel32(25, 5), kCell[0]);
}
