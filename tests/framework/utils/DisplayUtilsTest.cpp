/*
 * Runs the display helpers on real shapes, sprites, bitmaps and text fields and compares the
 * geometry, hit areas and input behaviour that result. Most cases build a small display tree by
 * hand, call one helper and read the outcome back from the objects themselves. Tests that depend
 * on the stage first set up the shared stage reference through the fixture, because the helpers
 * read its logical size and not the size of the headless stage. The text cases at the end take
 * their expected values from the platform's own text fields, so they hold for whatever font is in
 * use.
 */
#include "framework/utils/DisplayUtils.h"
#include "framework/core/StageReferance.h"
#include "framework/ui/image/Image.h"
#include "framework/ui/text/FilterFrameText.h"
#include "framework/utils/PNGHitAreaFactory.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/display/DisplayEvents.h"
#include "platform/core/Function.h"
#include "platform/host/HeadlessHost.h"
#include "tests/support/FrameworkTest.h"

#include <gtest/gtest.h>

using namespace ambrel;
using com::quillsen::toplevel::StageReferance;
using com::quillsen::ui::core::Component;
using com::quillsen::utils::DisplayUtils;
using com::quillsen::utils::PNGHitAreaFactory;

namespace {

class DisplayUtilsTest : public testsupport::FrameworkTest {
protected:
    // The stage reference set up on a headless stage of 1000 x 600, then
    // given its own logical size, which is the one the utilities read.
    void stageReferenceOf(int w, int h) {
        // The host goes into a fixture member so that it outlives this helper, since tests go on
        // to use its stage. The logical size has to be set after setup, which receives a stage of
        // 1000 x 600.
        HostOptions o;
        o.headless = true;
        o.screenWidth = o.stageWidth = 1000;
        o.screenHeight = o.stageHeight = 600;
        host_ = std::make_unique<HeadlessHost>(o);
        StageReferance::setup(host_->stage());
        StageReferance::setStageWidth(w);
        StageReferance::setStageHeight(h);
    }
    std::unique_ptr<HeadlessHost> host_;

    static ShapeRef rectShape(double x, double y, double w, double h) {
        auto s = std::make_shared<Shape>();
        s->graphics()->beginFill(0x00ff00);
        s->graphics()->drawRect(x, y, w, h);
        return s;
    }
};

// The width and height of the result hold the right and bottom edges, not the extent of the
// drawing. A rectangle at x 10 with width 100 gives 10 + 100 = 110, and one from -10 with width 30
// gives -10 + 30 = 20 with its left side raised to 0. At 1990 the edge would be 2040 and is cut to
// 2000.
TEST_F(DisplayUtilsTest, visibleSizeRunsFromTheOriginToTheVisibleRightAndBottomEdges) {
    struct Case {
        Rectangle drawn;
        Rectangle expected;
    } cases[] = {
        {{10, 20, 100, 50}, {10, 20, 110, 70}},
        {{-50, -50, 20, 20}, {0, 0, 0, 0}},               // only left of and above the origin
        {{-10, -10, 30, 40}, {0, 0, 20, 30}},             // partly: from the origin on
        {{1990, 1990, 50, 50}, {1990, 1990, 2000, 2000}}, // cut at the probe's side
    };
    for (auto& c : cases) {
        auto s = rectShape(c.drawn.x, c.drawn.y, c.drawn.width, c.drawn.height);
        s->setScaleX(3); // its own transform is not used
        s->setX(500);
        EXPECT_EQ(DisplayUtils::getVisibleSize(*s), c.expected) << c.drawn.x << "," << c.drawn.y;
    }
    // A shape with nothing drawn gives the empty rectangle and not the size of the probe.
    EXPECT_EQ(DisplayUtils::getVisibleSize(*std::make_shared<Shape>()), Rectangle{});
}

// The larger of the two side ratios scales both sides, so the rectangle is covered and the
// proportions stay. For 50 x 50 in 100 x 200 the ratios are 2 and 4, and 4 gives 200 x 200. For
// 200 x 100 in 100 x 100 they are 0.5 and 1, so the size stays. The last two cases differ only in
// the flag: a ratio below 1 is applied only when it is true.
TEST_F(DisplayUtilsTest, fullInRectCoversTheRectangleFromItsCorner) {
    struct Case {
        double w, h;
        Rectangle r;
        bool zoomOut;
        Rectangle expected;
    } cases[] = {
        {200, 100, {5, 6, 100, 100}, true, {5, 6, 200, 100}},
        {50, 50, {0, 0, 100, 200}, true, {0, 0, 200, 200}},
        {200, 200, {7, 8, 100, 100}, false, {7, 8, 200, 200}}, // k = 0.5 and no shrinking
        {200, 200, {7, 8, 100, 100}, true, {7, 8, 100, 100}},
    };
    for (auto& c : cases) {
        auto s = rectShape(0, 0, c.w, c.h);
        // The call both returns the resulting rectangle and changes the object, so the object's
        // own position and size are read back as well. The sizes get a tolerance because they come
        // from a scale factor.
        EXPECT_EQ(DisplayUtils::fullInRect(s, c.r, c.zoomOut), c.expected);
        EXPECT_EQ(s->x(), c.expected.x);
        EXPECT_NEAR(s->width(), c.expected.width, 1e-9);
        EXPECT_NEAR(s->height(), c.expected.height, 1e-9);
    }
}

// A rectangle with one side of 0 leaves position and size alone, although the other side would
// still give a usable ratio: 50 / 20 for the height in the first case. Callers can therefore pass
// a rectangle that is not laid out yet.
TEST_F(DisplayUtilsTest, fullInRectWithAZeroSideChangesNothing) {
    for (Rectangle r : {Rectangle{1, 1, 0, 50}, Rectangle{1, 1, 50, 0}}) {
        auto s = rectShape(0, 0, 40, 20);
        DisplayUtils::fullInRect(s, r);
        EXPECT_EQ(s->x(), 0);
        EXPECT_EQ(s->width(), 40);
        EXPECT_EQ(s->height(), 20);
    }
    // The reverse case: the rectangle is valid but the object has no size to divide by, so its
    // scale must stay at 1.
    auto empty = std::make_shared<Shape>();
    DisplayUtils::fullInRect(empty, {0, 0, 10, 10});
    EXPECT_EQ(empty->scaleX(), 1);
}

TEST_F(DisplayUtilsTest, aPointIsInTheStageWithinTheReferencesSizeEdgesIncluded) {
    stageReferenceOf(1000, 600);
    struct Case {
        Point p;
        bool in;
    } cases[] = {{{1000, 600}, true}, {{0, 0}, true}, {{-1, 0}, false}, {{1000.5, 10}, false}, {{10, 601}, false}};
    for (auto& c : cases) EXPECT_EQ(DisplayUtils::isInTheStage(c.p), c.in) << c.p.x << "," << c.p.y;
    // In a container's space: (900, 0) of a box at x 200 is 1100 on the stage.
    auto box = std::make_shared<Sprite>();
    box->setX(200);
    EXPECT_FALSE(DisplayUtils::isInTheStage({900, 0}, box));
    // 800 + 200 = 1000 lands exactly on the right edge, which still counts as inside.
    EXPECT_TRUE(DisplayUtils::isInTheStage({800, 0}, box));
}

TEST_F(DisplayUtilsTest, theStageReferencesLogicalSizeCountsNotTheStagesOwn) {
    // As when the launcher letterboxes the game: the reference's size differs
    // from the stage's 1000 x 600.
    stageReferenceOf(300, 200);
    EXPECT_TRUE(DisplayUtils::isInTheStage({300, 200}));
    EXPECT_FALSE(DisplayUtils::isInTheStage({301, 200}));
    EXPECT_FALSE(DisplayUtils::isInTheStage({900, 10}));
}

TEST_F(DisplayUtilsTest, beforeTheStageReferenceIsSetUpNoPointIsInTheStage) {
    // The stage reference is deliberately not set up here. The origin lies inside a stage of
    // whatever size, so a false answer can come only from the missing setup.
    EXPECT_FALSE(DisplayUtils::isInTheStage({0, 0}));
}

TEST_F(DisplayUtilsTest, containmentCountsTheTargetItselfAndAnyDepth) {
    auto outer = std::make_shared<Sprite>();
    auto mid = std::make_shared<Sprite>();
    auto leaf = rectShape(0, 0, 1, 1);
    outer->addChild(mid);
    mid->addChild(leaf);
    // The first argument is the object looked for and the second the possible container. The leaf
    // is two levels down, so a look at direct children alone would miss it; with the arguments
    // swapped the answer is false. A null target is accepted and gives false.
    EXPECT_TRUE(DisplayUtils::isTargetOrContain(leaf, outer));
    EXPECT_TRUE(DisplayUtils::isTargetOrContain(leaf, leaf));
    EXPECT_FALSE(DisplayUtils::isTargetOrContain(outer, leaf));
    EXPECT_FALSE(DisplayUtils::isTargetOrContain(rectShape(0, 0, 1, 1), std::make_shared<Sprite>()));
    EXPECT_FALSE(DisplayUtils::isTargetOrContain(nullptr, outer));
}

TEST_F(DisplayUtilsTest, theCoarseHitAreaHasASquareForEachSampledPixel) {
    auto pixels = BitmapData::create(5, 5, true, 0xFF112233);
    // A step of 2 samples the columns and rows 0, 2 and 4, and each sample draws a square with a
    // side of 2. The last square runs from 4 to 6, so the area reaches past the 5 x 5 image, and
    // the point (5.5, 5.5) is a hit although no pixel lies there.
    auto area = DisplayUtils::getHitArea(*pixels, 2);
    Rectangle b = area->getBounds(*area);
    EXPECT_EQ(b, (Rectangle{0, 0, 6, 6}));
    // Invisible, still hit.
    auto holder = std::make_shared<Sprite>();
    holder->addChild(area);
    EXPECT_TRUE(area->hitTestContent(5.5, 5.5, true));
    // A pixel of value 0 gives no square.
    auto sparse = BitmapData::create(4, 4, true, 0);
    // The colour is black and the alpha only 1, but the whole 32-bit value is not 0, so the pixel
    // counts. Its square covers 2 to 4 on both axes, which leaves (0.5, 0.5) outside.
    sparse->setPixel32(2, 2, 0x01000000);
    auto a2 = DisplayUtils::getHitArea(*sparse, 2);
    EXPECT_EQ(a2->getBounds(*a2), (Rectangle{2, 2, 2, 2}));
    EXPECT_FALSE(a2->hitTestContent(0.5, 0.5, true));
}

TEST_F(DisplayUtilsTest, theOutlineRunsAlongTheTopThenBackAlongTheBottom) {
    auto opaque = std::make_shared<Bitmap>(BitmapData::create(3, 2, true, 0xFF000000));
    // Each command takes one coordinate pair, so six commands go with twelve numbers. The path
    // visits the top pixel of columns 0, 1 and 2, then the bottom pixel of columns 2, 1 and 0. The
    // points are pixel positions and not outer edges: the bottom of this image, 2 rows high, is y
    // 1.
    auto path = PNGHitAreaFactory::getPointAroundImage(*opaque);
    EXPECT_EQ(path.commands, (std::vector<int>{1, 2, 2, 2, 2, 2}));
    EXPECT_EQ(path.coords, (std::vector<double>{0, 0, 1, 0, 2, 0, 2, 1, 1, 1, 0, 1}));

    auto empty = std::make_shared<Bitmap>(BitmapData::create(4, 4, true, 0));
    auto none = PNGHitAreaFactory::getPointAroundImage(*empty);
    EXPECT_TRUE(none.commands.empty());
    EXPECT_TRUE(none.coords.empty());
    // A bitmap holding no pixel data at all gives the same empty path as a fully transparent one.
    EXPECT_TRUE(PNGHitAreaFactory::getPointAroundImage(Bitmap()).commands.empty());
}

// A button back of 8 x 6 with transparent 2-pixel corners: the traced area
// takes presses in the middle and not in the cut corners.
TEST_F(DisplayUtilsTest, aTracedHitAreaLeavesTransparentCornersOut) {
    auto data = BitmapData::create(8, 6, true, 0xFFFFFFFF);
    // Row 0 clears x 0 and 1 and row 1 clears x 0, and the mirrored calls do the same in the other
    // three corners. Each corner loses three pixels in a small triangle.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2 - y; ++x) {
            data->setPixel32(x, y, 0);
            data->setPixel32(7 - x, y, 0);
            data->setPixel32(x, 5 - y, 0);
            data->setPixel32(7 - x, 5 - y, 0);
        }
    auto bmp = std::make_shared<Bitmap>(data);
    bmp->setX(10);
    bmp->setY(20);
    // The two numbers are offsets added to every x and y of the path, so the first point (0, 2)
    // becomes (1, 4). The bitmap's own position of (10, 20) does not enter the path; drawHitArea
    // puts it on the returned area instead.
    auto path = PNGHitAreaFactory::getPointAroundImage(*bmp, 1, 2);
    ASSERT_GE(path.coords.size(), 2u);
    EXPECT_EQ(path.coords[0], 0 + 1); // column 0's top is row 2
    EXPECT_EQ(path.coords[1], 2 + 2);
    auto area = PNGHitAreaFactory::drawHitArea(*bmp);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->x(), 10);
    EXPECT_EQ(area->y(), 20);
    // These points are in the area's own coordinates, so the position of (10, 20) is not added to
    // them.
    EXPECT_TRUE(area->hitTestContent(4, 3, true));
    EXPECT_FALSE(area->hitTestContent(0.2, 0.2, true));
    EXPECT_FALSE(area->hitTestContent(7.8, 5.8, true));
}

TEST_F(DisplayUtilsTest, aBitmapShownPastTheBitmapLimitsGetsNoTracedArea) {
    auto bmp = std::make_shared<Bitmap>(BitmapData::create(4, 4, true, 0xFF000000));
    bmp->setScaleX(5000); // 20000 pixels wide as shown
    // The limit applies to the size as shown, 4 * 5000 = 20000, and not to the 4 x 4 pixels
    // stored. Callers of drawHitArea must be ready for a null result.
    EXPECT_EQ(PNGHitAreaFactory::drawHitArea(*bmp), nullptr);
    EXPECT_TRUE(PNGHitAreaFactory::getPointAroundImage(*bmp).commands.empty());
}

// An object of another module that declares setFrame but is neither an
// image nor framed text.
class Stateful : public Sprite {
public:
    // Records each call, so an empty list at the end proves that setFrame was never called on this
    // object.
    std::vector<int> frames;
    void setFrame(int f) { frames.push_back(f); }
};

TEST_F(DisplayUtilsTest, setFrameDrivesImagesFramedTextAndClipsOnly) {
    using com::quillsen::ui::image::Image;
    using com::quillsen::ui::text::FilterFrameText;
    ClassBuilder<Stateful>("other.module.Stateful")
        .base(Sprite::kClassName)
        .method("setFrame", &Stateful::setFrame)
        .registerIn(*ApplicationDomain::current());
    const auto glow = std::make_shared<GlowFilter>();
    // The entries stand for frames in order: the first has no filters and the second has the glow.
    // Frames count from 1, so frame 2 shows one filter, and that makes the frame change visible on
    // the image and the text.
    com::quillsen::ui::FrameFilters perFrame{{}, {glow}};

    auto image = Component::create<Image>();
    image->setFrameFilters(perFrame);
    DisplayUtils::setFrame(image, 2);
    EXPECT_EQ(image->filters().size(), 1u) << "an image shows its frame";

    auto text = std::make_shared<FilterFrameText>();
    text->setFrameFilters(perFrame);
    DisplayUtils::setFrame(text, 2);
    EXPECT_EQ(text->currentFrame(), 2);
    EXPECT_EQ(text->filters().size(), 1u);

    auto timeline = std::make_shared<Timeline>();
    timeline->frames.resize(3);
    auto clip = std::make_shared<MovieClip>(timeline);
    // The clip is started first so that the check further down means something: setFrame must both
    // move to frame 3 and leave the clip stopped there.
    clip->play();
    DisplayUtils::setFrame(clip, 3);
    EXPECT_EQ(clip->currentFrame(), 3);
    EXPECT_FALSE(clip->isPlaying());

    auto other = std::make_shared<Stateful>();
    DisplayUtils::setFrame(other, 2);
    EXPECT_TRUE(other->frames.empty()) << "declaring setFrame is not enough";
}

// A point in one object's coordinates lands on the same stage spot in the
// other's, both transforms counted.
TEST_F(DisplayUtilsTest, aPointIsCarriedFromOneObjectToAnotherThroughTheStage) {
    auto root = std::make_shared<Sprite>();
    auto source = std::make_shared<Sprite>(), destination = std::make_shared<Sprite>();
    source->setX(100);
    source->setY(50);
    source->setScaleX(2);
    source->setScaleY(3);
    destination->setX(10);
    destination->setY(20);
    destination->setScaleX(0.5);
    root->addChild(source);
    root->addChild(destination);
    root->setX(7); // shared by both: it cancels out
    // Worked through: (5, 5) in the source is (100 + 10, 50 + 15) = (110, 65) in the root, and in
    // the destination that is ((110 - 10) / 0.5, 65 - 20) = (200, 45).
    const Point p = DisplayUtils::getPointFromObject({5, 5}, *source, *destination);
    EXPECT_DOUBLE_EQ(p.x, (100 + 5 * 2 - 10) / 0.5);
    EXPECT_DOUBLE_EQ(p.y, 50 + 5 * 3 - 20);
}

// The container and everything inside it stop taking presses; a plain
// interactive object stops too.
TEST_F(DisplayUtilsTest, aContainerMadeNotEnabledTakesNoPressForItselfOrItsChildren) {
    stageReferenceOf(1000, 600);
    auto stage = host_->stage();
    auto box = std::make_shared<Sprite>();
    auto child = std::make_shared<Sprite>();
    child->graphics()->beginFill(0x336699);
    child->graphics()->drawRect(0, 0, 100, 100);
    child->graphics()->endFill();
    box->addChild(child);
    stage->addChild(box);
    int boxPresses = 0, childPresses = 0;
    box->addEventListener(MouseEvent::MOUSE_DOWN, Function::make([&](const Args&) -> Value {
                              ++boxPresses;
                              return Value();
                          }));
    child->addEventListener(MouseEvent::MOUSE_DOWN, Function::make([&](const Args&) -> Value {
                                ++childPresses;
                                return Value();
                            }));
    stage->pointerDown(50, 50);
    stage->pointerUp(50, 50);
    ASSERT_EQ(childPresses, 1); // the press reaches the child while enabled
    // By now both counters are 1, since the child's press also bubbled up to the box. Neither may
    // grow with the second press, which shows that the child is cut off too and that the press
    // does not fall to the box in its place.
    DisplayUtils::setDisplayObjectNotEnable(box);
    stage->pointerDown(50, 50);
    stage->pointerUp(50, 50);
    EXPECT_EQ(childPresses, 1);
    EXPECT_EQ(boxPresses, 1);

    // A text field is interactive but holds no children, so only its own mouse flag is there to be
    // switched off.
    auto field = std::make_shared<TextField>();
    DisplayUtils::setDisplayObjectNotEnable(field);
    EXPECT_FALSE(field->mouseEnabled());
}

TEST_F(DisplayUtilsTest, theRectShapeIsRedrawnIntoTheGivenTarget) {
    auto target = rectShape(0, 0, 50, 50);
    auto s = DisplayUtils::drawRectShape(10, 20, target);
    // The target itself comes back and no new shape is made. Its old 50 x 50 drawing has to be
    // cleared first, or the bounds below would still be 50 x 50 and not 10 x 20.
    EXPECT_EQ(s, target);
    EXPECT_EQ(s->getBounds(*s), (Rectangle{0, 0, 10, 20}));
}

} // namespace

namespace {

class TextMeasureTest : public DisplayUtilsTest {};

TEST_F(TextMeasureTest, theWidestLineCountsAndBreakTagsInAnyCaseSplitLines) {
    // Lets the platform measure one line in an auto-sized field. The expected width is built from
    // that, so no font metrics are written into the test.
    auto plain = [](const std::string& s) {
        auto f = std::make_shared<TextField>();
        f->setAutoSize("left");
        f->setHtmlText(s);
        return f->width();
    };
    const std::string longest = "a much longer middle line";
    double w = DisplayUtils::getTextFieldMaxLineWidth("ab<BR>" + longest + "<br>cd", nullptr, true);
    // The result is the width of the middle line plus 2. Both <BR> and <br> have to split the
    // text, or the longest line would include its neighbours and measure more.
    EXPECT_DOUBLE_EQ(w, plain(longest) + 2);
    // As plain text the tags are characters: one long line.
    double asText = DisplayUtils::getTextFieldMaxLineWidth("ab<BR>" + longest + "<br>cd", nullptr, false);
    EXPECT_GT(asText, w);
}

TEST_F(TextMeasureTest, caretMeasuresFollowTheCharacterBeforeTheCaret) {
    auto f = std::make_shared<TextField>();
    f->setMultiline(true);
    f->setWidth(300);
    f->setHeight(100);
    // The characters have the indexes a 0, b 1, carriage return 2, c 3 and d 4. A caret at 5
    // therefore follows d, and one at 3 follows the carriage return and already belongs to the
    // second line. At 0 there is no character before the caret, and both positions are 0.
    f->setText("ab\rcd");
    f->setSelection(0, 0);
    EXPECT_EQ(DisplayUtils::getTextFieldCareLinePosY(*f), 0);
    EXPECT_EQ(DisplayUtils::getTextFieldCareLinePosX(*f), 0);
    const int lineHeight = DisplayUtils::getTextFieldLineHeight(*f);
    EXPECT_GT(lineHeight, 0);
    f->setSelection(5, 5); // after "d", on the second line
    EXPECT_EQ(DisplayUtils::getTextFieldCareLinePosY(*f), lineHeight);
    EXPECT_GT(DisplayUtils::getTextFieldCareLinePosX(*f), 0);
    f->setSelection(3, 3); // after the carriage return: the next line
    EXPECT_EQ(DisplayUtils::getTextFieldCareLinePosY(*f), lineHeight);
}

TEST_F(TextMeasureTest, anInnerRectangleRulePlacesTheObject) {
    // The rule is a plain record whose getInnerRect function receives the outer width and height.
    // For 100 x 50 it answers 90 x 38 at (5, 6), and the sprite drawn at 10 x 10 is moved there
    // and scaled to that size.
    auto rule = makeRecord(
        {{"getInnerRect", Value(Function::make(Function::Impl([](const Args& a) {
                                                   return Value(makeRecord({{"x", 5},
                                                                            {"y", 6},
                                                                            {"width", argAt(a, 0).toNumber() - 10},
                                                                            {"height", argAt(a, 1).toNumber() - 12}}));
                                               }),
                                               "getInnerRect"))}});
    auto s = std::make_shared<Sprite>();
    s->graphics()->beginFill(0);
    s->graphics()->drawRect(0, 0, 10, 10);
    DisplayUtils::layoutDisplayWithInnerRect(s, rule, 100, 50);
    EXPECT_EQ(s->x(), 5);
    EXPECT_EQ(s->y(), 6);
    EXPECT_NEAR(s->width(), 90, 1e-9);
    EXPECT_NEAR(s->height(), 38, 1e-9);
    // Without a rule the object stays where the previous call put it.
    DisplayUtils::layoutDisplayWithInnerRect(s, nullptr, 100, 50);
    EXPECT_EQ(s->x(), 5);
}

TEST_F(TextMeasureTest, theTextSilhouetteHasDiscsWhereTheTextIs) {
    auto f = std::make_shared<TextField>();
    f->setWidth(40);
    f->setHeight(20);
    f->setText("W");
    auto shape = DisplayUtils::drawTextShape(*f);
    ASSERT_TRUE(shape);
    EXPECT_TRUE(shape->cacheAsBitmap());
    // The exact extent depends on the glyph, so the test asks only that something was drawn.
    EXPECT_FALSE(shape->getBounds(*shape).isEmpty());
}

} // namespace
