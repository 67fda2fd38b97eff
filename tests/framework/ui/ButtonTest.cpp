// Buttons on a real headless stage with the virtual clock: frames, the
// press shift, press-and-hold timing and its timers, debounce, sizing
// around text and background, rotation, traced hit areas, part kinds, the
// icon's placement, and the picture of the four frames.
#include "framework/ui/controls/AbstractTextButton.h"
#include "framework/ui/controls/BaseButton.h"
#include "framework/ui/controls/IconButton.h"
#include "framework/ui/text/FilterFrameText.h"
#include "framework/ui/image/Image.h"
#include "framework/ui/geom/InnerRectangle.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"
#include "platform/display/Filters.h"
#include "platform/display/Graphics.h"
#include "tests/framework/ui/ControlsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using namespace controlstest;
using com::quillsen::ui::controls::AbstractTextButton;
using com::quillsen::ui::controls::BaseButton;
using com::quillsen::ui::controls::IconButton;
using com::quillsen::ui::text::FilterFrameText;

namespace {

// An 80 x 30 button back whose 5 x 5 corners are fully transparent.
class ButtonBackPicture : public BitmapData {
public:
    // The light band covers the top four rows and is painted before the corners are cleared; in
    // the other order it would fill the two upper corners again. The corners start at x 0 and 75
    // and at y 0 and 25, so they end exactly at 80 and 30.
    ButtonBackPicture() : BitmapData(80, 30, true, 0xFF2E7D32) {
        fillRect({0, 0, 80, 4}, 0xFF66BB6A);
        for (double x : {0.0, 75.0})
            for (double y : {0.0, 25.0}) fillRect({x, y, 5, 5}, 0x00000000);
    }
};

class IconPic : public BitmapData {
public:
    // A plain square with a darker 8 x 8 middle, so the icon can be told from the button back in
    // the rendered picture.
    IconPic() : BitmapData(16, 16, true, 0xFFFFD54F) { fillRect({4, 4, 8, 8}, 0xFFE65100); }
};

// Lists with four entries, such as textFormatStyle and filterString, give one entry per frame, in
// the order normal, over, pressed, disabled. The three blurs differ in strength so that a test can
// read the frame from blurX. The insets and sizes of b.icon and x.label are repeated as numbers in
// the tests below, so a change here has to be made there as well.
const char* kSheet = R"(<style name="buttons">
  <set type="flash.filters.BlurFilter" stylename="f.one" args="1,1"/>
  <set type="flash.filters.BlurFilter" stylename="f.two" args="2,2"/>
  <set type="flash.filters.BlurFilter" stylename="f.three" args="3,3"/>
  <set type="flash.filters.ColorMatrixFilter" stylename="f.gray"
       args="0.3,0.59,0.11,0,0, 0.3,0.59,0.11,0,0, 0.3,0.59,0.11,0,0, 0,0,0,1,0"/>
  <set type="flash.filters.ColorMatrixFilter" stylename="f.light"
       args="1,0,0,0,40, 0,1,0,0,40, 0,0,1,0,40, 0,0,0,1,0"/>
  <set type="flash.text.TextFormat" stylename="t.label" args="_sans,14,0xFFFFFF,true,,,,,center"/>
  <set type="flash.text.TextFormat" stylename="t.over" args="_sans,14,0xFFF59D,true,,,,,center"/>
  <set type="flash.text.TextFormat" stylename="t.off" args="_sans,14,0xBDBDBD,true,,,,,center"/>
  <bitmapData resourceLink="asset.test.ButtonBack" width="80" height="30"/>
  <component classname="com.quillsen.ui.text.FilterFrameText" stylename="x.label" autoSize="none" width="70"
             height="22" textFormatStyle="t.label,t.over,t.label,t.off"/>
  <component classname="com.quillsen.ui.image.Image" stylename="i.back" resourceLink="asset.test.ButtonBack"/>
  <component classname="com.quillsen.ui.controls.BaseButton" stylename="b.plain" backStyle="asset.test.ButtonBack"/>
  <component classname="com.quillsen.ui.image.ScaleBitmapImage" stylename="i.slices"
             resourceLink="asset.test.ButtonBack" scaleGridString="5,5,75,25" width="80" height="30"/>
  <component classname="com.quillsen.ui.controls.IconButton" stylename="b.icon" backStyle="i.slices"
             iconStyle="asset.test.IconPic" iconInnerRectString="6,0,16,16,11" textStyle="x.label"
             backgoundInnerRectString="26,8,4,4,-1" filterString="null,f.light,null,f.gray"/>
</style>)";

// Supplies the two pictures, the style sheet and helpers that place a button and let virtual time
// pass.
class ButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // The picture classes are registered before the sheet that names them is set up. Their
        // factories ignore the arguments, since each picture has a fixed size.
        ClassBuilder<Object>("asset.test.ButtonBack")
            .base(BitmapData::kClassName)
            .factory([](const Args&) -> ObjectRef { return std::make_shared<ButtonBackPicture>(); }, 2)
            .registerIn(*ApplicationDomain::current());
        ClassBuilder<Object>("asset.test.IconPic")
            .base(BitmapData::kClassName)
            .factory([](const Args&) -> ObjectRef { return std::make_shared<IconPic>(); }, 2)
            .registerIn(*ApplicationDomain::current());
        factory().setup(std::string_view(kSheet));
    }

    // The button takes the picture's 80 x 30, so at the default place it covers x 100 to 180 and y
    // 100 to 130. The tests press at (120, 115), which is inside, and use (500, 500) as a point
    // outside.
    std::shared_ptr<BaseButton> placed(double x = 100, double y = 100) {
        auto b = std::dynamic_pointer_cast<BaseButton>(factory().creat("b.plain"));
        b->move(x, y);
        stage->addChild(b);
        return b;
    }
    // Virtual milliseconds pass with the frame loop running.
    void runFor(double ms) {
        // The end is fixed on the virtual clock before the loop starts, so the wait doesn't depend
        // on how fast the machine is.
        const double until = Runtime::instance().nowMs() + ms;
        host->runUntil([&] { return Runtime::instance().nowMs() >= until; }, ms + 100);
    }
    // Times of "change", relative to `origin`.
    std::shared_ptr<std::vector<double>> recordChanges(const std::shared_ptr<BaseButton>& b, double& origin) {
        // The list is shared between the listener and the test, so it stays readable after the
        // button is disposed. `origin` is captured by reference: a test may set it after this
        // call, and the variable must live as long as changes can arrive.
        auto times = std::make_shared<std::vector<double>>();
        b->addEventListener("change", listener<Event>([times, &origin](Event&) {
                                times->push_back(std::round(Runtime::instance().nowMs() - origin));
                            }));
        return times;
    }
};

TEST_F(ButtonTest, aHeldButtonSendsChangeAtOnceThenAfterTheStartDelayEveryStep) {
    auto b = placed();
    b->setPressEnable(true);
    double origin = 0;
    auto times = recordChanges(b, origin);
    // Set just before the press, so that the first change is recorded as 0.
    origin = Runtime::instance().nowMs();
    host->press(120, 115);
    // The first repeat comes at 600 and the others follow every 100. Stopping at 1050 falls
    // between the change at 1000 and the one due at 1100, so the expected list doesn't hang on a
    // tie. The 500 ms after the release would show a timer that kept running.
    runFor(1050);
    host->release(120, 115);
    runFor(500);
    EXPECT_EQ(*times, (std::vector<double>{0, 600, 700, 800, 900, 1000}));
}

// The ways in which a hold can end without the pointer being released on the button.
enum class Stop { Disable, PressOff, Dispose, RollOut };

TEST_F(ButtonTest, disablingSwitchingOffDisposingOrLeavingAHeldButtonStopsItsChanges) {
    // A fresh button for each way, since disposing or disabling one would spoil it for the next
    // round.
    for (Stop how : {Stop::Disable, Stop::PressOff, Stop::Dispose, Stop::RollOut}) {
        auto b = placed();
        b->setPressEnable(true);
        double origin = Runtime::instance().nowMs();
        auto times = recordChanges(b, origin);
        host->moveTo(120, 115);
        host->press(120, 115);
        runFor(650); // 0 and 600 sent
        switch (how) {
        case Stop::Disable: b->setEnable(false); break;
        case Stop::PressOff: b->setPressEnable(false); break;
        case Stop::Dispose: b->dispose(); break;
        case Stop::RollOut: host->moveTo(500, 500); break;
        }
        // With the timers still running, this second would add the ten changes from 700 to 1600.
        runFor(1000);
        // Released off the button, so that the host holds no press when the next round starts.
        host->release(500, 500);
        runFor(200);
        // The number printed on failure is the enum's position, 0 for Disable up to 3 for RollOut.
        EXPECT_EQ(*times, (std::vector<double>{0, 600})) << static_cast<int>(how);
        // In the Dispose round the button is already dead and must not be disposed again.
        if (!b->isDie) b->dispose();
    }
}

TEST_F(ButtonTest, switchingHoldOnTwiceLeavesOnePairOfTimers) {
    auto b = placed();
    b->setPressEnable(true);
    b->setPressEnable(false);
    EXPECT_FALSE(b->hasPressTimers());
    b->setPressEnable(true);
    EXPECT_TRUE(b->hasPressTimers());
    double origin = Runtime::instance().nowMs();
    auto times = recordChanges(b, origin);
    host->press(120, 115);
    runFor(850);
    host->release(120, 115);
    // A pair of timers left over from the first switch-on would show up here as extra entries.
    EXPECT_EQ(*times, (std::vector<double>{0, 600, 700, 800}));
}

TEST_F(ButtonTest, framesFollowThePointerAndTheFrameFiltersFollowTheFrames) {
    auto b = placed();
    b->setFilterString("f.one,f.two,f.three,f.gray");
    // Reads the strength of the first filter, or -1 if the list is empty or starts with another
    // kind. The sheet gives f.one, f.two and f.three the strengths 1, 2 and 3, so for the first
    // three frames the result equals the frame number.
    auto blur = [&] {
        auto& list = b->filterList();
        auto f = list.empty() ? nullptr : std::dynamic_pointer_cast<BlurFilter>(list[0]);
        return f ? f->blurX : -1.0;
    };
    EXPECT_EQ(b->currentFrame(), 1);
    host->moveTo(120, 115);
    EXPECT_EQ(b->currentFrame(), 2);
    EXPECT_EQ(blur(), 2);
    host->press(120, 115);
    EXPECT_EQ(b->currentFrame(), 3);
    EXPECT_EQ(blur(), 3);
    host->release(120, 115);
    EXPECT_EQ(b->currentFrame(), 2); // released on the button
    // Pressed on the button but let go outside: the release must still be noticed, or the button
    // would stay in its pressed or over frame.
    host->press(120, 115);
    host->moveTo(500, 500);
    host->release(500, 500);
    EXPECT_EQ(b->currentFrame(), 1); // released elsewhere
    b->setEnable(false);
    EXPECT_EQ(b->currentFrame(), 4);
    EXPECT_FALSE(b->useHandCursor());
    EXPECT_FALSE(b->mouseEnabled());
    EXPECT_EQ(blur(), -1); // the gray matrix
    b->setFrame(5);        // beyond the list: the last frame's filters stay
    // An empty list would also read as -1 below, so the size shows that the gray filter is still
    // there.
    EXPECT_EQ(b->filterList().size(), 1u);
    EXPECT_EQ(blur(), -1);
    b->setEnable(true);
    EXPECT_EQ(b->currentFrame(), 1);
    EXPECT_TRUE(b->useHandCursor());
}

TEST_F(ButtonTest, aPressShiftsByOnePixelAndDisablingWhileHeldPutsItBackAtOnce) {
    auto b = placed(100, 100);
    // The press moves the button from 100 to 101 on both axes, and the release takes the same
    // pixel off again.
    host->press(120, 115);
    EXPECT_EQ(b->x(), 101);
    EXPECT_EQ(b->y(), 101);
    host->release(120, 115);
    EXPECT_EQ(b->x(), 100);
    host->press(120, 115);
    b->setEnable(false);
    EXPECT_EQ(b->x(), 100);
    EXPECT_EQ(b->y(), 100);
    // The shift was already undone by disabling. This release must not undo it a second time,
    // which would leave x at 99.
    host->release(120, 115);
    EXPECT_EQ(b->x(), 100);
    EXPECT_EQ(b->currentFrame(), 4);
    // Switched off before the next press, so the same press that gave 101 above now leaves x at
    // 100.
    b->setDisplacement(false);
    b->setEnable(true);
    host->press(120, 115);
    EXPECT_EQ(b->x(), 100);
    host->release(120, 115);
}

TEST_F(ButtonTest, theDebounceStopsClicksCloserThanItsIntervalAndTheFirstAlwaysPasses) {
    // The first click comes 50 ms after the clock's start.
    auto b = placed();
    // Off until asked for; the debounce is what this test is about, and the other click tests do
    // without it.
    b->setDelayClick(true);
    std::vector<double> passed;
    b->addEventListener("click",
                        listener<MouseEvent>([&](MouseEvent&) { passed.push_back(Runtime::instance().nowMs()); }));
    // Counts on the stage, above the button, to show that a stopped click doesn't bubble on to the
    // parents either.
    int seenAbove = 0;
    stage->addEventListener("click", listener<MouseEvent>([&](MouseEvent&) { ++seenAbove; }));
    const double start = Runtime::instance().nowMs();
    // advanceTo(50) needs a clock that hasn't passed 50 yet; otherwise the times below would mean
    // something else.
    ASSERT_LT(start, 50);
    clock->advanceTo(50);
    // The click at 50 passes. Those at 200 and 350 come 150 and 300 ms after it and are stopped.
    // The one at 600 comes 550 ms after it and passes again.
    for (double at : {50.0, 200.0, 350.0, 600.0}) {
        clock->advanceTo(at);
        host->tap(120, 115);
    }
    EXPECT_EQ(passed, (std::vector<double>{50, 600}));
    EXPECT_EQ(seenAbove, 2);
    b->setEnable(false);
    // Sent straight to the button, because a disabled one takes no mouse input and a tap would not
    // get there.
    b->dispatchEvent(std::make_shared<MouseEvent>("click"));
    EXPECT_EQ(passed.size(), 2u); // a disabled button stops a click that reaches it
}

// An inset rule with the button size and text position it has to produce.
struct SizeCase {
    const char* rule;
    double width, height, textX, textY;
};

TEST_F(ButtonTest, aTextButtonIsSizedAroundItsTextByItsRule) {
    // The field is 100 x 20 and the rule lists left, right, top and bottom. With a fifth item of
    // -1 the insets are added around the text: 10 + 100 + 10 = 120 and 5 + 20 + 5 = 30. Without it
    // they are taken off: 100 - 20 = 80 and 20 - 10 = 10. The text starts at (10, 5) both ways.
    // With no rule the button is as large as its text.
    const SizeCase cases[] = {
        {"", 100, 20, 0, 0},
        {"10,10,5,5,-1", 120, 30, 10, 5},
        {"10,10,5,5", 80, 10, 10, 5},
    };
    for (auto& c : cases) {
        auto b = Component::create<AbstractTextButton>();
        auto field = std::make_shared<TextField>();
        // The field's size is set by hand, so the expected numbers don't depend on how wide a font
        // draws "Go".
        field->setWidth(100);
        field->setHeight(20);
        // Background, field, text and rule are set as one batch, so the size is checked once all
        // of them are in place.
        b->beginChanges();
        b->setBackStyle("asset.test.ButtonBack");
        b->setTextField(field);
        b->setText("Go");
        // For the empty rule the setter isn't called at all, which tests the button's default.
        if (*c.rule) b->setBackgoundInnerRectString(c.rule);
        b->commitChanges();
        EXPECT_EQ(b->declaredWidth(), c.width) << c.rule;
        EXPECT_EQ(b->declaredHeight(), c.height) << c.rule;
        EXPECT_EQ(field->x(), c.textX) << c.rule;
        EXPECT_EQ(field->y(), c.textY) << c.rule;
        EXPECT_EQ(b->backgound()->width(), c.width) << c.rule;
        EXPECT_EQ(field->text(), "Go");
        // A list of three items is refused and the rule stays.
        EXPECT_THROW(b->setBackgoundInnerRectString("1,2,3"), ArgumentError);
        // A new text makes the button work out its size again; the same width shows that the
        // refused list left nothing behind.
        b->setText("Again");
        EXPECT_EQ(b->declaredWidth(), c.width) << c.rule;
        b->dispose();
    }
}

TEST_F(ButtonTest, theBackgroundSizesTheButtonUnlessTheSameBatchSetsASize) {
    // Without a size of its own the button takes the picture's 80 x 30.
    auto own = Component::create<BaseButton>();
    own->setBackStyle("asset.test.ButtonBack");
    EXPECT_EQ(own->declaredWidth(), 80);
    EXPECT_EQ(own->declaredHeight(), 30);
    auto sized = Component::create<BaseButton>();
    // The size and the background arrive in one batch. The explicit 120 x 40 wins over the
    // picture's 80 x 30, and the background is stretched to fit.
    sized->beginChanges();
    sized->setWidth(120);
    sized->setHeight(40);
    sized->setBackStyle("asset.test.ButtonBack");
    sized->commitChanges();
    EXPECT_EQ(sized->declaredWidth(), 120);
    EXPECT_EQ(sized->backgound()->width(), 120);
    EXPECT_EQ(sized->width(), 120); // read as drawn

    // With autoSizeAble off the background's own size is not taken: the
    // button keeps its declared size and the background follows it.
    auto fixed = Component::create<BaseButton>();
    // Has to come before the background is set, or the picture's size would already have been
    // taken.
    fixed->setAutoSizeAble(false);
    fixed->setBackStyle("asset.test.ButtonBack");
    EXPECT_EQ(fixed->declaredWidth(), 0);
    EXPECT_EQ(fixed->declaredHeight(), 0);
    fixed->setWidth(50);
    EXPECT_EQ(fixed->declaredWidth(), 50);
    EXPECT_EQ(fixed->backgound()->width(), 50);
}

// A button of the game's kind: every overridable operation logs its name and
// then does what the button does.
class LoggingButton : public BaseButton {
public:
    // Created by the member initializer, so it exists before any override can write to it. The
    // test keeps its own pointer to it and can read it after the button is gone.
    std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
    // Const, because the getters log as well; it changes the vector behind the pointer and not the
    // button.
    void note(const char* op) const { log->push_back(op); }

    const com::quillsen::ui::FrameFilters& frameFilter() const override {
        // The comma operator logs first and then yields the base's reference unchanged. The
        // explicit BaseButton:: is needed: a plain call would come back to this override and
        // recurse without end.
        return note("frameFilter"), BaseButton::frameFilter();
    }
    void setFrameFilter(const com::quillsen::ui::FrameFilters& v) override {
        note("setFrameFilter"), BaseButton::setFrameFilter(v);
    }
    void setAutoSizeAble(bool v) override { note("setAutoSizeAble"), BaseButton::setAutoSizeAble(v); }
    bool autoSizeAble() const override { return note("autoSizeAble"), BaseButton::autoSizeAble(); }
    const std::string& backStyle() const override { return note("backStyle"), BaseButton::backStyle(); }
    void setBackStyle(const std::string& v) override { note("setBackStyle"), BaseButton::setBackStyle(v); }
    const DisplayObjectRef& backgound() const override { return note("backgound"), BaseButton::backgound(); }
    void setBackgound(const DisplayObjectRef& v) override { note("setBackgound"), BaseButton::setBackgound(v); }
    void setBackgoundRotation(int v) override { note("setBackgoundRotation"), BaseButton::setBackgoundRotation(v); }
    bool displacement() const override { return note("displacement"), BaseButton::displacement(); }
    void setDisplacement(bool v) override { note("setDisplacement"), BaseButton::setDisplacement(v); }
    void dispose() override { note("dispose"), BaseButton::dispose(); }
    bool enable() const override { return note("enable"), BaseButton::enable(); }
    void setEnable(bool v) override { note("setEnable"), BaseButton::setEnable(v); }
    void setFilterString(const std::string& v) override { note("setFilterString"), BaseButton::setFilterString(v); }
    const std::string& filterString() const override { return note("filterString"), BaseButton::filterString(); }
    void setPressEnable(bool v) override { note("setPressEnable"), BaseButton::setPressEnable(v); }
    bool pressEnable() const override { return note("pressEnable"), BaseButton::pressEnable(); }
    bool transparentEnable() const override { return note("transparentEnable"), BaseButton::transparentEnable(); }
    void setTransparentEnable(bool v) override { note("setTransparentEnable"), BaseButton::setTransparentEnable(v); }
    void setDelayClick(bool v) override { note("setDelayClick"), BaseButton::setDelayClick(v); }
    void setDelayClickTime(int ms) override { note("setDelayClickTime"), BaseButton::setDelayClickTime(ms); }
    void setFrame(int f) override { note("setFrame"), BaseButton::setFrame(f); }

protected:
    // The pointer handlers are logged under names with two leading underscores, unlike the C++
    // methods. The strings have to match the list in the test letter for letter.
    void onMouseClick(MouseEvent& e) override { note("__onMouseClick"), BaseButton::onMouseClick(e); }
    void adaptHitArea() override { note("adaptHitArea"), BaseButton::adaptHitArea(); }
    void addChildren() override { note("addChildren"), BaseButton::addChildren(); }
    void addEvent() override { note("addEvent"), BaseButton::addEvent(); }
    void drawHitArea() override { note("drawHitArea"), BaseButton::drawHitArea(); }
    BitmapDataRef getBitmap() override { return note("getBitmap"), BaseButton::getBitmap(); }
    void init() override { note("init"), BaseButton::init(); }
    void onProppertiesUpdate() override { note("onProppertiesUpdate"), BaseButton::onProppertiesUpdate(); }
    void removeEvent() override { note("removeEvent"), BaseButton::removeEvent(); }
    void onMouseRollout(MouseEvent& e) override { note("__onMouseRollout"), BaseButton::onMouseRollout(e); }
    void onMouseRollover(MouseEvent& e) override { note("__onMouseRollover"), BaseButton::onMouseRollover(e); }
    void onMousedown(MouseEvent& e) override { note("__onMousedown"), BaseButton::onMousedown(e); }
    void onMouseup(MouseEvent& e) override { note("__onMouseup"), BaseButton::onMouseup(e); }
};

TEST_F(ButtonTest, aSubclassRegisteredByNameOverridesEveryOverridableOperation) {
    // Registering the class with its base under a name lets the sheet below create it like a
    // built-in component.
    ClassBuilder<LoggingButton>("test.LoggingButton")
        .base(BaseButton::kClassName)
        .factory([](const Args&) { return Component::create<LoggingButton>(); })
        .registerIn(*ApplicationDomain::current());
    // Each attribute is there to drive a setter during creation. The fixture's sheet stays in
    // force beside this one: i.back, used further down, comes from there.
    factory().setup(std::string_view(R"(<style name="logging">
      <component classname="test.LoggingButton" stylename="b.logging" backStyle="asset.test.ButtonBack"
                 filterString="null,f.light,null,f.gray" autoSizeAble="true" displacement="true"
                 pressEnable="true" transparentEnable="true" delayClick="true" delayClickTime="300"
                 backgoundRotation="0"/>
    </style>)"));
    auto b = std::dynamic_pointer_cast<LoggingButton>(factory().creat("b.logging"));
    ASSERT_TRUE(b);
    // Taken now, since the button is disposed before the log is read.
    auto log = b->log;
    // By name, as another module reaches the button.
    for (const char* name : {"frameFilter", "autoSizeAble", "backStyle", "backgound", "displacement", "enable",
                             "filterString", "pressEnable", "transparentEnable"})
        getMember(b, name);
    // Writing back the value just read calls the setter without having to build a filter list by
    // hand.
    setMember(b, "frameFilter", getMember(b, "frameFilter"));
    setMember(b, "backgound", Value(std::make_shared<Sprite>()));
    setMember(b, "backgoundRotation", Value(90));
    // Disabled and enabled again, so both directions run and the button takes mouse input for the
    // steps below.
    setMember(b, "enable", Value(false));
    setMember(b, "enable", Value(true));
    callMember(b, "setFrame", {Value(2)});
    // Through the pointer, as a player does.
    b->move(100, 100);
    b->setBackgoundRotation(0);
    // The Sprite set by name above draws nothing. The picture gives the pointer something to hit
    // at (120, 115).
    b->setBackStyle("i.back");
    stage->addChild(b);
    // Over, down, up with its click, and out again: one pass through all the pointer handlers.
    host->moveTo(120, 115);
    host->press(120, 115);
    host->release(120, 115);
    host->moveTo(600, 500);
    // Comes last, as nothing else can be asked of the button afterwards.
    callMember(b, "dispose");

    // The operations a subclass may override, as the log names them.
    std::istringstream overridable(
        "frameFilter setFrameFilter setAutoSizeAble autoSizeAble backStyle setBackStyle backgound setBackgound "
        "setBackgoundRotation displacement setDisplacement dispose enable setEnable setFilterString filterString "
        "setPressEnable pressEnable transparentEnable setTransparentEnable __onMouseClick setDelayClick "
        "setDelayClickTime adaptHitArea addChildren addEvent drawHitArea getBitmap init onProppertiesUpdate "
        "removeEvent setFrame __onMouseRollout __onMouseRollover __onMousedown __onMouseup");
    // Splits the list at white space. The literals above are joined into one string, so each but
    // the last has to end with a space, or two names would run together and never be found.
    for (std::string op; overridable >> op;)
        EXPECT_NE(std::find(log->begin(), log->end(), op), log->end()) << op << " was not the subclass's";
}

TEST_F(ButtonTest, aRestyledButtonDisposesItsReplacedBackgroundAndLeavesNoneRegistered) {
    // In code and by name, on a button of its own and on one of the sheet.
    struct Case {
        // One way to make a button and one way to restyle it; `what` names the pair in a failure.
        const char* what;
        std::function<std::shared_ptr<BaseButton>()> make;
        std::function<void(BaseButton&, const std::string&)> restyle;
    } cases[] = {
        {"in code", [] { return Component::create<BaseButton>(); },
         [](BaseButton& b, const std::string& s) { b.setBackStyle(s); }},
        {"by name", [this] { return std::dynamic_pointer_cast<BaseButton>(factory().creat("b.icon")); },
         [](BaseButton& b, const std::string& s) { setMember(b.self<BaseButton>(), "backStyle", Value(s)); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = c.make();
        // The first restyle only sets the starting point. The button from the sheet already has a
        // background from its style, the other one has none.
        c.restyle(*b, "i.back");
        auto first = std::dynamic_pointer_cast<com::quillsen::ui::image::Image>(b->backgound());
        ASSERT_TRUE(first);
        const int firstId = first->id();
        // Shows that the background was registered to begin with; without this, its absence later
        // would prove nothing.
        ASSERT_EQ(factory().getComponentByID(firstId), first);
        // Counted with one background in place, so the two restyles that follow must leave the
        // number as it is.
        const std::size_t registered = factory().registeredCount();
        c.restyle(*b, "i.slices");
        // Going back to the first style has to build a new image, because the earlier one is
        // already disposed.
        c.restyle(*b, "i.back");
        EXPECT_FALSE(factory().getComponentByID(firstId)) << "the first background is gone from the registry";
        EXPECT_TRUE(first->isDie) << "and disposed";
        EXPECT_FALSE(first->parent());
        EXPECT_EQ(factory().registeredCount(), registered) << "one background registered, however often restyled";
        EXPECT_NE(b->backgound(), first);
        b->dispose();
    }
}

TEST_F(ButtonTest, aRotatedBackgroundStartsAtTheOrigin) {
    auto b = Component::create<BaseButton>();
    auto back = std::make_shared<Sprite>();
    back->graphics()->beginFill(0x3366CC);
    back->graphics()->drawRect(0, 0, 40, 20);
    b->setBackgound(back);
    b->setBackgoundRotation(90);
    // Measured in the button's own coordinates. Turning the 40 x 20 shape by 90 degrees about its
    // origin would put it at x -20 to 0, so the button has to move it 20 to the right. Width and
    // height change places, and the tolerance absorbs the rounding of the rotation.
    auto bounds = back->getBounds(*b);
    EXPECT_NEAR(bounds.x, 0, 1e-9);
    EXPECT_NEAR(bounds.y, 0, 1e-9);
    EXPECT_NEAR(bounds.width, 20, 1e-9);
    EXPECT_NEAR(bounds.height, 40, 1e-9);
}

TEST_F(ButtonTest, aTracedHitAreaLeavesTheTransparentCornersOut) {
    auto b = placed(100, 100);
    int presses = 0;
    b->addEventListener("mouseDown", listener<MouseEvent>([&](MouseEvent&) { ++presses; }));
    host->press(101, 101); // a corner pixel: the drawn bitmap is hit there without a traced area
    host->release(101, 101);
    EXPECT_EQ(presses, 1);
    b->setTransparentEnable(true);
    ASSERT_TRUE(b->tracedHitArea());
    EXPECT_EQ(b->hitArea(), b->tracedHitArea());
    // The traced shape is a child of the button, and at index 0 everything else is drawn over it.
    EXPECT_EQ(b->getChildIndex(b->tracedHitArea()), 0); // below the background
    // The same corner pixel as before, now outside the hit area, so the count stays at 1.
    host->press(101, 101);
    host->release(101, 101);
    EXPECT_EQ(presses, 1);
    // This point is at (40, 15) within the button, well inside the opaque part, and still counts.
    host->press(140, 115);
    host->release(140, 115);
    EXPECT_EQ(presses, 2);
    b->setTransparentEnable(false);
    EXPECT_FALSE(b->hitArea());
}

TEST_F(ButtonTest, partsOfTheWrongKindAreNamedAndTheCurrentPartStays) {
    auto b = std::dynamic_pointer_cast<IconButton>(factory().creat("b.icon"));
    ASSERT_TRUE(b);
    // The parts are kept to show at the end that the failed setters replaced none of them.
    auto back = b->backgound();
    auto text = b->textField();
    auto icon = b->icon();
    // A setter call with a style it must refuse, and the name that the error has to mention.
    struct Bad {
        std::function<void()> set;
        std::string style;
    };
    // The first two styles build objects that can't be displayed, the third builds an image where
    // text is wanted, and the last is not in the sheet.
    const Bad bad[] = {
        {[&] { b->setBackStyle("flash.text.TextFormat"); }, "flash.text.TextFormat"},
        {[&] { b->setIconStyle("flash.filters.BlurFilter"); }, "flash.filters.BlurFilter"},
        {[&] { b->setTextStyle("i.back"); }, "i.back"}, // an image shows no text
        {[&] { b->setBackStyle("no.such.Style"); }, "no.such.Style"},
    };
    // Taken after the button and its parts exist, so any growth could only come from the refused
    // ones.
    const auto registered = factory().registeredCount();
    for (auto& c : bad) {
        try {
            c.set();
            // Reached only if the setter didn't throw. The failure isn't fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << c.style << " was taken";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.style), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(factory().registeredCount(), registered); // the wrong image left the registry
    EXPECT_EQ(b->backgound(), back);
    EXPECT_EQ(b->textField(), text);
    EXPECT_EQ(b->icon(), icon);
}

TEST_F(ButtonTest, anIconButtonFromItsStylePlacesItsPartsAndDisposesThem) {
    auto b = std::dynamic_pointer_cast<IconButton>(factory().creat("b.icon"));
    ASSERT_TRUE(b);
    auto text = std::dynamic_pointer_cast<FilterFrameText>(b->textField());
    ASSERT_TRUE(text);
    b->setText("Play");
    // Left inset 26, label width 70 and right inset 8 make 104; the label's height 22 with 4 above
    // and 4 below makes 30. The checks below build on this 104 x 30.
    EXPECT_EQ(b->declaredWidth(), 26 + 70 + 8);
    EXPECT_EQ(b->declaredHeight(), 22 + 8);
    EXPECT_EQ(text->x(), 26);
    EXPECT_EQ(text->y(), 4);
    // The same five numbers as iconInnerRectString in the sheet, applied to the finished button
    // size. The test compares with the rule itself and not with fixed coordinates.
    const auto placedAt = com::quillsen::geom::InnerRectangle(6, 0, 16, 16, 11).getInnerRect(104, 30);
    EXPECT_EQ(b->icon()->x(), placedAt.x);
    EXPECT_EQ(b->icon()->y(), placedAt.y);
    // The last child is drawn on top, so neither the background nor the text can cover the icon.
    EXPECT_EQ(b->getChildIndex(b->icon()), b->numChildren() - 1);
    // The button passes its frame on to the text, whose fourth format, t.off, has the color
    // checked here.
    b->setFrame(4);
    EXPECT_EQ(text->currentFrame(), 4);
    EXPECT_EQ(text->getTextFormat().color.value_or(0), 0xBDBDBDu);

    b->setAutoCenter(true);
    // Centering replaces the rule: (104 - 16) / 2 = 44 across, and (30 - 16) / 2 = 7 down, to
    // which the offset of 2 is added.
    EXPECT_EQ(b->icon()->x(), (104 - 16) / 2);
    b->setOffSetY(2);
    EXPECT_EQ(b->icon()->y(), (30 - 16) / 2 + 2);
    auto shape = std::make_shared<Sprite>(); // not a bitmap: nothing moves
    shape->graphics()->beginFill(0);
    shape->graphics()->drawRect(0, 0, 10, 10);
    // Set before the shape becomes the icon, so a placement by the button would overwrite the 3.
    shape->setX(3);
    b->setIcon(shape);
    EXPECT_EQ(shape->x(), 3);

    // Noted before dispose, so that the registry can be asked for the label afterwards.
    const int textId = text->id();
    b->dispose();
    EXPECT_FALSE(factory().getComponentByID(textId));
    EXPECT_FALSE(factory().getComponentByID(b->id()));
    EXPECT_EQ(b->numChildren(), 0);
}

TEST_F(ButtonTest, buttonsInTheirFourFramesAreDrawnForALook) {
    const char* labels[] = {"Normal", "Over", "Pressed", "Disabled"};
    for (int frame = 1; frame <= 4; ++frame) {
        auto b = std::dynamic_pointer_cast<IconButton>(factory().creat("b.icon"));
        b->setText(labels[frame - 1]);
        // Columns 150 apart put the buttons at x 40, 190, 340 and 490; each is 104 wide, which
        // leaves 46 between them.
        b->move(40 + (frame - 1) * 150, 40);
        stage->addChild(b);
        // The fourth frame is reached by disabling, as it is in use, and the other three are set
        // directly.
        if (frame == 4) b->setEnable(false);
        else b->setFrame(frame);
        if (frame == 3) b->move(b->x() + 1, b->y() + 1); // as shifted by a press
        // The plain buttons form a second row at y 110, below the icon buttons, which end at about
        // 70.
        auto plain = placed(40 + (frame - 1) * 150, 110);
        plain->setFilterString("null,f.light,null,f.gray");
        plain->setTransparentEnable(true);
        if (frame == 4) plain->setEnable(false);
        else plain->setFrame(frame);
    }
    // Drawn once all eight buttons are on the stage. The test only asks that the picture is there;
    // how it looks is left to the eye.
    host->renderPng(shotPath("test-ui-buttons.png"));
    EXPECT_TRUE(std::filesystem::exists(shotPath("test-ui-buttons.png")));
}

} // namespace
