// Pointer input on the stage: targets, press / release / click, over / out
// and roll tracking, hit areas, mouseEnabled, dragging.
#include "DisplayFixture.h"

#include "platform/display/InteractiveObject.h"

namespace ambrel::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Both lists go to log.listen, which writes one line per event as the given name, a space and the
// type, such as "a mouseDown". The tests compare whole lines, so a changed spelling here changes
// every expected list.
const std::vector<std::string> kPointerTypes = {"mouseDown", "mouseUp", "click"};
const std::vector<std::string> kOverTypes = {"rollOver", "rollOut", "mouseOver", "mouseOut"};

class PointerInputTest : public DisplayTest {
protected:
    // GoogleTest builds a new fixture object for each test, so the log starts empty each time.
    // Lines stand in dispatch order and ElementsAre compares them in order, so the tests pin the
    // sequence of events as well as their number.
    EventLog log;
};

TEST_F(PointerInputTest, ClickComesOnlyAfterAReleaseOnTheObjectPressed) {
    auto a = box(0, 0, 100, 100), b = box(100, 0, 100, 100);
    stage->addChild(a);
    stage->addChild(b);
    log.listen(a, "a", kPointerTypes);
    log.listen(b, "b", kPointerTypes);

    // The moves leave no lines, because kPointerTypes holds no move type. The press lands on a (x
    // 50) and the release on b (x 150): each gets its own half and neither gets a click.
    stage->pointerMove(50, 50);
    stage->pointerDown(50, 50);
    stage->pointerMove(150, 50);
    stage->pointerUp(150, 50);
    EXPECT_THAT(log.lines, ElementsAre("a mouseDown", "b mouseUp"));

    log.lines.clear();
    // Press and release now both fall on b, and the click follows the mouseUp.
    tapAt(150, 50);
    EXPECT_THAT(log.lines, ElementsAre("b mouseDown", "b mouseUp", "b click"));
}

TEST_F(PointerInputTest, MouseEventsCarryStageAndTargetLocalCoordinates) {
    auto outer = box(100, 50, 200, 200);
    auto inner = box(10, 10, 50, 50, 0x0000FF);
    // The scale stretches inner to x 110..210 on the stage (100 + 10, then 50 * 2), while y stays
    // unscaled from 60 to 110.
    inner->setScaleX(2);
    outer->addChild(inner);
    stage->addChild(outer);
    std::shared_ptr<MouseEvent> seen;
    outer->addEventListener("click", listener<MouseEvent>([&](MouseEvent& e) {
                                // The event is cloned so that its coordinates can be read after
                                // the dispatch. Target and currentTarget are checked here, while
                                // the event is being delivered to outer.
                                seen = std::static_pointer_cast<MouseEvent>(e.clone());
                                EXPECT_EQ(e.target(), inner);
                                EXPECT_EQ(e.currentTarget(), outer);
                            }));
    tapAt(150, 80);
    ASSERT_TRUE(seen);
    EXPECT_DOUBLE_EQ(seen->stageX, 150);
    EXPECT_DOUBLE_EQ(seen->stageY, 80);
    // Local coordinates belong to the target, inner, although the listener sits on outer. On y
    // there is no scale: 80 - 60 = 20.
    EXPECT_DOUBLE_EQ(seen->localX, 20); // (150 - 110) / 2
    EXPECT_DOUBLE_EQ(seen->localY, 20);
    EXPECT_TRUE(seen->bubbles());
}

TEST_F(PointerInputTest, RollEventsAreNotSentWhenMovingBetweenDescendants) {
    auto parent = std::make_shared<Sprite>();
    auto c1 = box(0, 0, 50, 50), c2 = box(50, 0, 50, 50);
    parent->setName("parent");
    parent->addChild(c1);
    parent->addChild(c2);
    stage->addChild(parent);
    log.listen(parent, "P", kOverTypes);
    log.listen(c1, "c1", kOverTypes);
    log.listen(c2, "c2", kOverTypes);

    // Starting from a known empty spot makes the next move a real entry into the parent. The log
    // is cleared afterwards so that nothing from this move counts.
    stage->pointerMove(300, 200); // over the empty stage
    log.lines.clear();
    // Entering from outside sends the roll events from the outermost object inwards, one per
    // object entered. The single mouseOver goes to c1 and reaches P by bubbling, hence the
    // opposite order of the last two lines.
    stage->pointerMove(25, 25);
    EXPECT_THAT(log.lines, ElementsAre("P rollOver", "c1 rollOver", "c1 mouseOver", "P mouseOver"));

    log.lines.clear();
    stage->pointerMove(75, 25);
    // mouseOut / mouseOver bubble through the parent; the parent gets no roll events.
    EXPECT_THAT(log.lines,
                ElementsAre("c1 mouseOut", "P mouseOut", "c1 rollOut", "c2 rollOver", "c2 mouseOver", "P mouseOver"));

    log.lines.clear();
    // Leaving mirrors the entry: mouseOut goes to c2 and bubbles, then rollOut runs from the
    // innermost object outwards. P gets its rollOut only now, since the pointer has left all of
    // its descendants.
    stage->pointerMove(300, 200);
    EXPECT_THAT(log.lines, ElementsAre("c2 mouseOut", "P mouseOut", "c2 rollOut", "P rollOut"));
}

TEST_F(PointerInputTest, RollOverCarriesTheObjectThePointerCameFrom) {
    auto a = box(0, 0, 50, 50), b = box(50, 0, 50, 50);
    stage->addChild(a);
    stage->addChild(b);
    std::shared_ptr<InteractiveObject> related;
    // The listener copies relatedObject out, so it can be compared with a once the second move has
    // crossed from a (x 25) to b (x 75).
    b->addEventListener("rollOver", listener<MouseEvent>([&](MouseEvent& e) { related = e.relatedObject; }));
    stage->pointerMove(25, 25);
    stage->pointerMove(75, 25);
    EXPECT_EQ(related, a);
}

TEST_F(PointerInputTest, AHitAreaDrawnAtAlphaZeroIsHitByItsShape) {
    auto button = std::make_shared<Sprite>();
    button->graphics()->beginFill(0x00FF00);
    button->graphics()->drawRect(200, 200, 50, 50); // its own drawing no longer counts
    auto area = std::make_shared<Sprite>();
    area->graphics()->beginFill(0x000000, 0.0);
    area->graphics()->drawCircle(50, 50, 40);
    // The area is invisible, ignores the mouse and has a fill of alpha 0, yet it still decides
    // where the button is hit. None of the three settings may switch a hit area off.
    area->setMouseEnabled(false);
    area->setVisible(false);
    button->addChild(area);
    button->setHitArea(area);
    stage->addChild(button);
    log.listen(button, "button", {"click"});

    tapAt(50, 50);
    // The circle's box starts at (10, 10), so the point is inside it, but its distance from the
    // centre is about 53.7 (38 on each axis), more than the radius of 40.
    tapAt(12, 12);   // inside the circle's box, outside the circle
    tapAt(220, 220); // the button's own square
    EXPECT_THAT(log.lines, ElementsAre("button click"));

    // Replacing the hit area takes effect at once.
    auto other = box(300, 0, 50, 50, 0, 0.0);
    // The new area is a child of the stage, not of the button, so a hit area may live elsewhere in
    // the tree. With its own mouse input off, the tap at (310, 10) is reported as a click on the
    // button.
    other->setMouseEnabled(false);
    stage->addChild(other);
    button->setHitArea(other);
    tapAt(310, 10);
    EXPECT_THAT(log.lines, ElementsAre("button click", "button click"));
}

TEST_F(PointerInputTest, FillsAtAlphaZeroCatchThePointer) {
    // The last argument is the fill's alpha. A fully transparent fill still counts as filled area
    // for hit testing.
    auto clear = box(0, 0, 100, 100, 0xFFFFFF, 0.0);
    stage->addChild(clear);
    log.listen(clear, "clear", {"click"});
    tapAt(50, 50);
    EXPECT_THAT(log.lines, ElementsAre("clear click"));
}

TEST_F(PointerInputTest, HitTestingFollowsTheShapeNotTheBounds) {
    auto round = std::make_shared<Sprite>();
    round->graphics()->beginFill(0xFF0000);
    round->graphics()->drawCircle(50, 50, 50);
    stage->addChild(round);
    log.listen(round, "round", {"click"});
    // This corner point lies in the circle's bounding box but about 63.6 from the centre, beyond
    // the radius of 50. The later tap at (50, 90) is 40 away and hits.
    tapAt(5, 5);
    EXPECT_THAT(log.lines, IsEmpty());
    tapAt(50, 90);
    EXPECT_THAT(log.lines, ElementsAre("round click"));
}

TEST_F(PointerInputTest, ObjectsWithMouseEnabledFalseArePassedThrough) {
    auto below = box(0, 0, 100, 100);
    auto cover = box(0, 0, 100, 100, 0x0000FF);
    cover->setMouseEnabled(false);
    stage->addChild(below);
    // The cover is added last and so lies on top. As a disabled sibling it hands the tap to the
    // object below it; a disabled child behaves differently, as the next test shows.
    stage->addChild(cover);
    log.listen(below, "below", {"click"});
    log.listen(cover, "cover", {"click"});
    tapAt(50, 50);
    EXPECT_THAT(log.lines, ElementsAre("below click"));
}

TEST_F(PointerInputTest, ADisabledChildMakesItsEnabledParentTheTarget) {
    auto button = box(0, 0, 100, 40);
    auto label = box(10, 10, 30, 20, 0xFFFFFF);
    label->setMouseEnabled(false);
    button->addChild(label);
    stage->addChild(button);
    std::shared_ptr<Object> target;
    button->addEventListener("click", listener<MouseEvent>([&](MouseEvent& e) { target = e.target(); }));
    // The point is inside the label (x 10..40, y 10..30). The label's drawing still counts as part
    // of the button, which becomes the target itself.
    tapAt(20, 20);
    EXPECT_EQ(target, button);
}

TEST_F(PointerInputTest, MouseChildrenFalseMakesTheContainerTheTarget) {
    auto panel = std::make_shared<Sprite>();
    auto inner = box(0, 0, 50, 50);
    panel->addChild(inner);
    // The panel draws nothing of its own, so the hit comes from inner's shape. With mouseChildren
    // off, the event names the panel instead of the child that was hit.
    panel->setMouseChildren(false);
    stage->addChild(panel);
    std::shared_ptr<Object> target;
    stage->addEventListener("mouseDown", listener<MouseEvent>([&](MouseEvent& e) { target = e.target(); }));
    stage->pointerDown(10, 10);
    EXPECT_EQ(target, panel);
}

TEST_F(PointerInputTest, MovingOverNothingInteractiveTargetsTheStage) {
    // The decoration is a plain shape and not interactive, so the first move, although inside it,
    // targets the stage just like the second one over empty ground.
    auto decoration = shapeBox(0, 0, 100, 100);
    stage->addChild(decoration);
    std::vector<Object*> targets;
    stage->addEventListener("mouseMove",
                            listener<MouseEvent>([&](MouseEvent& e) { targets.push_back(e.target().get()); }));
    stage->pointerMove(50, 50);
    stage->pointerMove(350, 250);
    EXPECT_THAT(targets, ElementsAre(stage.get(), stage.get()));
    EXPECT_DOUBLE_EQ(stage->stageMouseX(), 350);
    // The decoration stands at the stage's origin without scale, so its local mouse position
    // equals the stage position, even with the pointer outside its area.
    EXPECT_DOUBLE_EQ(decoration->mouseX(), 350);
}

TEST_F(PointerInputTest, SyntheticEventsDispatchedByCodeBubbleAndKeepTheirFields) {
    auto button = box(0, 0, 10, 10);
    stage->addChild(button);
    bool ctrl = false;
    std::shared_ptr<Object> target;
    stage->addEventListener("click", listener<MouseEvent>([&](MouseEvent& e) {
                                ctrl = e.ctrlKey;
                                target = e.target();
                            }));
    // No pointer is involved here: the event is built by hand and sent straight to the button. Its
    // first flag makes it bubble, without which the stage's listener would not see it.
    auto e = std::make_shared<MouseEvent>(MouseEvent::CLICK, true, true);
    e->ctrlKey = true;
    button->dispatchEvent(e);
    EXPECT_TRUE(ctrl);
    EXPECT_EQ(target, button);
}

TEST_F(PointerInputTest, ListenersMayChangeTheCtrlKeyOfAnEventForTheNext) {
    auto button = box(0, 0, 10, 10);
    stage->addChild(button);
    bool seenByStage = false;
    // The listener changes the event object itself. The same object travels on up the bubbling
    // path, so the stage's listener reads the changed value.
    button->addEventListener("click", listener<MouseEvent>([](MouseEvent& e) { e.ctrlKey = true; }));
    stage->addEventListener("click", listener<MouseEvent>([&](MouseEvent& e) { seenByStage = e.ctrlKey; }));
    tapAt(5, 5);
    EXPECT_TRUE(seenByStage);
}

TEST_F(PointerInputTest, ObjectsUnderAPointComeBottomFirstAndIncludeDisabledOnes) {
    auto back = box(0, 0, 100, 100);
    auto mid = shapeBox(20, 20, 50, 50);
    auto front = box(40, 40, 50, 50);
    front->setMouseEnabled(false);
    auto away = box(200, 200, 10, 10);
    stage->addChild(back);
    stage->addChild(mid);
    stage->addChild(front);
    stage->addChild(away);
    // The point lies in back (0..100), mid (20..70) and front (40..90) but not in away. Unlike
    // pointer targeting, the search also returns plain shapes and mouse-disabled objects, in child
    // order.
    auto under = stage->getObjectsUnderPoint({45, 45});
    ASSERT_EQ(under.size(), 3u);
    EXPECT_EQ(under[0], back);
    EXPECT_EQ(under[1], mid);
    EXPECT_EQ(under[2], front);
}

TEST_F(PointerInputTest, DraggingFollowsThePointerWithinTheBounds) {
    auto knob = box(10, 10, 20, 20);
    stage->addChild(knob);
    stage->pointerMove(15, 15);
    // The drag keeps the distance between pointer and object, here 15 - 10 = 5. The rectangle
    // limits the object's position to x 0..100 and, with height 0, pins y to 0. Pointer x 55
    // therefore gives x 50, and pointer x 500 gives 495, cut to 100.
    knob->startDrag(false, Rectangle{0, 0, 100, 0});
    stage->pointerMove(55, 90);
    EXPECT_DOUBLE_EQ(knob->x(), 50);
    EXPECT_DOUBLE_EQ(knob->y(), 0);
    stage->pointerMove(500, 15);
    EXPECT_DOUBLE_EQ(knob->x(), 100);
    knob->stopDrag();
    stage->pointerMove(20, 20);
    EXPECT_DOUBLE_EQ(knob->x(), 100);

    // With true, the object's origin jumps to the pointer's last position at once, before any
    // further move, and without bounds nothing limits it.
    knob->startDrag(true);
    EXPECT_DOUBLE_EQ(knob->x(), 20);
    EXPECT_DOUBLE_EQ(knob->y(), 20);
}

TEST_F(PointerInputTest, TheCursorFollowsButtonModeUnlessTheCodeSetsOne) {
    auto button = box(0, 0, 50, 50);
    button->setButtonMode(true);
    stage->addChild(button);
    stage->pointerMove(10, 10);
    EXPECT_EQ(stage->effectiveCursor(), "button");
    // The pointer stays where it is from here on: the effective cursor must follow a changed
    // setting without waiting for another move.
    button->setUseHandCursor(false);
    EXPECT_EQ(stage->effectiveCursor(), "arrow");
    Mouse::setCursor("ibeam");
    EXPECT_EQ(stage->effectiveCursor(), "ibeam");
    // Hiding must raise the version number, so a caller can notice a change by comparing versions.
    auto before = Mouse::version();
    Mouse::hide();
    EXPECT_FALSE(Mouse::visible());
    EXPECT_GT(Mouse::version(), before);
    Mouse::show();
    EXPECT_TRUE(Mouse::visible());
}

TEST_F(PointerInputTest, DoubleClickReplacesTheSecondClickWhenEnabled) {
    auto a = box(0, 0, 50, 50);
    a->setDoubleClickEnabled(true);
    stage->addChild(a);
    log.listen(a, "a", {"click", "doubleClick"});
    // No time passes between the first two taps, so the second becomes a doubleClick and sends no
    // click. After 1000 ms the third tap counts as a first one again.
    tapAt(10, 10);
    tapAt(10, 10);
    Runtime::instance().advance(1000);
    tapAt(10, 10);
    EXPECT_THAT(log.lines, ElementsAre("a click", "a doubleClick", "a click"));
}

TEST_F(PointerInputTest, ASecondTapAfterTheDoubleClickWindowIsAnotherClick) {
    auto a = box(0, 0, 50, 50);
    a->setDoubleClickEnabled(true);
    stage->addChild(a);
    log.listen(a, "a", {"click", "doubleClick"});
    // Pairs of taps with nothing between them but time: only the pair
    // within the window becomes a double click.
    tapAt(10, 10);
    // The taps fall at 0, 600, 1200 and 1600 ms. Each gap counts from the tap just before: 600 ms
    // is too long twice, 400 ms is short enough, so only the fourth tap is a doubleClick.
    Runtime::instance().advance(600);
    tapAt(10, 10);
    Runtime::instance().advance(600);
    tapAt(10, 10);
    Runtime::instance().advance(400);
    tapAt(10, 10);
    EXPECT_THAT(log.lines, ElementsAre("a click", "a click", "a click", "a doubleClick"));
}

TEST_F(PointerInputTest, MasksClipTheHitRegionAndAreNotTargets) {
    auto content = box(0, 0, 100, 100);
    auto m = box(0, 0, 50, 50, 0x000000);
    stage->addChild(content);
    stage->addChild(m);
    // The mask leaves only 0..50 of the content on both axes. The tap at (75, 75) is cut off,
    // while the one at (25, 25) goes to the content although the mask lies above it.
    content->setMask(m);
    log.listen(content, "content", {"click"});
    log.listen(m, "mask", {"click"});
    tapAt(75, 75);
    tapAt(25, 25);
    EXPECT_THAT(log.lines, ElementsAre("content click"));
}

} // namespace
} // namespace ambrel::testing
