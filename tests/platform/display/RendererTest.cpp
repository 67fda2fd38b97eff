/*
 * Draws small scenes and checks single pixels of the result, chosen just inside and just outside
 * the edges where a step of the renderer should show. The tests take three ways in: render() draws
 * one object with its own transform onto a bitmap, Renderer::renderStage draws a whole stage onto
 * a cairo surface scaled to the screen, and BitmapData::draw draws an object without its own
 * transform. Expected values are straight ARGB, with a tolerance where alpha or blending rounds.
 * The stage tests draw to one surface repeatedly, so what an earlier frame left there matters.
 */
#include "support/PixelTestUtil.h"

#include "platform/core/Errors.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Filters.h"
#include "platform/display/Renderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"

#include <gtest/gtest.h>

using namespace ambrel;
using namespace ambrel::testing;

namespace {

// The rectangle is in the sprite's own coordinates: x and y place the drawing inside the sprite
// and leave its position at 0. `alpha` belongs to the fill and is separate from the object's
// alpha.
SpriteRef rectSprite(double x, double y, double w, double h, std::uint32_t colour, double alpha = 1) {
    auto s = std::make_shared<Sprite>();
    s->graphics()->beginFill(colour, alpha);
    s->graphics()->drawRect(x, y, w, h);
    s->graphics()->endFill();
    return s;
}

ShapeRef rectShape(double x, double y, double w, double h, std::uint32_t colour, double alpha = 1) {
    auto s = std::make_shared<Shape>();
    s->graphics()->beginFill(colour, alpha);
    s->graphics()->drawRect(x, y, w, h);
    return s;
}

// Renders obj (with its own transform) onto a clear bitmap.
std::shared_ptr<BitmapData> render(const DisplayObject& obj, int w, int h, std::uint32_t background = 0) {
    // The cairo context draws straight into the bitmap's own surface, so no copy is needed
    // afterwards.
    auto bd = BitmapData::create(w, h, true, background);
    cairo_t* cr = cairo_create(bd->surface());
    Renderer::renderObject(obj, cr, Matrix{});
    cairo_destroy(cr);
    // Cairo wrote the pixels without going through a BitmapData method, so the bitmap is told once
    // the drawing has ended.
    bd->markChanged();
    return bd;
}

} // namespace

TEST(Renderer, ObjectsDrawThroughTheirTransforms) {
    auto parent = std::make_shared<Sprite>();
    auto child = rectSprite(0, 0, 10, 10, 0xFF0000);
    child->setX(10);
    child->setY(20);
    child->setScaleX(2);
    parent->addChild(child);
    parent->setX(5);
    auto bd = render(*parent, 60, 60);
    // The child spans 10 pixels scaled by 2 from x = 10 + 5, so it covers x 15 to 35 and y 20 to
    // 30. The four probes sit on both sides of its left and right edges.
    EXPECT_EQ(bd->getPixel32(15, 20), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(34, 29), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(35, 25), 0u);
    EXPECT_EQ(bd->getPixel32(14, 25), 0u);
    child->setRotation(90); // now covers x in [5, 15) below y = 20
    auto rotated = render(*parent, 60, 60);
    // The doubled side now points down, covering y 20 to 40.
    EXPECT_EQ(rotated->getPixel32(10, 35), 0xFFFF0000u);
    EXPECT_EQ(rotated->getPixel32(20, 25), 0u);
}

TEST(Renderer, InvisibleObjectsAndTheirChildrenDoNotDraw) {
    auto parent = rectSprite(0, 0, 10, 10, 0xFF0000);
    parent->addChild(rectSprite(10, 0, 10, 10, 0x00FF00));
    parent->setVisible(false);
    auto bd = render(*parent, 20, 10);
    // Looks for pixels whose alpha differs from 0; an empty rectangle means that neither the
    // parent nor its visible child left a mark.
    EXPECT_EQ(bd->getColorBoundsRect(0xFF000000, 0, false), Rectangle{});
}

TEST(Renderer, AlphaMultipliesDownTheTreePerObject) {
    auto parent = std::make_shared<Sprite>();
    auto a = rectSprite(0, 0, 20, 10, 0xFF0000);
    auto b = rectSprite(10, 0, 20, 10, 0xFF0000);
    b->setAlpha(0.5);
    parent->addChild(a);
    parent->addChild(b);
    parent->setAlpha(0.5);
    auto bd = render(*parent, 40, 10);
    EXPECT_NEAR(alphaOf(bd->getPixel32(5, 5)), 128, 2);  // 0.5
    EXPECT_NEAR(alphaOf(bd->getPixel32(25, 5)), 64, 2);  // 0.5 * 0.5
    EXPECT_NEAR(alphaOf(bd->getPixel32(15, 5)), 160, 3); // each child blends on its own: 0.5 + 0.25 * 0.5
    // Reading back divides the alpha out again, so red is full however faint the pixel.
    EXPECT_EQ(redOf(bd->getPixel32(15, 5)), 255);
}

TEST(Renderer, LayerBlendAppliesAlphaToTheGroupAsAWhole) {
    auto parent = std::make_shared<Sprite>();
    parent->addChild(rectSprite(0, 0, 20, 10, 0xFF0000));
    parent->addChild(rectSprite(10, 0, 20, 10, 0xFF0000));
    parent->setAlpha(0.5);
    parent->setBlendMode(BlendMode::Layer);
    auto bd = render(*parent, 40, 10);
    // The children are joined before the alpha applies, so their overlap is as opaque as the rest.
    // Blended one by one it would reach 0.5 + 0.5 * 0.5 = 0.75, or 191.
    EXPECT_NEAR(alphaOf(bd->getPixel32(15, 5)), 128, 2);
    EXPECT_NEAR(alphaOf(bd->getPixel32(5, 5)), 128, 2);
}

TEST(Renderer, ColourTransformRecoloursContent) {
    auto s = rectSprite(0, 0, 10, 10, 0xFF0000);
    ColorTransform ct;
    // Red is multiplied away and blue raised to 255, which turns 0xFF0000 into 0x0000FF; the alpha
    // is untouched.
    ct.redMultiplier = 0;
    ct.blueOffset = 255;
    s->setColorTransform(ct);
    auto parent = std::make_shared<Sprite>();
    parent->addChild(s);
    auto bd = render(*parent, 20, 10);
    EXPECT_EQ(bd->getPixel32(5, 5), 0xFF0000FFu);
    EXPECT_EQ(bd->getPixel32(15, 5), 0u); // offsets colour only what was drawn
}

TEST(Renderer, BlendModesMixWithWhatIsBelow) {
    struct Case {
        BlendMode mode;
        std::uint32_t want;
    };
    // Grey 128 over grey 128 makes the sums easy to follow: multiply gives 128 * 128 / 255 = 64,
    // screen 255 - 127 * 127 / 255, about 191, add 256 held at 255, and difference 0.
    const Case cases[] = {
        {BlendMode::Normal, 0xFF808080}, {BlendMode::Multiply, 0xFF404040},   {BlendMode::Screen, 0xFFBFBFBF},
        {BlendMode::Add, 0xFFFFFFFF},    {BlendMode::Difference, 0xFF000000},
    };
    for (auto& c : cases) {
        auto parent = rectSprite(0, 0, 20, 10, 0x808080);
        auto top = rectSprite(0, 0, 10, 10, 0x808080);
        top->setBlendMode(c.mode);
        parent->addChild(top);
        auto bd = render(*parent, 20, 10);
        EXPECT_TRUE(near(bd->getPixel32(5, 5), c.want))
            << blendModeName(c.mode) << std::hex << " " << bd->getPixel32(5, 5);
        // The right half is not under the top sprite and must keep the plain grey, whatever the
        // mode.
        EXPECT_EQ(bd->getPixel32(15, 5), 0xFF808080u) << blendModeName(c.mode);
    }
}

TEST(Renderer, EraseAndAlphaActOnTheParentLayer) {
    auto layer = rectSprite(0, 0, 30, 10, 0xFFFFFF);
    // The layer gives the children a surface of their own. Erase and alpha act on the white there,
    // and only the result is laid over the blue backdrop.
    layer->setBlendMode(BlendMode::Layer);
    auto eraser = rectSprite(0, 0, 10, 10, 0x000000);
    eraser->setBlendMode(BlendMode::Erase);
    // An alpha-blended child contributes its alpha and not its colour: 0.5 leaves half of the
    // white, which over blue makes 0x8080FF.
    auto fader = rectSprite(20, 0, 10, 10, 0x000000, 0.5);
    fader->setBlendMode(BlendMode::Alpha);
    layer->addChild(eraser);
    layer->addChild(fader);
    auto bd = render(*layer, 30, 10, 0xFF0000FF);
    EXPECT_EQ(bd->getPixel32(5, 5), 0xFF0000FFu);  // erased down to the backdrop
    EXPECT_EQ(bd->getPixel32(15, 5), 0xFFFFFFFFu); // untouched
    EXPECT_TRUE(near(bd->getPixel32(25, 5), 0xFF8080FFu, 3)) << std::hex << bd->getPixel32(25, 5); // half faded
    // Without a layer parent, erase has nothing of its own to erase.
    auto plain = rectSprite(0, 0, 30, 10, 0xFFFFFF);
    auto eraser2 = rectSprite(0, 0, 10, 10, 0x000000);
    eraser2->setBlendMode(BlendMode::Erase);
    plain->addChild(eraser2);
    EXPECT_EQ(render(*plain, 30, 10, 0xFF0000FF)->getPixel32(5, 5), 0xFFFFFFFFu);
}

TEST(Renderer, MaskClipsToItsShapeAndIsNotDrawnItself) {
    auto parent = std::make_shared<Sprite>();
    auto content = rectSprite(0, 0, 40, 40, 0xFF0000);
    auto mask = rectShape(10, 10, 10, 10, 0x0000FF, 0); // invisible fills still mask
    parent->addChild(content);
    parent->addChild(mask);
    // The mask remains a child of `parent` with its own position, which is why moving it later
    // shifts the window and not the content.
    content->setMask(mask);
    auto bd = render(*parent, 40, 40);
    EXPECT_EQ(bd->getPixel32(15, 15), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(5, 5), 0u);
    EXPECT_EQ(bd->getPixel32(25, 25), 0u);
    // Moving the mask moves the window.
    mask->setX(20);
    // The mask's drawing starts at 10, so the window is now x 30 to 40, with y 10 to 20 as before.
    auto moved = render(*parent, 40, 40);
    EXPECT_EQ(moved->getPixel32(15, 15), 0u);
    EXPECT_EQ(moved->getPixel32(35, 15), 0xFFFF0000u);
}

TEST(Renderer, CachedMaskOfCachedContentMasksByAlpha) {
    auto parent = std::make_shared<Sprite>();
    auto content = rectSprite(0, 0, 20, 10, 0xFF0000);
    auto mask = rectSprite(0, 0, 20, 10, 0x000000, 0.5);
    parent->addChild(content);
    parent->addChild(mask);
    content->setMask(mask);
    auto shapeMasked = render(*parent, 20, 10);
    EXPECT_EQ(alphaOf(shapeMasked->getPixel32(5, 5)), 255); // shape mask: alpha does not matter
    // With both objects cached the mask's alpha counts: 0.5 of 255 is about 128. The same scene
    // without caching gave 255 above.
    content->setCacheAsBitmap(true);
    mask->setCacheAsBitmap(true);
    auto alphaMasked = render(*parent, 20, 10);
    EXPECT_NEAR(alphaOf(alphaMasked->getPixel32(5, 5)), 128, 2);
}

TEST(Renderer, ScrollRectClipsAndScrolls) {
    auto s = std::make_shared<Sprite>();
    s->graphics()->beginFill(0xFF0000);
    s->graphics()->drawRect(0, 0, 100, 100);
    s->graphics()->beginFill(0x00FF00);
    s->graphics()->drawRect(50, 50, 10, 10);
    // The window starts at (50, 50) of the content and lands on the object's origin, so with x = 5
    // it fills x 5 to 25 and y 0 to 20. The pixel at (20, 15) shows content from (65, 65), past
    // the green square.
    s->setScrollRect(Rectangle{50, 50, 20, 20});
    s->setX(5);
    auto bd = render(*s, 40, 40);
    EXPECT_EQ(bd->getPixel32(6, 1), 0xFF00FF00u); // (50, 50) now at the object's origin
    EXPECT_EQ(bd->getPixel32(20, 15), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(25, 5), 0u); // beyond the 20 x 20 window
    EXPECT_EQ(bd->getPixel32(2, 5), 0u);
}

TEST(Renderer, FiltersDrawAroundTheObjectWithinTheirOutputRectangle) {
    auto parent = std::make_shared<Sprite>();
    auto s = rectSprite(0, 0, 20, 20, 0xFF0000);
    s->setX(20);
    s->setY(20);
    s->setFilters({std::make_shared<GlowFilter>(0x00FF00, 1, 8, 8, 2, 1)});
    parent->addChild(s);
    auto bd = render(*parent, 60, 60);
    EXPECT_EQ(bd->getPixel32(30, 30), 0xFFFF0000u);
    // Three pixels left of the sprite, which covers 20 to 40 both ways, and so within the reach of
    // the glow.
    EXPECT_GT(alphaOf(bd->getPixel32(17, 30)), 0);
    EXPECT_GT(greenOf(bd->getPixel32(17, 30)), 200);
    // Glow of blur 8, quality 1 reaches 4 pixels: nothing beyond.
    Rectangle reach{16, 16, 28, 28};
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (!reach.contains(x + 0.5, y + 0.5)) {
                ASSERT_EQ(bd->getPixel32(x, y), 0u) << x << "," << y;
            }
}

TEST(Renderer, FilteredObjectFadesAsAWhole) {
    auto s = rectSprite(0, 0, 10, 10, 0xFF0000);
    s->setFilters({std::make_shared<BlurFilter>(2, 2, 1)});
    s->setAlpha(0.5);
    s->setX(5);
    s->setY(5);
    auto bd = render(*s, 20, 20);
    // Ten pixels in from the origin is the middle of the sprite, too far from its edges for a blur
    // of 2 to thin it. What remains is the object's alpha, 0.5 of 255.
    EXPECT_NEAR(alphaOf(bd->getPixel32(10, 10)), 128, 2);
}

TEST(Renderer, BitmapSmoothingBlendsScaledPixels) {
    auto pixels = BitmapData::create(2, 1, true, 0);
    pixels->setPixel32(0, 0, 0xFFFF0000);
    pixels->setPixel32(1, 0, 0xFF0000FF);
    for (bool smooth : {false, true}) {
        auto b = std::make_shared<Bitmap>(pixels, "auto", smooth);
        b->setScaleX(20);
        b->setScaleY(20);
        auto bd = render(*b, 40, 20);
        // The two source pixels meet at x = 20. Just before that, smoothing already mixes in blue,
        // while without it the nearest source pixel, the red one, is taken whole.
        std::uint32_t mid = bd->getPixel32(18, 10);
        if (smooth) {
            EXPECT_GT(blueOf(mid), 20) << std::hex << mid;
            EXPECT_GT(redOf(mid), 20) << std::hex << mid;
        } else {
            EXPECT_EQ(mid, 0xFFFF0000u);
        }
        EXPECT_EQ(blueOf(bd->getPixel32(5, 10)), 0) << smooth; // far from the blue pixel
    }
}

TEST(Renderer, SmoothedBitmapKeepsOpaqueEdges) {
    // Smoothing blends neighbouring pixels, not the transparent outside.
    auto pixels = BitmapData::create(2, 1, true, 0);
    pixels->setPixel32(0, 0, 0xFFFF0000);
    pixels->setPixel32(1, 0, 0xFF0000FF);
    auto b = std::make_shared<Bitmap>(pixels, "auto", true);
    b->setScaleX(20);
    b->setScaleY(20);
    auto bd = render(*b, 40, 20);
    // These probes lie further out than the centres of the two source pixels, where smoothing has
    // no neighbour to blend with. Fading towards the outside would lower their alpha.
    EXPECT_EQ(bd->getPixel32(1, 10), 0xFFFF0000u);
    EXPECT_EQ(bd->getPixel32(38, 10), 0xFF0000FFu);
    EXPECT_EQ(alphaOf(bd->getPixel32(20, 0)), 255);
}

TEST(Renderer, StageDrawsItsColourAndScalesToTheScreen) {
    auto stage = std::make_shared<Stage>(1600, 720);
    stage->setColor(0x336699);
    stage->setScreenSize(800, 600); // showAll: scale 0.5, letterboxed vertically
    auto s = rectSprite(0, 0, 100, 100, 0xFF0000);
    stage->addChild(s);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 800, 600);
    ASSERT_TRUE(Renderer::renderStage(*stage, screen));
    auto px = [&](int x, int y) {
        // Cairo may hold back drawing, so the surface is flushed before its memory is read.
        cairo_surface_flush(screen);
        // The stride is in bytes and may exceed the width; dividing by 4 turns it into a step of
        // whole pixels.
        return reinterpret_cast<std::uint32_t*>(
            cairo_image_surface_get_data(screen))[y * cairo_image_surface_get_stride(screen) / 4 + x];
    };
    // The scale is the smaller of 800 / 1600 and 600 / 720. At 0.5 the stage is 360 high on the
    // screen, and the sprite covers x 0 to 50 and y 120 to 170.
    Point origin = stage->stageToScreenPoint({0, 0});
    EXPECT_NEAR(origin.y, 120, 1e-9); // (600 - 360) / 2
    EXPECT_EQ(px(25, 145), 0xFFFF0000u);
    EXPECT_EQ(px(55, 145), 0xFF336699u);
    EXPECT_EQ(px(10, 10), 0xFF336699u); // the letterbox shows the stage colour
    // Nothing changed: the surface is left alone.
    reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(screen))[0] = 0xFF00FF00u;
    // Cairo has to be told of pixels written behind its back. The green one is a marker that a
    // redraw would wipe out.
    cairo_surface_mark_dirty(screen);
    EXPECT_FALSE(Renderer::renderStage(*stage, screen));
    EXPECT_EQ(px(0, 0), 0xFF00FF00u);
    // A change anywhere below the stage asks for a new frame.
    s->setX(200);
    EXPECT_TRUE(stage->needsRender());
    EXPECT_TRUE(Renderer::renderStage(*stage, screen));
    // Stage x 200 to 300 is 100 to 150 on the screen, so the old place must show the stage colour
    // again and the new one the sprite.
    EXPECT_EQ(px(25, 145), 0xFF336699u);
    EXPECT_EQ(px(125, 145), 0xFFFF0000u);
    cairo_surface_destroy(screen);
}

TEST(Renderer, StageScaleGrowsFilters) {
    auto stage = std::make_shared<Stage>(100, 100);
    // A screen of twice the size scales by 2, so the sprite covers 80 to 120 both ways on the
    // screen.
    stage->setScreenSize(200, 200);
    auto s = rectSprite(0, 0, 20, 20, 0xFF0000);
    s->setX(40);
    s->setY(40);
    s->setFilters({std::make_shared<GlowFilter>(0x00FF00, 1, 4, 4, 2, 1)});
    stage->addChild(s);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    Renderer::renderStage(*stage, screen);
    cairo_surface_flush(screen);
    auto* d = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(screen));
    int stride = cairo_image_surface_get_stride(screen) / 4;
    // The glow of blur 4 reaches 2 stage pixels: 4 screen pixels at scale 2.
    EXPECT_GT(greenOf(d[100 * stride + 77]), 0x80);
    // Six pixels left of the sprite, past the scaled reach of 4, the untouched white of the stage
    // shows.
    EXPECT_EQ(d[100 * stride + 74], 0xFFFFFFFFu);
    cairo_surface_destroy(screen);
}

TEST(BitmapDataDraw, LeavesOutTheSourcesOwnTransformButKeepsItsChildrens) {
    auto source = rectSprite(0, 0, 10, 10, 0xFF0000);
    // Had this position counted, the source would fall outside the 40-pixel bitmap and nothing
    // would be drawn.
    source->setX(100);
    source->setAlpha(0.5);
    source->setBlendMode(BlendMode::Multiply);
    source->setFilters({std::make_shared<GlowFilter>(0x00FF00, 1, 8, 8, 2)});
    auto child = rectSprite(0, 0, 10, 10, 0x0000FF);
    child->setX(20);
    child->setAlpha(0.5);
    child->setFilters({std::make_shared<GlowFilter>(0x00FF00, 1, 8, 8, 2)});
    source->addChild(child);
    BitmapData bd(40, 20, true, 0);
    bd.draw(*source);
    EXPECT_EQ(bd.getPixel32(5, 5), 0xFFFF0000u);        // own alpha and blend left out
    EXPECT_EQ(bd.getPixel32(12, 5), 0u);                // own glow left out
    EXPECT_NEAR(alphaOf(bd.getPixel32(25, 5)), 128, 2); // the child's alpha kept
    // Two pixels left of the child, which covers x 20 to 30, and eight right of the source, so the
    // green can only be the child's glow.
    EXPECT_GT(greenOf(bd.getPixel32(18, 5)), 0);        // and its glow
}

TEST(BitmapDataDraw, MatrixClipAndColourTransformApply) {
    auto source = rectSprite(0, 0, 10, 10, 0xFF0000);
    BitmapData bd(40, 40, true, 0);
    ColorTransform ct;
    ct.alphaMultiplier = 0.5;
    // The matrix puts the 10-pixel source at 5 to 25 both ways. The clip is in the bitmap's
    // coordinates, since x = 16 is cut although the scaled source reaches it.
    bd.draw(*source, Matrix{2, 0, 0, 2, 5, 5}, ct, BlendMode::Normal, Rectangle{0, 0, 15, 40});
    EXPECT_NEAR(alphaOf(bd.getPixel32(10, 10)), 128, 2);
    EXPECT_EQ(bd.getPixel32(16, 10), 0u); // clipped
    EXPECT_EQ(bd.getPixel32(10, 26), 0u); // beyond the scaled source
    EXPECT_EQ(bd.getPixel32(2, 2), 0u);
}

TEST(BitmapDataDraw, InvisibleSourceStillDrawsButInvisibleChildrenDoNot) {
    auto source = rectSprite(0, 0, 10, 10, 0xFF0000);
    auto child = rectSprite(10, 0, 10, 10, 0x00FF00);
    child->setVisible(false);
    source->addChild(child);
    // The source's own visibility is ignored, as its other properties are; the flag is respected
    // from its children down.
    source->setVisible(false);
    BitmapData bd(20, 10, true, 0);
    bd.draw(*source);
    EXPECT_EQ(bd.getPixel32(5, 5), 0xFFFF0000u);
    EXPECT_EQ(bd.getPixel32(15, 5), 0u);
}

TEST(BitmapDataDraw, VisibleSizeOfAShapeFromItsOrigin) {
    // The framework measures what an object shows by drawing it and finding the alpha bounds.
    auto s = std::make_shared<Shape>();
    s->graphics()->beginFill(0x000000);
    s->graphics()->drawRect(10, 20, 100, 50);
    s->graphics()->drawRect(-30, -30, 10, 10); // not seen: left of and above the origin
    BitmapData bd(200, 200, true, 0);
    bd.draw(*s);
    // The mask picks out the alpha and the search is for pixels where it is not 0, so black
    // content is found just like any other.
    EXPECT_EQ(bd.getColorBoundsRect(0xFF000000, 0, false), (Rectangle{10, 20, 100, 50}));
}

TEST(BitmapDataDraw, ProxyDrawingWithScaledFiltersInPlace) {
    // Render at scale 2 into a bitmap grown by the glow's margin, then apply the glow in place.
    auto obj = rectSprite(0, 0, 10, 10, 0xFF0000);
    double s = 2;
    // Filter sizes do not follow a matrix passed to draw, so the blur is scaled by hand: 16 at
    // quality 1 reaches 8 pixels.
    GlowFilter glow(0x00FF00, 1, 8 * s, 8 * s, 2, 1);
    int W = 20, H = 20;
    BitmapData rendered(W, H, true, 0);
    rendered.draw(*obj, Matrix::scaling(s, s), std::nullopt, BlendMode::Normal, std::nullopt, true);
    // The 20 x 20 bitmap grows by 8 on each side, to 36 x 36 starting at -8. Uniting it with the
    // bitmap's own area keeps the picture inside whatever the filter's rectangle is.
    Rectangle out = Rectangle{0, 0, double(W), double(H)}.unite(rendered.generateFilterRect(rendered.rect(), glow));
    EXPECT_EQ(out, (Rectangle{-8, -8, 36, 36}));
    BitmapData target(int(out.width), int(out.height), true, 0);
    // Negating the rectangle's origin moves the picture to (8, 8), which leaves the margin free
    // around it.
    target.copyPixels(rendered, rendered.rect(), {-out.x, -out.y});
    // Source and destination are the same bitmap, so the result must not depend on pixels the
    // filter has already overwritten.
    target.applyFilter(target, target.rect(), {0, 0}, glow);
    EXPECT_EQ(target.getPixel32(18, 18), 0xFFFF0000u);
    EXPECT_GT(alphaOf(target.getPixel32(1, 18)), 0);
    EXPECT_EQ(target.getPixel32(0, 0), 0u);
}

TEST(Renderer, FilteredObjectsShowTheirChangesFrameAfterFrame) {
    auto stage = std::make_shared<Stage>(100, 60);
    stage->setScreenSize(100, 60);
    auto s = rectSprite(0, 0, 20, 20, 0xFF0000);
    s->setX(10);
    s->setY(10);
    s->setFilters({std::make_shared<GlowFilter>(0x00FF00, 1, 4, 4, 2, 1)});
    stage->addChild(s);
    cairo_surface_t* screen = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 60);
    auto px = [&](int x, int y) {
        cairo_surface_flush(screen);
        return reinterpret_cast<std::uint32_t*>(
            cairo_image_surface_get_data(screen))[y * cairo_image_surface_get_stride(screen) / 4 + x];
    };
    Renderer::renderStage(*stage, screen);
    EXPECT_EQ(px(20, 20), 0xFFFF0000u);
    // New content inside the filtered object.
    s->graphics()->clear();
    s->graphics()->beginFill(0x0000FF);
    s->graphics()->drawRect(0, 0, 20, 20);
    // Position and filters are as before; only the drawing differs. A filtered picture kept from
    // the last frame would still be red.
    Renderer::renderStage(*stage, screen);
    EXPECT_EQ(px(20, 20), 0xFF0000FFu);
    // Whole-pixel and fractional moves.
    s->setX(50);
    Renderer::renderStage(*stage, screen);
    EXPECT_EQ(px(20, 20), 0xFFFFFFFFu);
    EXPECT_EQ(px(60, 20), 0xFF0000FFu);
    EXPECT_GT(greenOf(px(49, 20)), 0x80);
    // Half a pixel changes how the edges are covered, so the check reads the middle of the sprite,
    // which stays solid blue.
    s->setX(10.5);
    Renderer::renderStage(*stage, screen);
    EXPECT_EQ(px(20, 20), 0xFF0000FFu);
    EXPECT_EQ(px(60, 20), 0xFFFFFFFFu);
    // A child added below it, and new filters.
    s->addChild(rectSprite(30, 0, 10, 10, 0xFF0000));
    s->setFilters({});
    Renderer::renderStage(*stage, screen);
    // The sprite is still at 10.5, so the child covers x 40.5 to 50.5 and y 10 to 20.
    EXPECT_EQ(px(45, 15), 0xFFFF0000u);
    // With its reach of 2 pixels the old glow would have coloured this one, just left of the
    // sprite's edge at 10.5.
    EXPECT_EQ(px(9, 20), 0xFFFFFFFFu); // no glow any more
    cairo_surface_destroy(screen);
}
