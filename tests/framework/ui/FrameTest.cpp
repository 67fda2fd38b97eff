// Frame windows on a real stage: the open-window count across layers and
// disposals, the parts and their replacement, the layout strings, the
// keys, the close button, dragging and the frame on the layers' grounds.
#include "FrameFixture.h"

#include "framework/ui/core/ComponentGroupManager.h"
#include "framework/ui/events/ComponentEvent.h"
#include "framework/ui/text/FilterFrameText.h"
#include "platform/core/Errors.h"
#include "platform/display/TextFormat.h"
#include "support/RaisedBy.h"

namespace frametest {
namespace {

using com::quillsen::events::ComponentEvent;
using com::quillsen::toplevel::StageReferance;

using ambrel::testsupport::raisedBy;

// The count is taken on the first arrival at the stage and given back once by dispose, so frames
// that are only built or merely moved do not change it.
TEST_F(FrameTest, theOpenWindowCountHoldsExactlyWhileAnArrivedUndisposedFrameExists) {
    auto a = window(), b = window(), never = window();
    EXPECT_FALSE(Frame::hasOpenFrame());
    manager().addToLayer(a, LayerManager::GAME_DYNAMIC_LAYER);
    EXPECT_EQ(Frame::openFrameCount(), 1);
    // A move to another layer, and off the stage and back, is no new window.
    manager().addToLayer(a, LayerManager::GAME_TOP_LAYER);
    // Layer 2 is the top layer the frame was just moved to. Taking it off the stage without
    // disposing it gives nothing back.
    layer(2)->removeChild(a);
    manager().addToLayer(a, LayerManager::GAME_DYNAMIC_LAYER);
    EXPECT_EQ(Frame::openFrameCount(), 1);
    manager().addToLayer(b, LayerManager::GAME_DYNAMIC_LAYER);
    EXPECT_EQ(Frame::openFrameCount(), 2);
    never->dispose(); // never shown: takes nothing
    EXPECT_EQ(Frame::openFrameCount(), 2);
    // Only the first of the two calls may lower the count, from 2 to 1; a second decrement would
    // report no open window while a is still up.
    b->dispose();
    b->dispose();
    EXPECT_TRUE(Frame::hasOpenFrame());
    EXPECT_EQ(Frame::openFrameCount(), 1);
    a->dispose();
    EXPECT_FALSE(Frame::hasOpenFrame());
    // A disposed frame that is added again counts nothing.
    stage->addChild(a);
    EXPECT_FALSE(Frame::hasOpenFrame());
    // The static stays writable by name, and floors at 0.
    auto def = ApplicationDomain::current()->getDefinition(Frame::kClassName);
    def->setStatic("hasOpenFrame", Value(false));
    EXPECT_EQ(Frame::openFrameCount(), 0);
    def->setStatic("hasOpenFrame", Value(true));
    EXPECT_TRUE(def->getStatic("hasOpenFrame").toBoolean());
}

// A window of an exclusive group of its own (named after its style).
class GroupedFrame : public Frame {
public:
    // Built from the current style name at each call, so w.a and w.b fall into different groups
    // and can be open together.
    ArrayRef groups() const override { return std::make_shared<Array>(std::vector<Value>{Value(stylename())}); }
};

TEST_F(FrameTest, disposingAllOpenWindowsDisposesEachShownOneOnceEvenWhenOneDisposesAnother) {
    // The sheet names its classes by string, so this type must be registered, with a factory that
    // builds it, before a component is created from the style.
    ClassBuilder<GroupedFrame>("test.GroupedFrame")
        .base(Frame::kClassName)
        .factory([](const Args&) { return Frame::create<GroupedFrame>(); })
        .registerIn(*ApplicationDomain::current());
    factory().setup(std::string_view(R"(<style name="w">
        <component classname="test.GroupedFrame" stylename="w.a" width="200" height="100"/>
        <component classname="test.GroupedFrame" stylename="w.b" width="200" height="100"/>
        <component classname="test.GroupedFrame" stylename="w.hidden" width="200" height="100"/>
    </style>)"));
    auto groups = com::quillsen::instance::ComponentGroupManager::Instance();
    auto make = [&](const char* style) {
        return std::dynamic_pointer_cast<Frame>(factory().createComponentGroupByStylename(style, true));
    };
    auto a = make("w.a"), b = make("w.b"), hidden = make("w.hidden");
    ASSERT_TRUE(a && b && hidden);
    manager().addToLayer(a, LayerManager::GAME_DYNAMIC_LAYER);
    manager().addToLayer(b, LayerManager::GAME_DYNAMIC_LAYER);
    EXPECT_EQ(Frame::openFrameCount(), 2);
    auto disposalsOfB = countOf(b, Frame::DISPOSE);
    // Whichever goes first takes the other with it.
    std::weak_ptr<Frame> wa = a, wb = b;
    // Weak references keep the two listeners from holding both frames alive in a cycle. The isDie
    // test ends the exchange: a disposes b, whose listener finds a already dead and does nothing.
    auto other = [](std::weak_ptr<Frame> w) {
        return Function::make([w] {
            if (auto f = w.lock(); f && !f->isDie) f->dispose();
        });
    };
    a->addEventListener(Frame::DISPOSE, other(wb));
    b->addEventListener(Frame::DISPOSE, other(wa));
    groups->disposeAllOpenFrame();
    EXPECT_TRUE(a->isDie);
    EXPECT_TRUE(b->isDie);
    EXPECT_EQ(*disposalsOfB, 1);
    // It was created but never reached a layer, so the sweep over open windows passes it by.
    EXPECT_FALSE(hidden->isDie);
    EXPECT_FALSE(Frame::hasOpenFrame());
}

TEST_F(FrameTest, partsStandInTheirOrderAndTheBackgroundTakesTheDeclaredSize) {
    auto f = window(400, 300);
    auto title = std::make_shared<TextField>();
    auto close = closeButton();
    f->setTitle(title);
    f->setCloseButton(close);
    // Background, container, title, drag strip and close button, from the bottom up. The close
    // button lies above the strip, so the strip cannot cover it.
    ASSERT_EQ(f->numChildren(), 5);
    EXPECT_EQ(f->getChildAt(0), f->backgound());
    EXPECT_EQ(f->getChildAt(1), f->container());
    EXPECT_EQ(f->getChildAt(2), title);
    EXPECT_EQ(f->getChildAt(3), f->moveArea());
    EXPECT_EQ(f->getChildAt(4), close);
    f->setWidth(500);
    EXPECT_DOUBLE_EQ(f->backgound()->width(), 500);
    EXPECT_DOUBLE_EQ(f->backgound()->height(), 300);
    // The drag strip runs along the top, short of the close corner.
    auto strip = f->moveArea()->getBounds(*f);
    // The strip follows the new width: 500 - 40 = 460, where the earlier 400 would give 360.
    EXPECT_DOUBLE_EQ(strip.width, 460);
    EXPECT_DOUBLE_EQ(strip.height, 40);
    f->setContainerX(20);
    f->setContainerY(50);
    EXPECT_DOUBLE_EQ(f->container()->x(), 20);
    EXPECT_DOUBLE_EQ(f->container()->y(), 50);
}

TEST_F(FrameTest, aNewBackgroundOrTitleDisposesThePreviousOne) {
    factory().setup(std::string_view(R"(<style name="t">
        <custom classname="flash.text.TextField" stylename="t.one" width="120" height="20"/>
        <custom classname="flash.text.TextField" stylename="t.two" width="80" height="20"/>
        <custom classname="flash.display.Sprite" stylename="t.sprite"/>
    </style>)"));
    auto f = window();
    auto oldBack = std::dynamic_pointer_cast<Sprite>(f->backgound());
    auto newBack = backBox(400, 300, 0x553322);
    f->setBackgound(newBack);
    EXPECT_FALSE(oldBack->parent());
    // The replacement goes back to index 0; added at the end it would cover the container.
    EXPECT_EQ(f->getChildAt(0), newBack);

    f->setTitleStyle("t.one");
    auto first = f->title();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent(), f);
    f->setTitleStyle("t.two");
    EXPECT_FALSE(first->parent());
    auto direct = std::make_shared<TextField>();
    f->setTitle(direct);
    EXPECT_EQ(direct->parent(), f);
    EXPECT_EQ(f->numChildren(), 4);
    // A style of another kind is refused by name, and the title stays.
    EXPECT_NE(raisedBy([&] { f->setTitleStyle("t.sprite"); }).find("\"t.sprite\" gives no text field"),
              std::string::npos);
    EXPECT_EQ(f->title(), direct);
}

TEST_F(FrameTest, theTitleTakesItsTextAndPlaceAtTheNextDrawOfItsKeys) {
    auto f = window(400, 300);
    auto title = std::make_shared<TextField>();
    title->setWidth(100);
    title->setHeight(20);
    f->setTitleOuterRectPosString("0,10,1");
    f->setTitle(title);
    EXPECT_EQ(title->text(), ""); // shown, not yet laid out
    f->setTitleText("Inventory");
    EXPECT_EQ(title->text(), "Inventory");
    // Centred over the frame's width: (400 - 100) / 2 = 150. The y of 10 comes from the position
    // string.
    EXPECT_DOUBLE_EQ(title->x(), 150);
    EXPECT_DOUBLE_EQ(title->y(), 10);
    // A list that builds no position leaves the previous rule.
    EXPECT_NE(raisedBy([&] { f->setTitleOuterRectPosString("1,2"); }), "(nothing raised)");
    EXPECT_EQ(f->titleOuterRectPosString(), "0,10,1");
    f->setWidth(600);
    // The kept rule is still in force, not only its string: a width of 600 gives (600 - 100) / 2 =
    // 250.
    EXPECT_DOUBLE_EQ(title->x(), 250);
}

TEST_F(FrameTest, aRuleListThatBuildsNoRuleRaisesTheArgumentErrorAndKeepsThePreviousRule) {
    // Pairs a setter with its getter, so one loop can put the three list properties through the
    // same cases.
    struct Rule {
        const char* name;
        std::string valid;
        std::function<void(Frame&, const std::string&)> write;
        std::function<std::string(const Frame&)> read;
    } rules[] = {
        {"closeInnerRectString", "26,8,8,26,14", &Frame::setCloseInnerRectString, &Frame::closeInnerRectString},
        {"moveInnerRectString", "0,40,0,40,1", &Frame::setMoveInnerRectString, &Frame::moveInnerRectString},
        {"titleOuterRectPosString", "0,10,1", &Frame::setTitleOuterRectPosString, &Frame::titleOuterRectPosString},
    };
    for (auto& r : rules) {
        // The valid lists hold five, five and three values; an empty list, two values and six
        // values match none of them.
        for (const std::string bad : {"", "1,2", "1,2,3,4,5,6"}) {
            SCOPED_TRACE(std::string(r.name) + " := \"" + bad + "\"");
            auto f = Frame::create<Frame>();
            // A valid rule goes in first, on a new frame for each case, so there is a previous
            // rule that the failed write could damage.
            r.write(*f, r.valid);
            EXPECT_NE(raisedBy([&] { r.write(*f, bad); }).find("Argument count mismatch"), std::string::npos);
            EXPECT_EQ(r.read(*f), r.valid);
        }
    }
}

// A close button of a C++ type nobody registered: laid out through its own
// setters, where a registered one goes through its class.
class UnregisteredClose : public BaseButton {};

TEST_F(FrameTest, aCloseButtonOfAnUnregisteredTypeIsLaidOutLikeARegisteredOne) {
    // The first button comes from the factory by style, the second straight from C++ and gets the
    // same picture by hand, so the two differ in how the layout reaches them and not in what they
    // show.
    std::vector<std::shared_ptr<BaseButton>> buttons{closeButton(), BaseButton::create<UnregisteredClose>()};
    buttons[1]->setBackStyle("asset.test.CloseBack");
    for (auto& b : buttons) {
        SCOPED_TRACE(b == buttons[0] ? "registered" : "unregistered");
        auto f = window(300, 200);
        f->setCloseInnerRectString("26,14,16,26,14");
        f->setCloseButton(b);
        // From a frame 300 wide: 300 - 26 - 14 = 260, and the y is the third value, 16.
        EXPECT_DOUBLE_EQ(b->x(), 260);
        EXPECT_DOUBLE_EQ(b->y(), 16);
        EXPECT_DOUBLE_EQ(b->width(), 26);
        EXPECT_DOUBLE_EQ(b->height(), 26);
    }
}

TEST_F(FrameTest, aFramedTitleGrowsAndShortensAsWhenGivenItsTextDirectly) {
    using com::quillsen::ui::text::FilterFrameText;
    const std::string longText = "A title far longer than sixty pixels";
    // The two switches are set opposite to each other: with autoFit the field keeps its 60 pixels
    // and cuts the text, without it the field grows to hold the text.
    auto narrow = [](bool autoFit) {
        auto t = std::make_shared<FilterFrameText>();
        t->setAutoSize("none");
        t->setWidth(60);
        t->setHeight(22);
        t->setIsAutoFitLength(autoFit);
        t->setAutoDisplay(!autoFit);
        return t;
    };
    for (bool autoFit : {false, true}) {
        SCOPED_TRACE(autoFit ? "shortened" : "grown");
        // The field given its text directly serves as the yardstick, so the expected text and
        // width need no font measurements written into the test.
        auto direct = narrow(autoFit);
        direct->setText(longText);
        auto f = window(400, 300);
        auto title = narrow(autoFit);
        f->setTitleOuterRectPosString("0,10,1");
        f->setTitle(title);
        f->setTitleText(longText);
        EXPECT_EQ(title->text(), direct->text());
        EXPECT_DOUBLE_EQ(title->width(), direct->width());
        if (autoFit) {
            EXPECT_NE(title->text(), longText);
            EXPECT_EQ(title->text().substr(title->text().size() - 3), "...");
            EXPECT_DOUBLE_EQ(title->width(), 60);
        } else {
            EXPECT_EQ(title->text(), longText);
            EXPECT_GT(title->width(), 60);
            // Centred by its grown width, not by the 60 it had.
            EXPECT_LT(title->x(), (400 - 60) / 2 - 10);
        }
    }
}

TEST_F(FrameTest, escWithTheFocusInsideAnswersOneAndPlaysTheCloseSound) {
    auto f = window();
    f->setEscEnable(true);
    auto inside = std::make_shared<Sprite>();
    inside->graphics()->beginFill(0);
    inside->graphics()->drawRect(0, 0, 10, 10);
    f->addToContent(inside);
    manager().addToLayer(f, LayerManager::GAME_DYNAMIC_LAYER);
    auto codes = responsesOf(f);
    int closeSounds = 0;
    Frame::closeSoundFunc() = Function::make([&] { ++closeSounds; });
    EXPECT_EQ(stage->focus(), f); // the arrival took the focus
    host->key(Keyboard::ESCAPE);
    stage->setFocus(inside);
    host->key(Keyboard::ESCAPE);
    // Once with the focus on the frame itself and once on a sprite in its content; both count as
    // inside.
    EXPECT_EQ(*codes, (std::vector<int>{1, 1}));
    EXPECT_EQ(closeSounds, 2);
    // The focus elsewhere, or keys switched off: nothing.
    auto outside = std::make_shared<Sprite>();
    stage->addChild(outside);
    stage->setFocus(outside);
    host->key(Keyboard::ESCAPE);
    stage->setFocus(f);
    // This switch is static and so shared between tests. It is set back before the checks, so a
    // failing one cannot leave the keyboard off for later tests.
    StageReferance::keyBoardEnable = false;
    host->key(Keyboard::ESCAPE);
    StageReferance::keyBoardEnable = true;
    EXPECT_EQ(codes->size(), 2u);
    EXPECT_EQ(closeSounds, 2);
    // Esc off, Enter on: Esc says nothing, Enter answers 2.
    f->setEscEnable(false);
    f->setEnterEnable(true);
    host->key(Keyboard::ESCAPE);
    host->key(Keyboard::ENTER);
    EXPECT_EQ(*codes, (std::vector<int>{1, 1, 2}));
}

TEST_F(FrameTest, enterInAnInputFieldInsidePlaysTheSubmitSoundAndSendsNoResponse) {
    auto f = window();
    f->setEnterEnable(true);
    auto input = std::make_shared<TextField>();
    input->setType("input");
    input->setWidth(100);
    input->setHeight(20);
    f->addToContent(input);
    manager().addToLayer(f, LayerManager::GAME_DYNAMIC_LAYER);
    auto codes = responsesOf(f);
    int submits = 0;
    Frame::submitSoundFunc() = Function::make([&] { ++submits; });
    // With the focus in an input field Enter belongs to the field: the frame would otherwise
    // answer 2, as it does when it has the focus itself.
    stage->setFocus(input);
    host->key(Keyboard::ENTER);
    EXPECT_TRUE(codes->empty());
    EXPECT_EQ(submits, 1);
    StageReferance::keyBoardEnable = false;
    host->key(Keyboard::ENTER);
    StageReferance::keyBoardEnable = true;
    EXPECT_EQ(submits, 1);
}

TEST_F(FrameTest, anArrivingFrameLeavesTheFocusInAFramedInputFieldAndDisposesAFramedTitleItReplaces) {
    factory().setup(std::string_view(R"(<style name="ft">
        <set type="flash.text.TextFormat" stylename="ft.f" args="_sans,16,0xFFFFFF"/>
        <component classname="com.quillsen.ui.text.FilterFrameText" stylename="ft.one" width="120" height="22"
                   textFormatStyle="ft.f"/>
        <component classname="com.quillsen.ui.text.FilterFrameText" stylename="ft.two" width="120" height="22"
                   textFormatStyle="ft.f"/>
    </style>)"));
    auto field = std::make_shared<com::quillsen::ui::text::FilterFrameText>();
    field->setType("input");
    stage->addChild(field);
    stage->setFocus(field);
    auto a = window();
    manager().addToLayer(a, LayerManager::GAME_DYNAMIC_LAYER);
    EXPECT_EQ(stage->focus(), field);
    // As a dynamic field it no longer takes typing, so the next arriving frame may take the focus
    // from it.
    field->setType("dynamic");
    auto b = window();
    manager().addToLayer(b, LayerManager::GAME_DYNAMIC_LAYER);
    EXPECT_EQ(stage->focus(), b);

    b->setTitleStyle("ft.one");
    auto first = std::dynamic_pointer_cast<com::quillsen::ui::text::FilterFrameText>(b->title());
    ASSERT_TRUE(first);
    // Read before the title is replaced, to look it up in the factory's registry afterwards: the
    // entry must go with the title, not just its place in the frame.
    const int firstId = first->id();
    EXPECT_EQ(factory().getComponentByID(firstId), first);
    b->setTitleStyle("ft.two");
    EXPECT_FALSE(factory().getComponentByID(firstId));
    EXPECT_FALSE(first->parent());
    auto second = b->title();
    b->dispose();
    EXPECT_FALSE(second->parent());
}

TEST_F(FrameTest, theCloseButtonAnswersZeroOncePerClickAndOnlyTheCurrentOneAnswers) {
    factory().setup(std::string_view(R"(<style name="c">
        <custom classname="flash.display.Sprite" stylename="c.sprite"/>
    </style>)"));
    auto f = window();
    f->setCloseInnerRectString("26,8,8,26,14");
    f->setClosestyle("c.close");
    auto first = std::dynamic_pointer_cast<BaseButton>(f->closeButton());
    ASSERT_TRUE(first);
    // Set in from the right edge: 400 - 26 - 8 = 366.
    EXPECT_DOUBLE_EQ(first->x(), 366);
    EXPECT_DOUBLE_EQ(first->y(), 8);
    EXPECT_DOUBLE_EQ(first->width(), 26);
    f->setCloseButtonEnable(false);
    EXPECT_FALSE(first->enable());
    EXPECT_EQ(first->currentFrame(), 4);
    f->setCloseButtonEnable(true);
    EXPECT_TRUE(first->enable());
    manager().addToLayer(f, LayerManager::GAME_DYNAMIC_LAYER);
    f->move(100, 100);
    auto codes = responsesOf(f);
    int closeSounds = 0;
    Frame::closeSoundFunc() = Function::make([&] { ++closeSounds; });
    // The frame stands at 100, 100 and the button covers 366 to 392 by 8 to 34 inside it, so 379,
    // 20 falls within it.
    host->tap(100 + 379, 100 + 20);
    EXPECT_EQ(*codes, (std::vector<int>{0}));
    EXPECT_EQ(closeSounds, 1);
    auto second = closeButton();
    f->setCloseButton(second);
    EXPECT_TRUE(first->isDie);
    EXPECT_FALSE(factory().getComponentByID(first->id()));
    // Clicks the replaced button by hand, since it is no longer in the frame. The frame must have
    // let go of its listener, or a second 0 would appear.
    first->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::CLICK));
    EXPECT_EQ(*codes, (std::vector<int>{0}));
    host->tap(100 + 379, 100 + 20);
    EXPECT_EQ(*codes, (std::vector<int>{0, 0}));
    // A style of another kind is refused by name; the button stays.
    EXPECT_NE(raisedBy([&] { f->setClosestyle("c.sprite"); }).find("\"c.sprite\" gives no BaseButton"),
              std::string::npos);
    EXPECT_EQ(f->closeButton(), second);
    // A disabled close button takes no click.
    f->setCloseButtonEnable(false);
    host->tap(100 + 379, 100 + 20);
    EXPECT_EQ(codes->size(), 2u);
    f->dispose();
    // A button handed in directly is owned by the frame just like a styled one, and is disposed
    // with it.
    EXPECT_TRUE(second->isDie);
}

TEST_F(FrameTest, aDragFollowsThePointerAndEndsOnReleaseOrWhenThePointerLeavesTheLogicalStage) {
    auto f = window();
    f->setMoveEnable(true);
    manager().addToLayer(f, LayerManager::GAME_DYNAMIC_LAYER);
    f->move(100, 100);
    auto ends = countOf(f, ComponentEvent::FRAME_MOVE_COMPLETE);
    // The press lands at 20, 10 inside the frame, on the 40 pixel drag strip.
    host->press(120, 110);
    EXPECT_TRUE(f->dragging());
    host->moveTo(220, 160);
    // The pointer went 100 right and 50 down, and so does the frame from 100, 100.
    EXPECT_DOUBLE_EQ(f->x(), 200);
    EXPECT_DOUBLE_EQ(f->y(), 150);
    host->release(220, 160);
    EXPECT_FALSE(f->dragging());
    EXPECT_EQ(*ends, 1);
    host->moveTo(300, 300);
    EXPECT_DOUBLE_EQ(f->x(), 200);

    // A smaller logical stage: leaving it ends the drag, event included.
    logicalSize(800, 480);
    // The frame now stands at 200, 150, so this is again its point 20, 10.
    host->press(220, 110 + 50);
    // 700 is still inside the 800 wide logical stage; 850 below is not, and ends the drag without
    // a release.
    host->moveTo(700, 160);
    EXPECT_TRUE(f->dragging());
    host->moveTo(850, 160);
    EXPECT_FALSE(f->dragging());
    EXPECT_EQ(*ends, 2);
    host->release(850, 160);
    EXPECT_EQ(*ends, 2);
}

TEST_F(FrameTest, aDragUnderAScaledObjectGoesOnWhileThePointerIsOnTheStage) {
    // Over the right half lies an object whose own coordinates are ten times
    // the stage's: the pointer's point in it is no measure of where it is.
    auto over = std::make_shared<Sprite>();
    over->graphics()->beginFill(0x112233, 0.5);
    over->graphics()->drawRect(0, 0, 5000, 6000);
    // At a tenth of its size it covers 500 by 600 stage pixels, starting at x 500.
    over->setScaleX(0.1);
    over->setScaleY(0.1);
    over->setX(500);
    manager().addToLayer(over, LayerManager::GAME_TOP_LAYER);
    auto f = window(200, 100);
    f->setMoveEnable(true);
    manager().addToLayer(f, LayerManager::GAME_DYNAMIC_LAYER);
    f->move(0, 0);
    host->press(10, 10);
    // Over the scaled object this point reads (600 - 500) / 0.1 = 1000 by 4000. Taken for stage
    // coordinates it would lie off the stage and end the drag; the second move then shows that the
    // frame still follows.
    host->moveTo(600, 400);
    host->moveTo(610, 410);
    EXPECT_TRUE(f->dragging());
    EXPECT_DOUBLE_EQ(f->x(), 600);
    EXPECT_DOUBLE_EQ(f->y(), 400);
    host->release(610, 410);
}

TEST_F(FrameTest, withoutDisposeChildrenTheContentStaysForItsOwner) {
    for (bool disposeChildren : {true, false}) {
        auto f = window();
        f->setDisposeChildren(disposeChildren);
        auto child = layertest::panel(20, 20);
        f->addToContent(child);
        // Held here because the frame gives up its parts on dispose, and the checks below still
        // need the container.
        auto content = f->container();
        f->dispose();
        EXPECT_EQ(child->isDie, disposeChildren);
        // With the flag off the child keeps its place in the container; the container itself
        // leaves the frame in both cases.
        EXPECT_EQ(child->parent() == content, !disposeChildren);
        EXPECT_FALSE(content->parent());
        EXPECT_TRUE(f->isDie);
        EXPECT_EQ(f->numChildren(), 0);
    }
}

TEST_F(FrameTest, modalFramesKeepTheGroundUnderTheLatestAndFadeIn) {
    auto a = window(300, 200), b = window(300, 200);
    manager().addToLayer(a, LayerManager::GAME_DYNAMIC_LAYER, false, false, LayerManager::BLCAK_BLOCKGOUND);
    manager().addToLayer(b, LayerManager::GAME_DYNAMIC_LAYER, false, false, LayerManager::BLCAK_BLOCKGOUND);
    EXPECT_DOUBLE_EQ(a->alpha(), 0); // fading in
    auto l = layer(3);
    ASSERT_TRUE(l->blackGround());
    // One ground serves the layer: it lies straight under b and so above a, which puts a behind
    // it.
    EXPECT_EQ(l->getChildIndex(l->blackGround()) + 1, l->getChildIndex(b));
    EXPECT_GT(l->getChildIndex(l->blackGround()), l->getChildIndex(a));
    // The fade runs on this clock, and its end shows on the frame once the host has stepped.
    clock->advance(600);
    host->step(2);
    EXPECT_DOUBLE_EQ(a->alpha(), 1);
    // A press on the ground gives the focus to the latest modal window.
    host->press(900, 550);
    host->release(900, 550);
    EXPECT_EQ(stage->focus(), b);
    b->dispose();
    ASSERT_TRUE(l->blackGround());
    // With b gone the ground drops to just under a, which is still modal. Only the last modal
    // window takes it away.
    EXPECT_EQ(l->getChildIndex(l->blackGround()) + 1, l->getChildIndex(a));
    a->dispose();
    EXPECT_FALSE(l->blackGround());
    EXPECT_FALSE(Frame::hasOpenFrame());
}

// A window class of the game's that declares no class of its own.
class PlainWindow : public Frame {};

TEST_F(FrameTest, aModalFrameMovedToTheTopLayerKeepsItsEntryAndGroundAndStaysOneWindow) {
    auto f = Frame::create<PlainWindow>();
    f->setWidth(300);
    f->setHeight(200);
    f->setBackgound(backBox(300, 200));
    manager().addToLayer(f, LayerManager::GAME_DYNAMIC_LAYER, true, true, LayerManager::BLCAK_BLOCKGOUND);
    EXPECT_DOUBLE_EQ(f->alpha(), 0); // a frame fades in whatever its class declares
    ASSERT_TRUE(layer(3)->blackGround());
    // Adding a frame that is already on another layer moves it: the ground must leave layer 3 and
    // appear on layer 2, without a second window being counted.
    manager().addToLayer(f, LayerManager::GAME_TOP_LAYER, true, true, LayerManager::BLCAK_BLOCKGOUND);
    EXPECT_EQ(f->parent(), layer(2));
    EXPECT_TRUE(manager().keepsCentred(*f));
    EXPECT_FALSE(layer(3)->blackGround());
    ASSERT_TRUE(layer(2)->blackGround());
    EXPECT_EQ(layer(2)->getChildIndex(layer(2)->blackGround()) + 1, layer(2)->getChildIndex(f));
    EXPECT_EQ(Frame::openFrameCount(), 1);
    f->dispose();
    EXPECT_FALSE(layer(2)->blackGround());
    EXPECT_FALSE(Frame::hasOpenFrame());
}

TEST_F(FrameTest, aPressedFrameUnderAnotherComesOnTopAndTakesTheFocus) {
    auto a = window(300, 200), b = window(300, 200);
    manager().addToLayer(a, LayerManager::GAME_DYNAMIC_LAYER);
    a->move(100, 100);
    manager().addToLayer(b, LayerManager::GAME_DYNAMIC_LAYER);
    b->move(300, 200);
    auto l = layer(3);
    EXPECT_EQ(stage->focus(), b); // the latest arrival
    // 120, 150 lies in a alone, which covers 100 to 400 by 100 to 300; b starts at 300, 200. It is
    // also below the drag strip.
    host->press(120, 150);
    host->release(120, 150);
    EXPECT_EQ(l->getChildIndex(a), l->numChildren() - 1);
    auto focus = std::dynamic_pointer_cast<DisplayObject>(stage->focus());
    EXPECT_TRUE(focus && (focus == a || a->contains(focus)));
}

TEST_F(FrameTest, aFrameStyleBuildsItsPartsFromTheSheet) {
    // Adds to the sheets already set up: c.close comes from the one the fixture loaded.
    factory().setup(std::string_view(R"(<style name="s">
        <custom classname="flash.display.Sprite" stylename="s.back"/>
        <custom classname="flash.text.TextField" stylename="s.title" width="100" height="20"/>
        <component classname="com.quillsen.ui.controls.Frame" stylename="s.frame" backStyle="s.back"
            titleStyle="s.title" titleText="Bag" titleOuterRectPosString="0,6,1" closestyle="c.close"
            closeInnerRectString="26,8,8,26,14" moveInnerRectString="0,40,0,40,1" moveEnable="true"
            escEnable="true" width="300" height="200"/>
    </style>)"));
    auto f = std::dynamic_pointer_cast<Frame>(factory().creat("s.frame"));
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->backgound());
    ASSERT_TRUE(f->title());
    EXPECT_EQ(std::dynamic_pointer_cast<TextField>(f->title())->text(), "Bag");
    // Both places use the declared width of 300, although width comes near the end of the style's
    // attributes: (300 - 100) / 2 = 100 here and 300 - 26 - 8 = 266 for the close button.
    EXPECT_DOUBLE_EQ(f->title()->x(), 100);
    ASSERT_TRUE(f->closeButton());
    EXPECT_DOUBLE_EQ(f->closeButton()->x(), 266);
    EXPECT_TRUE(std::dynamic_pointer_cast<BaseButton>(f->closeButton()));
    EXPECT_TRUE(f->moveEnable());
    EXPECT_EQ(f->qualifiedClassName().find("Frame") != std::string::npos, true);
    f->dispose();
    EXPECT_FALSE(factory().getComponentByID(f->id()));
}

} // namespace
} // namespace frametest

namespace frametest {
namespace {

std::shared_ptr<TextField> titleField(const std::string& text) {
    auto t = std::make_shared<TextField>();
    // The format is set before the text because a default format applies to text set after it.
    t->setDefaultTextFormat(TextFormat("_sans", 18, 0xF0F0F0, true, {}, {}, {}, {}, std::string("center")));
    t->setWidth(160);
    t->setHeight(26);
    t->setText(text);
    return t;
}

TEST_F(FrameTest, theFramePicture) {
    auto floor = std::make_shared<Sprite>();
    floor->graphics()->beginFill(0x405060);
    floor->graphics()->drawRect(0, 0, 1000, 600);
    manager().addToLayer(floor, LayerManager::GAME_BOTTOM_LAYER);

    auto make = [&](const std::string& title, double w, double h) {
        auto f = window(w, h);
        f->beginChanges();
        f->setTitleOuterRectPosString("0,8,1");
        f->setTitle(titleField(title));
        f->setTitleText(title);
        f->setCloseInnerRectString("26,8,8,26,14");
        f->setClosestyle("c.close");
        f->setContainerX(20);
        f->setContainerY(48);
        f->commitChanges();
        for (int i = 0; i < 4; ++i) {
            auto slot = layertest::panel(56, 56);
            // 56 pixel slots at steps of 66 leave gaps of 10: x is 0, 66, 132 and 198.
            slot->setX(i * 66);
            f->addToContent(slot);
        }
        return f;
    };
    auto back = make("Bag", 320, 200);
    manager().addToLayer(back, LayerManager::GAME_DYNAMIC_LAYER);
    back->move(80, 60);
    auto front = make("Inventory", 400, 300);
    manager().addToLayer(front, LayerManager::GAME_DYNAMIC_LAYER, true, false, LayerManager::BLCAK_BLOCKGOUND);
    // Lets the fade finish first; the picture would otherwise catch the front window before it is
    // fully opaque.
    clock->advance(600);
    host->step(2);
    EXPECT_DOUBLE_EQ(front->alpha(), 1);
    // Centred on the 1000 by 600 stage: (1000 - 400) / 2 = 300 and (600 - 300) / 2 = 150.
    EXPECT_DOUBLE_EQ(front->x(), 300);
    EXPECT_DOUBLE_EQ(front->y(), 150);
    // The picture is written out for viewing and is not compared with a reference here.
    host->renderPng(shotPath("test-ui-frame.png"));
}

} // namespace
} // namespace frametest
