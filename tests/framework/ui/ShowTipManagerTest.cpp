// Tips: the placement rules as tables, then showing, sharing, following and
// closing tips on the headless host's real stage.
#include "TipTestSupport.h"

#include "framework/utils/Directions.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayEvents.h"

#include <filesystem>

using namespace tiptest;
using ambrel::Point;
using ambrel::Value;
using com::quillsen::ui::vo::DirectionPos;

namespace {

// Checks the tip rules first through static functions that need no stage, then through a manager
// driven on the headless stage. The tables cover, in turn, the offset of each direction code, the
// parsing of a direction list, the choice among several directions and the shift that brings a tip
// back onto the stage. The fixture tests put targets on the stage, show tips by pointer moves or
// direct calls, and read back the tip's position, direction and data. This constant shortens the
// value that a shift holds when the tip cannot fit on that axis.
constexpr int kMarker = ShowTipManager::kCannotFit;

// Codes 0 to 3 are above, left, right and below, centred on the other axis; 4 to 7 are the corners
// top left, top right, bottom left and bottom right. Above gives x = (40 - 60) / 2 = -10 and y =
// -20 - 3 = -23, so the gap across plays no part there. Corner 7 takes both gaps: 40 + 5 and 100 +
// 3. The codes 8 and -1 give a zero offset.
TEST(TipPlacement, baseOffsetsOfEveryDirectionCode) {
    // A target 40 x 100, a tip 60 x 20, gaps 5 across and 3 down.
    struct Case {
        int code;
        double x, y;
    };
    const Case cases[] = {
        {0, -10, -23}, {1, -65, 40},  {2, 45, 40},  {3, -10, 103}, {4, -65, -23},
        {5, 45, -23},  {6, -65, 103}, {7, 45, 103}, {8, 0, 0},     {-1, 0, 0},
    };
    for (const auto& c : cases) {
        const Point p = ShowTipManager::baseOffset(c.code, 40, 100, 60, 20, 5, 3);
        EXPECT_EQ(p.x, c.x) << "code " << c.code;
        EXPECT_EQ(p.y, c.y) << "code " << c.code;
    }
    // Halves stay exact: a tip 25 wide centred on a target 0 wide.
    EXPECT_EQ(ShowTipManager::baseOffset(0, 0, 10, 25, 10, 0, 0).x, -12.5);
}

TEST(TipPlacement, directionListsReadAsWholeNumbers) {
    struct Case {
        const char* list;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"", {0}},       {"3,0", {3, 0}}, {" 2 , 1 ", {2, 1}}, {"1.9,-1.5", {1, -1}},
        {"x,7", {0, 7}}, {"3,", {3, 0}},  {",", {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(ShowTipManager::parseDirections(c.list), c.codes) << '"' << c.list << '"';
}

TEST(TipPlacement, fittingSearchPicksTheFirstFitElseTheSmallestShift) {
    // Stage 1000 x 600; the tip 60 x 20 unless a case says otherwise; gaps 0.
    struct Case {
        const char* what;
        const char* list;
        // The target's top left corner on the stage; the direction's base offset is added to it.
        Point start;
        double tw, th, tipW, tipH;
        // The expected direction and the shifts still to be added to the tip's position.
        int direction, dx, dy;
    };
    // The shift is a whole number: at x = -12.5 it is 12, so the tip ends at -0.5. In the "4,2"
    // case corner 4 would start at x = 10 - 60 = -50 and cannot be used. The right side starts at
    // y = 560 + (100 - 40) / 2 = 590 and ends at 630, so a shift of -30 is enough and wins.
    const Case cases[] = {
        {"below does not fit at the bottom: above is used unshifted", "3,0", {100, 590}, 40, 10, 60, 20, 0, 0, 0},
        {"a centred tip starting at x = -12.5 moves 12 right", "0", {0, 100}, 0, 10, 25, 20, 0, 12, 0},
        {"right edge: moved back onto the stage", "3", {980, 100}, 20, 10, 60, 20, 3, -20, 0},
        {"neither above nor below: equal sums, the earlier wins", "0,3", {100, 0}, 40, 600, 60, 20, 0, 0, kMarker},
        {"a corner that does not fit loses to a side shifted up", "4,2", {10, 560}, 40, 100, 60, 40, 2, 0, -30},
        {"left of a target at the left edge cannot fit; right fits", "1,2", {0, 100}, 40, 100, 60, 20, 2, 0, 0},
        {"right: shifted down from above the top", "2", {100, -50}, 40, 20, 60, 20, 2, 0, 50},
        {"a corner one pixel over the edge does not fit", "7", {901, 560}, 40, 20, 60, 20, 7, kMarker, kMarker},
        {"a corner ending on the stage's edges fits", "7", {900, 560}, 40, 20, 60, 20, 7, 0, 0},
        {"corner touching the stage's edges fits", "5", {60, 20}, 40, 100, 60, 20, 5, 0, 0},
        {"an unknown code is placed at the start point", "9", {10, 10}, 40, 20, 60, 20, 9, 0, 0},
        {"no list: above", "", {500, 300}, 40, 20, 60, 20, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A direction comes back even when none fits, as in the "0,3" case, so a caller has to
        // look for the marker in the shifts and cannot rely on an empty result.
        auto chosen = ShowTipManager::choose(ShowTipManager::parseDirections(c.list), c.start, c.tw, c.th, c.tipW,
                                             c.tipH, 0, 0, 1000, 600);
        ASSERT_TRUE(chosen) << c.what;
        EXPECT_EQ(chosen->direction, c.direction) << c.what;
        EXPECT_EQ(chosen->offsetX, c.dx) << c.what;
        EXPECT_EQ(chosen->offsetY, c.dy) << c.what;
    }
}

// A tip above or below may slide sideways, one at the left or right may slide up or down, and a
// corner may not slide at all. At 950, 590 a tip of 60 x 20 ends at 1010, 610: code 3 gives -10
// and the marker, code 2 the marker and -10. Corner 6 overflows only in x, yet both axes are
// marked.
TEST(TipPlacement, eachSideMarksOnlyItsOwnAxisAsUnfit) {
    struct Case {
        int code;
        // Where the tip itself would lie, with centring and gaps already applied.
        Point topLeft;
        int dx, dy;
    };
    const Case cases[] = {
        {0, {-5, -1}, 5, kMarker},     {3, {950, 590}, -10, kMarker}, {1, {-1, -5}, kMarker, 5},
        {2, {950, 590}, kMarker, -10}, {0, {10, 10}, 0, 0},           {6, {-1, 10}, kMarker, kMarker},
    };
    for (const auto& c : cases) {
        auto f = ShowTipManager::fit(c.code, c.topLeft, 60, 20, 1000, 600);
        EXPECT_EQ(f->offsetX, c.dx) << "code " << c.code;
        EXPECT_EQ(f->offsetY, c.dy) << "code " << c.code;
    }
}

class ShowTipManagerTest : public TipTest {};

TEST_F(ShowTipManagerTest, aRollOverShowsTheTipAboveATargetWithoutDirectionsAndARollOutHidesIt) {
    auto t = onStage(target(200, 300, 40, 30, BoxTip::kClassName, "", false));
    EXPECT_EQ(tips().registeredCount(), 1u) << "the component registered itself";
    // A point inside the target, which spans 200 to 240 and 300 to 330. No showTip call is made,
    // so the roll-over alone has to bring up the tip.
    host->moveTo(210, 310);
    ASSERT_TRUE(shown(BoxTip::kClassName));
    auto tip = boxTip();
    EXPECT_EQ(tip->data.toString(), "tip of test.BoxTip");
    // The empty direction list ends as the code for above, which puts the 60 x 20 tip at 190, 280,
    // its lower edge on the target's upper one.
    EXPECT_EQ(tip->dir, com::quillsen::utils::Directions::DIRECTION_T);
    EXPECT_EQ(tip->x(), 200 + (40 - 60) / 2);
    EXPECT_EQ(tip->y(), 300 - 20);
    EXPECT_EQ(tips().currentTarget(), t);
    EXPECT_TRUE(tips().watching());
    host->moveTo(600, 100);
    EXPECT_FALSE(shown(BoxTip::kClassName));
    // The tip object outlives its hiding, so it can still be read here.
    EXPECT_FALSE(tip->visible());
    EXPECT_EQ(tips().currentTarget(), nullptr);
}

TEST_F(ShowTipManagerTest, aTipIsPlacedOnTheFirstSideThatFitsTheStageFromTheStartPoint) {
    // At the bottom: below does not fit, the right side does.
    auto t = onStage(target(300, 570, 40, 30, BoxTip::kClassName, "3,2"));
    t->setTipGapH(4);
    t->setStartPoint({0, 0});
    // Below would start at y = 570 + 30 = 600 and end at 620 on a stage 600 high. The right side
    // ends at x = 404 and y = 595, so it is taken without a shift.
    tips().showTip(t);
    auto tip = boxTip();
    ASSERT_TRUE(shown(BoxTip::kClassName));
    EXPECT_EQ(tip->dir, 2);
    EXPECT_EQ(tip->x(), 300 + 40 + 4);
    EXPECT_EQ(tip->y(), 570 + (30 - 20) / 2);
    // A start point in the target's coordinates moves the placement: from
    // 100 higher, below fits.
    t->setStartPoint({10, -100});
    // The start point is added to the target's 300, 570, which gives 310, 470; below then ends at
    // y = 500 + 20 = 520.
    tips().showTip(t);
    EXPECT_EQ(tip->dir, 3);
    EXPECT_EQ(tip->x(), 310 + (40 - 60) / 2);
    EXPECT_EQ(tip->y(), 470 + 30);
}

TEST_F(ShowTipManagerTest, aPointerFollowingTipIsHeldInsideTheStageAtTheRightAndBottom) {
    auto t = onStage(target(900, 550, 100, 50, BoxTip::kClassName, "", true));
    t->setTipGapH(10);
    t->setTipGapV(12);
    // A following tip has its top left corner at the pointer plus the gaps. Here that is 960, 582,
    // and the tip would end at 1020, 602, so it is pulled back to end on the stage's edges.
    host->moveTo(950, 570);
    ASSERT_TRUE(shown(BoxTip::kClassName));
    auto tip = boxTip();
    EXPECT_EQ(tip->x(), 1000 - 60);
    EXPECT_EQ(tip->y(), 600 - 20);
    EXPECT_TRUE(tips().following());
    host->moveTo(905, 555);
    EXPECT_EQ(tip->x(), 915);
    EXPECT_EQ(tip->y(), 567);
    // Negative gaps near the top-left may leave the stage: nothing holds it there.
    auto corner = onStage(target(0, 0, 50, 50, "test.BoxTip", "", true));
    corner->setTipGapH(-30);
    corner->setTipGapV(-30);
    // Leaves the first target for empty ground, so the next move is a fresh roll-over of the
    // corner target. Both targets have the same style, so the tip fetched earlier is still the one
    // on show.
    host->moveTo(600, 300);
    host->moveTo(5, 5);
    EXPECT_EQ(tips().currentTarget(), corner);
    EXPECT_EQ(tip->x(), -25);
    EXPECT_EQ(tip->y(), -25);
}

TEST_F(ShowTipManagerTest, twoTargetsShareTheTipOfTheirStyleAndAHideOfAnotherStyleLeavesTheCurrentOne) {
    auto a = onStage(target(100, 100, 40, 40, BoxTip::kClassName, "", true));
    auto b = onStage(target(300, 100, 40, 40, BoxTip::kClassName, "", true));
    tips().showTip(a);
    // The hide goes by style and not by target: b never showed a tip, but its style is the one on
    // show, so a's tip closes and following ends with it.
    tips().hideTip(b);
    EXPECT_FALSE(shown(BoxTip::kClassName)) << "the shared tip is hidden";
    EXPECT_EQ(tips().currentTarget(), nullptr);
    EXPECT_FALSE(tips().following());

    // Another style with a tip of its own: hiding it leaves the current one.
    ComponentFactory::Instance()->setup(
        std::string_view(R"(<style name="tipsheet"><custom stylename="tip.other" classname="test.BoxTip"/></style>)"));
    auto other = onStage(target(500, 100, 40, 40, "tip.other"));
    tips().showTip(other);
    ASSERT_TRUE(shown("tip.other"));
    // Both styles build the same class, so the tips are kept by style name and not by class.
    EXPECT_NE(tips().tipFor("tip.other"), tips().tipFor(BoxTip::kClassName)) << "one tip per style";
    tips().hideTip(other);
    tips().showTip(a);
    // This style's tip is already hidden. The call must not clear the current target or stop the
    // following, since both now belong to a.
    tips().hideTip(other);
    EXPECT_TRUE(shown(BoxTip::kClassName));
    EXPECT_EQ(tips().currentTarget(), a);
    EXPECT_TRUE(tips().following());
}

TEST_F(ShowTipManagerTest, removeCurrentTipHidesTheTipOfTheCurrentTargetOnly) {
    EXPECT_NO_THROW(tips().removeCurrentTip()); // nothing shown: nothing to do
    auto a = onStage(target(100, 100, 40, 40, BoxTip::kClassName, "", true));
    tips().showTip(a);
    ASSERT_TRUE(shown(BoxTip::kClassName));
    // Takes no target: the manager knows the current one, and forgets it together with the
    // following state.
    tips().removeCurrentTip();
    EXPECT_FALSE(shown(BoxTip::kClassName));
    EXPECT_EQ(tips().currentTarget(), nullptr);
    EXPECT_FALSE(tips().following());
    // The target stays registered: it shows its tip again.
    tips().showTip(a);
    EXPECT_TRUE(shown(BoxTip::kClassName));
}

TEST_F(ShowTipManagerTest, theWatcherClosesATipLeftBehindOnlyWhenTheRollOverGaveIt) {
    auto t = onStage(target(100, 100, 40, 40, BoxTip::kClassName, "0"));
    // Shown directly: stays however the pointer moves, until the target goes.
    tips().showTip(t);
    host->moveTo(700, 500);
    host->moveTo(710, 505);
    EXPECT_TRUE(shown(BoxTip::kClassName));
    // Taking the target off the stage ends even a tip that was shown directly. The pointer moves
    // once more before the check, and the watching has to be over by then.
    ground->removeChild(t);
    host->moveTo(720, 505);
    EXPECT_FALSE(shown(BoxTip::kClassName)) << "the target left the stage";
    EXPECT_FALSE(tips().watching());

    // Debug mode with the switch: the roll-out leaves it; the next move
    // outside the target closes it since a roll-over gave it.
    ground->addChild(t);
    // Both switches are static and must be on before the roll-out is handled, because together
    // they keep it from hiding the tip.
    com::quillsen::loader::DisplayLoader::setIsDebug(true);
    ShowTipManager::TEST_CMD_SWITCH_HIDE = true;
    host->moveTo(110, 110);
    ASSERT_TRUE(shown(BoxTip::kClassName));
    // Sent by hand while the pointer still rests on the target at 110, 110, so the roll-out is
    // tested apart from any move.
    t->dispatchEvent(std::make_shared<ambrel::MouseEvent>(ambrel::MouseEvent::ROLL_OUT, false));
    EXPECT_TRUE(shown(BoxTip::kClassName)) << "the roll-out left it";
    // With the switches still on, a roll-out leaves the tip alone, so the closing here has to come
    // from the watcher.
    host->moveTo(400, 400);
    EXPECT_FALSE(shown(BoxTip::kClassName));
}

TEST_F(ShowTipManagerTest, targetsWithoutDataShowNothingAndDisposalUnregisters) {
    auto t = onStage(target(100, 100, 40, 40, BoxTip::kClassName));
    // A default value, an empty string, zero and false all count as no data. The target does not
    // become the current one either.
    for (auto empty : {ambrel::Value(), ambrel::Value(""), ambrel::Value(0), ambrel::Value(false)}) {
        t->setTipData(empty);
        tips().showTip(t);
        EXPECT_FALSE(shown(BoxTip::kClassName));
        EXPECT_EQ(tips().currentTarget(), nullptr);
    }
    t->setTipData(ambrel::Value("now"));
    tips().showTip(t);
    ASSERT_TRUE(shown(BoxTip::kClassName));
    // Disposal with the tip on show has to hide it, drop the registration and clear the current
    // target, so that the manager keeps nothing of a disposed target.
    t->dispose();
    EXPECT_FALSE(shown(BoxTip::kClassName));
    EXPECT_EQ(tips().registeredCount(), 0u);
    EXPECT_EQ(tips().currentTarget(), nullptr);
}

TEST_F(ShowTipManagerTest, aTipPropertyChangeOfTheCurrentTargetShowsItsTipAgain) {
    auto t = onStage(target(100, 100, 40, 40, BoxTip::kClassName, "3"));
    host->moveTo(110, 110);
    ASSERT_TRUE(shown(BoxTip::kClassName));
    // No showTip call follows: the property change itself has to refresh the visible tip.
    t->setTipData(Value("changed"));
    EXPECT_EQ(boxTip()->data.toString(), "changed");
    // The right side has no gap here, so x becomes 100 + 40 = 140.
    t->setTipDirctions("2");
    EXPECT_EQ(boxTip()->dir, 2);
    EXPECT_EQ(boxTip()->x(), 140);
    EXPECT_EQ(tips().registeredCount(), 1u) << "registered again, not twice";
}

TEST_F(ShowTipManagerTest, aTargetThatImposesItsTipSizeGivesItToATipThatTakesOne) {
    // A component that imposes its tip's size, recognised by the members
    // its class declares.
    class Sized : public Component {
    public:
        int tipWidth() const { return 150; }
        int tipHeight() const { return 44; }
        void setTipWidth(int) {}
        void setTipHeight(int) {}
    };
    // The size properties are registered by name, since Sized implements no tip interface in C++.
    ambrel::ClassBuilder<Sized>("test.SizedTarget")
        .base(Component::kClassName)
        .property("tipWidth", &Sized::tipWidth, &Sized::setTipWidth)
        .property("tipHeight", &Sized::tipHeight, &Sized::setTipHeight)
        .registerIn(*shell);
    // A tip of another module that takes a size: known by its members only.
    struct SizedTip : ambrel::Sprite {
        Value data;
        bool follow = false, single = false;
        // Starting values that differ from the expected ones, so the checks below prove that the
        // manager wrote these members.
        int direction = -1, w = 0, h = 0;
    };
    // Registered before the tip is shown, as the style below is this class's name and the tip is
    // built from it. That needs the registered constructor; the target is created directly and has
    // none registered.
    ambrel::ClassBuilder<SizedTip>("other.SizedTip")
        .base(ambrel::Sprite::kClassName)
        .constructor<>()
        .variable("tipData", &SizedTip::data)
        .variable("isFollowMouse", &SizedTip::follow)
        .variable("isSingleToneTip", &SizedTip::single)
        .variable("direction", &SizedTip::direction)
        .variable("tipWidth", &SizedTip::w)
        .variable("tipHeight", &SizedTip::h)
        .registerIn(*shell);
    auto t = Component::create<Sized>();
    t->setTipStyle("other.SizedTip");
    t->setTipData(Value("sized"));
    t->setTipDirctions("3");
    t->setIsFollowMouse(false);
    onStage(t);
    tips().showTip(t);
    auto tip = std::dynamic_pointer_cast<SizedTip>(tips().tipFor("other.SizedTip"));
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->w, 150);
    EXPECT_EQ(tip->h, 44);
    EXPECT_EQ(tip->data.toString(), "sized");
    EXPECT_EQ(tip->direction, 3);
}

TEST_F(ShowTipManagerTest, beforeSetupNothingIsShownAndRemoveAllTipTakesEveryTipOut) {
    // Leaves a manager on which setup has not been called. The target goes on the stage in that
    // state and still shows its tip once setup has run.
    ShowTipManager::resetForTests();
    auto t = onStage(target(100, 100, 40, 40, BoxTip::kClassName));
    tips().showTip(t);
    EXPECT_EQ(tips().tipFor(BoxTip::kClassName), nullptr) << "no tip layer: not even built";
    tips().setup();
    tips().showTip(t);
    ASSERT_TRUE(shown(BoxTip::kClassName));
    tips().removeAllTip();
    // The tip is out of the display list but the manager still holds it, which is why it can be
    // fetched here.
    EXPECT_EQ(boxTip()->parent(), nullptr);
    EXPECT_EQ(tips().currentTarget(), nullptr);
}

TEST_F(ShowTipManagerTest, aTargetOfAnotherModuleIsRecognisedByItsMembersAndItsManualSizeIsUsed) {
    // A target class unknown to this module's C++ types: a sprite declaring
    // the tip members and the manual tip size by name.
    struct Foreign : ambrel::Sprite {
        std::string style = BoxTip::kClassName, dirs = "3";
        ambrel::Value data = ambrel::Value("foreign"), start;
        int gapV = 0, gapH = 0;
        bool follow = false;
        // The sprite draws nothing, so its own size is no help in placing a tip. Centring on the
        // manual width gives x = 100 + (200 - 60) / 2 = 170; a width of 0 would give 70.
        double mw = 200, mh = 10;
    };
    ambrel::ClassBuilder<Foreign>("other.Target")
        .base(ambrel::Sprite::kClassName)
        .constructor<>()
        .variable("tipStyle", &Foreign::style)
        .variable("tipData", &Foreign::data)
        .variable("tipDirctions", &Foreign::dirs)
        .variable("tipGapV", &Foreign::gapV)
        .variable("tipGapH", &Foreign::gapH)
        .variable("isFollowMouse", &Foreign::follow)
        .variable("startPoint", &Foreign::start)
        .variable("manualWidth", &Foreign::mw)
        .variable("manualHeight", &Foreign::mh)
        .registerIn(*shell);
    auto f = std::make_shared<Foreign>();
    f->setX(100);
    f->setY(100);
    ground->addChild(f);
    // Called by name, as the game client does.
    ambrel::callMember(ShowTipManager::Instance(), "showTip", {ambrel::Value(f)});
    ASSERT_TRUE(shown(BoxTip::kClassName));
    EXPECT_EQ(boxTip()->x(), 100 + (200 - 60) / 2);
    EXPECT_EQ(boxTip()->y(), 110);
    EXPECT_EQ(boxTip()->data.toString(), "foreign");
}

TEST_F(ShowTipManagerTest, aStyleThatBuildsNoTipDisplayShowsNothingAndRaisesNothing) {
    ComponentFactory::Instance()->setup(std::string_view(
        R"(<style name="plain"><custom stylename="tip.plain" classname="flash.display.Sprite"/></style>)"));
    // The style names a class that can be built but is no tip. It must neither reach the tip layer
    // nor be kept for the style.
    auto t = onStage(target(100, 100, 40, 40, "tip.plain"));
    EXPECT_NO_THROW(tips().showTip(t));
    EXPECT_EQ(tipLayer()->numChildren(), 0);
    EXPECT_EQ(tips().tipFor("tip.plain"), nullptr);
}

TEST_F(ShowTipManagerTest, theRegistryNamesTheTipClassesAndTheirMembers) {
    for (const char* name :
         {"com.quillsen.ui.ShowTipManager", "com.quillsen.utils.Directions", "com.quillsen.ui.vo.DirectionPos",
          "com.quillsen.ui.tip.ITip", "com.quillsen.ui.tip.ITransformableTip",
          "com.quillsen.ui.tip.IManualTipTargetSize", "com.quillsen.ui.core.ITransformableTipedDisplay"})
        EXPECT_TRUE(shell->hasDefinition(name)) << name;
    auto dirs = shell->getDefinition("com.quillsen.utils.Directions");
    EXPECT_EQ(dirs->getStatic("DIRECTION_BR").toInt32(), 7);
    EXPECT_TRUE(
        shell->getDefinition("com.quillsen.ui.tip.ITransformableTip")->isSubclassOf("com.quillsen.ui.tip.ITip"));
    // Built and changed through the registry alone, as code without the C++ type would do it; a
    // negative offset has to survive.
    auto pos = shell->getDefinition("com.quillsen.ui.vo.DirectionPos")->construct();
    ambrel::setMember(pos, "offsetX", ambrel::Value(-3));
    EXPECT_EQ(ambrel::getMember(pos, "offsetX").toInt32(), -3);
    // A plain sprite lacks the tip members and is refused.
    EXPECT_TRUE(com::quillsen::ui::tip::ITip::isTip(std::make_shared<BoxTip>()));
    EXPECT_FALSE(com::quillsen::ui::tip::ITip::isTip(std::make_shared<ambrel::Sprite>()));
}

} // namespace
