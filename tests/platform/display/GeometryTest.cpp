// Transforms, bounds in other objects' spaces, point conversion and the
// properties that read back as set.
#include "DisplayFixture.h"

#include "platform/display/Filters.h"

#include "support/CaseName.h"

#include <cmath>

namespace ambrel::testing {
namespace {

// Checks the coordinate arithmetic of display objects against fixed numbers, along with the
// properties, hit tests and render requests that hang on it. BoundsTest runs each BoundsCase
// twice, once with the tree attached to a stage and once without, and expects the same rectangles.
// The GeometryTest cases build small trees of their own. Values that went through a rotation are
// compared within 1e-9, since sines and cosines leave rounding errors, while values that should be
// stored untouched are compared exactly.
void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.x, x, 1e-9);
    EXPECT_NEAR(r.y, y, 1e-9);
    EXPECT_NEAR(r.width, w, 1e-9);
    EXPECT_NEAR(r.height, h, 1e-9);
}

// A placement of the 100 x 50 child and the bounds expected from it. For "scaled", factors 2 and 3
// give 200 x 150 at (10, 20). The sibling's space subtracts 50 and divides by 0.5, so x is (10 -
// 50) / 0.5 = -80, y is (20 - 50) / 0.5 = -60, and the size doubles to 400 x 300.
struct BoundsCase {
    const char* what;
    // The child is scaled first, then rotated by degrees about its own origin, then moved to (x,
    // y).
    double x, y, scaleX, scaleY, rotation;
    Rectangle inParent;  // child bounds in the container's space
    Rectangle inSibling; // in a sibling at (50, 50) scaled 0.5 (and rotated 0)
};

// The bool says whether the tree is attached to a stage.
class BoundsTest : public testsupport::PlatformTest,
                   public ::testing::WithParamInterface<std::tuple<BoundsCase, bool>> {};

// A 100 x 50 rectangle child of a container at (0, 0), compared with a sibling.
TEST_P(BoundsTest, BoundsOfATransformedChildInAnotherObjectsSpace) {
    auto [c, onStage] = GetParam();
    auto stage = std::make_shared<Stage>(400, 300);
    auto container = std::make_shared<Sprite>();
    auto sibling = std::make_shared<Sprite>();
    sibling->setX(50);
    sibling->setY(50);
    sibling->setScaleX(0.5);
    sibling->setScaleY(0.5);
    auto child = shapeBox(c.x, c.y, 100, 50);
    child->setScaleX(c.scaleX);
    child->setScaleY(c.scaleY);
    child->setRotation(c.rotation);
    container->addChild(child);
    // A common parent links the container and the sibling, so their spaces can be related even
    // when there is no stage above them.
    auto top = std::make_shared<Sprite>();
    top->addChild(container);
    top->addChild(sibling);
    if (onStage) stage->addChild(top);

    SCOPED_TRACE(c.what);
    auto p = child->getBounds(*container);
    expectRect(p, c.inParent.x, c.inParent.y, c.inParent.width, c.inParent.height);
    auto s = child->getBounds(*sibling);
    expectRect(s, c.inSibling.x, c.inSibling.y, c.inSibling.width, c.inSibling.height);
    // width and height measure the transformed box in the parent's space: the child rotated by 90
    // degrees reports 50 x 100, not 100 x 50.
    EXPECT_NEAR(child->width(), c.inParent.width, 1e-9);
    EXPECT_NEAR(child->height(), c.inParent.height, 1e-9);
    // The container's own bounds take in the child.
    expectRect(container->getBounds(*container), p.x, p.y, p.width, p.height);
}

// Rotating by 90 degrees sends (x, y) to (-y, x). With the child at x = 100 the corners span x 50
// to 100 and y 0 to 100. At 45 degrees the halved 50 x 25 box spans x from -25/√2 to 50/√2, which
// is 75/√2 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoundsTest,
    ::testing::Combine(
        ::testing::Values(BoundsCase{"scaled", 10, 20, 2, 3, 0, {10, 20, 200, 150}, {-80, -60, 400, 300}},
                          BoundsCase{"rotated 90", 100, 0, 1, 1, 90, {50, 0, 50, 100}, {0, -100, 100, 200}},
                          BoundsCase{"rotated 45, halved",
                                     0,
                                     0,
                                     0.5,
                                     0.5,
                                     45,
                                     {-25 / std::sqrt(2.0), 0, 75 / std::sqrt(2.0), 75 / std::sqrt(2.0)},
                                     {-100 - 50 / std::sqrt(2.0), -100, 150 / std::sqrt(2.0), 150 / std::sqrt(2.0)}},
                          BoundsCase{"mirrored", 100, 0, -1, 1, 0, {0, 0, 100, 50}, {-100, -100, 200, 100}}),
        ::testing::Bool()),
    [](const auto& info) {
    // The suffix keeps the two runs of a case apart, as test names within a suite must be unique.
    return testsupport::caseName(std::string(std::get<0>(info.param).what) +
                                 (std::get<1>(info.param) ? " on the stage" : " off the stage"));
    });

class GeometryTest : public DisplayTest {};

TEST_F(GeometryTest, PointsConvertBetweenLocalAndGlobalSpace) {
    auto outer = std::make_shared<Sprite>();
    outer->setX(100);
    outer->setY(50);
    outer->setRotation(90);
    auto inner = std::make_shared<Sprite>();
    inner->setScaleX(2);
    inner->setX(10);
    outer->addChild(inner);
    stage->addChild(outer);
    // Step by step: x is 5 * 2 + 10 = 20 in outer, the quarter turn makes that (0, 20), and adding
    // (100, 50) gives (100, 70).
    auto g = inner->localToGlobal({5, 0});
    EXPECT_NEAR(g.x, 100, 1e-9);
    EXPECT_NEAR(g.y, 70, 1e-9);
    auto l = inner->globalToLocal(g);
    EXPECT_NEAR(l.x, 5, 1e-9);
    EXPECT_NEAR(l.y, 0, 1e-9);
    // The translation is where inner's origin lands: (10, 0) in outer turns into (0, 10) and moves
    // to (100, 60).
    auto m = inner->concatenatedMatrix();
    EXPECT_NEAR(m.tx, 100, 1e-9);
    EXPECT_NEAR(m.ty, 60, 1e-9);
}

TEST_F(GeometryTest, PropertiesReadBackAsSet) {
    auto s = std::make_shared<Sprite>();
    s->setAlpha(0.37);
    // An exact comparison: alpha must be kept as given, and rounding it to 8 bits would fail here.
    EXPECT_EQ(s->alpha(), 0.37);
    EXPECT_EQ(s->colorTransform().alphaMultiplier, 0.37);
    s->setRotation(270);
    // Rotation reads back folded into the range around zero, so 270 becomes 270 - 360 = -90.
    EXPECT_NEAR(s->rotation(), -90, 1e-9);
    // A matrix alone cannot tell a negative scaleX from a half turn with y flipped. Both values
    // are checked to show that the sign stays with the scale and the rotation does not jump.
    s->setScaleX(-1.5);
    EXPECT_EQ(s->scaleX(), -1.5);
    EXPECT_NEAR(s->rotation(), -90, 1e-9);
    s->setScaleY(0.25);
    EXPECT_EQ(s->scaleY(), 0.25);
    EXPECT_EQ(s->qualifiedClassName(), "flash.display::Sprite");
    EXPECT_EQ(std::make_shared<Shape>()->qualifiedClassName(), "flash.display::Shape");
}

TEST_F(GeometryTest, DefaultNamesAreInstanceAndANumberUniquePerObject) {
    auto a = std::make_shared<Sprite>(), b = std::make_shared<Sprite>();
    // rfind with position 0 can match only at the start, so this asks whether the name begins with
    // "instance".
    EXPECT_EQ(a->name().rfind("instance", 0), 0u);
    EXPECT_NE(a->name(), b->name());
}

TEST_F(GeometryTest, SettingWidthAndHeightScales) {
    auto s = box(0, 0, 100, 40);
    s->setWidth(50);
    s->setHeight(80);
    EXPECT_DOUBLE_EQ(s->scaleX(), 0.5);
    EXPECT_DOUBLE_EQ(s->scaleY(), 2);
    EXPECT_DOUBLE_EQ(s->width(), 50);
    auto empty = std::make_shared<Sprite>();
    // The width is 0 here, so no factor could make it 30; the scale must stay at 1.
    empty->setWidth(30); // nothing to scale
    EXPECT_EQ(empty->scaleX(), 1);
}

TEST_F(GeometryTest, FiltersAreCopiedOnAssignmentAndEmptySlotsSkipped) {
    auto s = std::make_shared<Sprite>();
    auto glow = std::make_shared<GlowFilter>(0x00FF00);
    s->setFilters({glow, nullptr});
    ASSERT_EQ(s->filters().size(), 1u);
    // Changes the caller's filter after the assignment; the sprite must still hold the green one.
    glow->color = 0x0000FF;
    auto got = std::dynamic_pointer_cast<GlowFilter>(s->filters()[0]);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->color, 0x00FF00u);
    got->color = 0xFF0000; // the getter hands out copies too
    EXPECT_EQ(std::dynamic_pointer_cast<GlowFilter>(s->filters()[0])->color, 0x00FF00u);
    // The flag was never set directly: having filters turns it on, and clearing them turns it off
    // again.
    EXPECT_TRUE(s->cacheAsBitmap());
    s->setFilters({});
    EXPECT_FALSE(s->cacheAsBitmap());
}

TEST_F(GeometryTest, HitTestPointUsesTheShapeOnlyWithTheShapeFlag) {
    auto round = std::make_shared<Sprite>();
    round->graphics()->beginFill(0xFF0000);
    round->graphics()->drawCircle(50, 50, 50);
    round->setX(100);
    stage->addChild(round);
    // The circle's box spans x 100 to 200 and y 0 to 100. The point (105, 5) is inside that box
    // but about 64 from the centre (150, 50), beyond the radius of 50.
    EXPECT_TRUE(round->hitTestPoint(105, 5, false));
    EXPECT_FALSE(round->hitTestPoint(105, 5, true));
    EXPECT_TRUE(round->hitTestPoint(150, 50, true));
    // (50, 50) is the centre in the circle's own space. The miss shows that points are taken in
    // stage coordinates.
    EXPECT_FALSE(round->hitTestPoint(50, 50, false));
    auto near = box(190, 90, 20, 20);
    auto far = box(300, 200, 20, 20);
    stage->addChild(near);
    stage->addChild(far);
    // The nearest corner of this box, (190, 90), is about 57 from the circle's centre, so the
    // shapes do not touch. The hit comes from comparing bounding boxes.
    EXPECT_TRUE(round->hitTestObject(*near));
    EXPECT_FALSE(round->hitTestObject(*far));
}

TEST_F(GeometryTest, ScrollRectShiftsTheContentAndClipsItsBounds) {
    auto view = box(10, 10, 200, 200);
    view->setScrollRect(Rectangle{50, 50, 100, 80});
    stage->addChild(view);
    expectRect(view->getBounds(*stage), 10, 10, 100, 80);
    // The corner of the scroll rectangle lands on the object's own position, so local (50, 50)
    // shows at (10, 10).
    auto g = view->localToGlobal({50, 50});
    EXPECT_DOUBLE_EQ(g.x, 10);
    EXPECT_DOUBLE_EQ(g.y, 10);
    // Stage (100, 80) is local (140, 120), inside the window of x 50 to 150 and y 50 to 130. The
    // next point is local (190, 190), which the content covers but the window cuts off.
    EXPECT_TRUE(view->hitTestPoint(100, 80, true));
    EXPECT_FALSE(view->hitTestPoint(150, 150, true));
}

TEST_F(GeometryTest, RootIsTheStagesChildOrTheMovieRoot) {
    auto main = std::make_shared<Sprite>();
    auto movie = std::make_shared<Sprite>();
    auto deep = std::make_shared<Shape>();
    movie->setMovieRoot(true);
    movie->addChild(deep);
    main->addChild(movie);
    // A movie root answers for everything below it, even with no stage above. An ordinary sprite
    // such as main has no root until it is on the stage.
    EXPECT_EQ(deep->root(), movie);
    EXPECT_EQ(main->root(), nullptr); // off the list
    stage->addChild(main);
    EXPECT_EQ(main->root(), main);
    EXPECT_EQ(deep->stage(), stage);
    EXPECT_EQ(stage->root(), stage);
}

TEST_F(GeometryTest, ChangesBelowTheStageAskForARender) {
    auto s = box(0, 0, 10, 10);
    stage->addChild(s);
    // Adding the box asked for a render already. Clearing that first means the checks below see
    // only the later changes.
    stage->markRendered();
    auto loose = box(0, 0, 10, 10);
    // loose has no stage above it, so changing it must not ask for a render.
    loose->setX(5);
    EXPECT_FALSE(stage->needsRender());
    auto v0 = s->subtreeVersion();
    s->graphics()->drawRect(0, 0, 20, 20);
    EXPECT_TRUE(stage->needsRender());
    EXPECT_GT(s->subtreeVersion(), v0);
    stage->markRendered();
    s->setVisible(false);
    EXPECT_TRUE(stage->needsRender());
}

} // namespace
} // namespace ambrel::testing
