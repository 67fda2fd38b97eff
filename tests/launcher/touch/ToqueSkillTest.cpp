// The skill ripple and the click-through layer icons, on small trees built
// here: skill buttons as the game's module reports them, icons in plain and
// subclassed containers on the shell's layers, and a filter proxy's picture.
#include "launcher/touch/Toque.h"

#include "platform/core/ClassDef.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

using namespace ambrel;
using launcher::CtrlToque;
using launcher::QteToque;
using launcher::ToqueSkill;
using touchtest::Screen;
using touchtest::Toque;

namespace {

// The battle's skill button, as the game's module registers it.
class SkillButton : public Sprite {
public:
    // The dotted form used for registration; toReportedName() turns it into the form an instance
    // reports.
    static constexpr const char* kClassName = "battle.view.ui.BattleSkillItemII";
    // A plain public field, so a test can change the cool-down between two presses.
    bool isCding = false;
    static ClassRef declareClass(ApplicationDomain& d) {
        return ClassBuilder<SkillButton>(kClassName)
            .base(Sprite::kClassName)
            .variable("isCding", &SkillButton::isCding)
            .registerIn(d);
    }

protected:
    // Makes an instance report the button's name, not that of the Sprite it is built on.
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

// One whose cool-down cannot be read (another module's copy, broken).
class BrokenSkillButton : public Sprite {
public:
    bool cooling() const { throw std::runtime_error("no cool-down here"); }
    static ClassRef declareClass(ApplicationDomain& d) {
        // Registered under the very name SkillButton uses, so the two declarations go into
        // separate domains.
        return ClassBuilder<BrokenSkillButton>(SkillButton::kClassName)
            .base(Sprite::kClassName)
            .property("isCding", &BrokenSkillButton::cooling)
            .registerIn(d);
    }

protected:
    // Reports the same name as a working button, so it is recognised as one and fails only when
    // the cool-down is read.
    std::string nativeClassName() const override { return toReportedName(SkillButton::kClassName); }
};

// A container class of the game's own, and a filter proxy's picture.
class IconBox : public Sprite {
protected:
    // Adds nothing to Sprite but another reported name, so the name is what sets it apart from a
    // plain container.
    std::string nativeClassName() const override { return "test.view::IconBox"; }
};
class ProxyPicture : public Bitmap {
public:
    using Bitmap::Bitmap;

protected:
    // Behaves as an ordinary Bitmap and differs only in the name it reports.
    std::string nativeClassName() const override { return "ImagemCompat"; }
};

void fill(Graphics& g, double x, double y, double w, double h, std::uint32_t colour) {
    g.beginFill(colour);
    g.drawRect(x, y, w, h);
    g.endFill();
}

class Ripple : public Toque {
protected:
    // Both classes carry one name, hence a child domain for each; registering them in one would
    // make them clash.
    Ripple() {
        SkillButton::declareClass(*skills);
        BrokenSkillButton::declareClass(*broken);
    }

    // A 60 x 60 button at (x, y) with a label `depth` levels inside it; the
    // label is what a press in its middle hits.
    template <class Button = SkillButton>
    std::shared_ptr<Sprite> button(double x, double y, int depth, std::shared_ptr<Sprite>* label = nullptr) {
        // The button fills 0 to 60 and the label 20 to 40 on both axes, so a press at (30, 30)
        // inside the button falls on the label.
        auto b = std::make_shared<Button>();
        fill(*b->graphics(), 0, 0, 60, 60, 0x604020);
        b->setX(x);
        b->setY(y);
        std::shared_ptr<Sprite> at = b;
        // Each level adds one Sprite inside the last. Those in between draw nothing and only
        // lengthen the way up from the label to the button.
        for (int i = 0; i < depth; ++i) {
            auto inner = std::make_shared<Sprite>();
            at->addChild(inner);
            at = inner;
        }
        // With depth 0 `at` is still the button itself, which then takes the press without a
        // label.
        if (depth > 0) fill(*at->graphics(), 20, 20, 20, 20, 0xffffff);
        if (label) *label = at;
        stage->addChild(b);
        return b;
    }

    const std::shared_ptr<ApplicationDomain> skills = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
    const std::shared_ptr<ApplicationDomain> broken = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
};

TEST_F(Ripple, APressDeepInsideASkillButtonRingsTheWholeButton) {
    auto b = std::static_pointer_cast<SkillButton>(button(400, 300, 3));
    host->tap(430, 330);
    ASSERT_EQ(ToqueSkill::ondas().size(), 1u);
    // A reference into the ripple list, which the next tap lengthens, so it is read only before
    // that tap.
    const auto& o = ToqueSkill::ondas()[0];
    EXPECT_DOUBLE_EQ(o.x, 430);
    EXPECT_DOUBLE_EQ(o.y, 330);
    // Half of the button's 60 px side, and not of the 20 px label that was hit.
    EXPECT_DOUBLE_EQ(o.r, 30);
    EXPECT_EQ(o.cor, ToqueSkill::OURO);
    ASSERT_TRUE(ToqueSkill::superficie()->stage());
    // The press records the ripple; the drawing comes with a frame.
    host->step();
    EXPECT_FALSE(ToqueSkill::superficie()->graphics()->empty());
    EXPECT_EQ(stage->getChildIndex(ToqueSkill::superficie()), stage->numChildren() - 1);

    // Cooling down: grey.
    b->isCding = true;
    host->tap(430, 330);
    // No time has passed, so the first ripple is still listed and the new one stands at index 1.
    // The colour is chosen for each press from the cool-down at that moment.
    ASSERT_EQ(ToqueSkill::ondas().size(), 2u);
    EXPECT_EQ(ToqueSkill::ondas()[1].cor, ToqueSkill::CINZA);
}

TEST_F(Ripple, TheSearchLooksAtEightObjectsAtMost) {
    // The search starts at the label and goes up. With depth 7 there are seven inner sprites and
    // the button is the eighth object; with depth 8 it is the ninth.
    button(100, 100, 7);
    button(300, 100, 8);
    host->tap(130, 130);
    EXPECT_EQ(ToqueSkill::ondas().size(), 1u) << "the button is the eighth object looked at";
    host->tap(330, 130);
    EXPECT_EQ(ToqueSkill::ondas().size(), 1u) << "the ninth is not looked at";
    // A press on nothing of the kind rings nothing.
    host->tap(1200, 600);
    EXPECT_EQ(ToqueSkill::ondas().size(), 1u);
}

TEST_F(Ripple, TwoPressesRingTogetherUntilTheFirstHasLivedItsTime) {
    button(400, 300, 1);
    button(600, 300, 1);
    host->tap(430, 330);
    Runtime::instance().advance(100);
    host->tap(630, 330);
    // The first ripple is now 310 ms old and the second 210. The next 20 ms take the first to 330
    // and out of the list, so a ripple's life ends between these two ages.
    Runtime::instance().advance(210);
    EXPECT_EQ(ToqueSkill::ondas().size(), 2u) << "310 ms: both";
    Runtime::instance().advance(20);
    ASSERT_EQ(ToqueSkill::ondas().size(), 1u) << "330 ms: the first has gone";
    EXPECT_DOUBLE_EQ(ToqueSkill::ondas()[0].x, 630);
    // The second ripple was born at 100 ms and is now 340 ms old, past the age at which the first
    // had gone.
    Runtime::instance().advance(110);
    EXPECT_TRUE(ToqueSkill::ondas().empty());
    EXPECT_FALSE(ToqueSkill::superficie()->stage()) << "off the stage once the last ripple ended";
}

TEST_F(Ripple, AnUnreadableCoolDownRingsGold) {
    button<BrokenSkillButton>(400, 300, 2);
    host->tap(430, 330);
    ASSERT_EQ(ToqueSkill::ondas().size(), 1u);
    // A failing read counts as not cooling down: the press still rings and the exception does not
    // reach the test.
    EXPECT_EQ(ToqueSkill::ondas()[0].cor, ToqueSkill::OURO);
}

TEST_F(Ripple, NonFiniteBoundsGiveNoRipple) {
    auto b = button(400, 300, 1);
    Matrix m = b->matrix();
    // An infinite horizontal scale leaves the button's bounds without a finite centre or size to
    // ring.
    m.a = std::numeric_limits<double>::infinity();
    b->setMatrix(m);
    // Sent straight to the button, because a pointer press would first need a hit test against
    // that same infinite matrix.
    auto e = std::make_shared<MouseEvent>(MouseEvent::MOUSE_DOWN);
    b->dispatchEvent(e);
    EXPECT_TRUE(ToqueSkill::ondas().empty());
}

// Where the icon sits: in a bare Sprite, in a subclass, in a Sprite that already refuses the
// pointer, or in a bare Sprite put directly on the stage and not on a layer.
enum class Box { Plain, Subclass, TakesNoPointer, OnStage };

struct IconCase {
    const char* name;
    // Side of the square picture in its own pixels, before scaling.
    int size;
    double scale;
    Box box;
    bool proxy;
    // Whether the adapter is expected to switch the container's mouse handling off.
    bool clickThrough;
};

class ClickThrough : public Toque, public ::testing::WithParamInterface<IconCase> {};

TEST_P(ClickThrough, OnlyAFiftyPixelPictureInAPlainContainerOnALayer) {
    const auto& c = GetParam();
    auto layer = com::quillsen::ui::LayerManager::Instance()->getLayerByType(5);
    ASSERT_TRUE(layer);
    // What lies beneath the icon, in the same layer.
    auto marker = std::make_shared<Sprite>();
    // Covers 300 to 500 by 200 to 400 and is added first, so the icon at (350, 250) lies wholly
    // over it.
    fill(*marker->graphics(), 0, 0, 200, 200, 0x2060a0);
    marker->setX(300);
    marker->setY(200);
    int markerClicks = 0;
    marker->addEventListener(MouseEvent::CLICK, listener<MouseEvent>([&](MouseEvent&) { ++markerClicks; }));
    layer->addChild(marker);

    std::shared_ptr<Sprite> box = c.box == Box::Subclass ? std::make_shared<IconBox>() : std::make_shared<Sprite>();
    // Done before the box is added anywhere, so the adapter meets it in this state.
    if (c.box == Box::TakesNoPointer) box->setMouseEnabled(false);
    auto pixels = std::make_shared<BitmapData>(c.size, c.size, true, 0xffc08020);
    std::shared_ptr<Bitmap> icon = c.proxy ? std::make_shared<ProxyPicture>(pixels) : std::make_shared<Bitmap>(pixels);
    icon->setScaleX(c.scale);
    icon->setScaleY(c.scale);
    // The picture goes into the box before the box goes onto its layer, so what arrives there is
    // already complete.
    box->addChild(icon);
    box->setX(350);
    box->setY(250);
    int iconClicks = 0;
    box->addEventListener(MouseEvent::CLICK, listener<MouseEvent>([&](MouseEvent&) { ++iconClicks; }));
    if (c.box == Box::OnStage) stage->addChild(box);
    else layer->addChild(box);

    if (c.clickThrough) {
        EXPECT_FALSE(box->mouseEnabled()) << c.name;
        EXPECT_FALSE(box->mouseChildren()) << c.name;
        // 10 px inside the icon's corner and inside the marker too. Were the box still taking the
        // pointer, the click would go to it and the marker would count none.
        host->tap(360, 260);
        EXPECT_EQ(markerClicks, 1) << "the tap reaches what lies beneath";
        EXPECT_EQ(iconClicks, 0);
    } else {
        // The box must be left as the test made it. In the TakesNoPointer case mouseEnabled is
        // already false by the test's own hand, so it is mouseChildren, still true, that shows the
        // adapter did not touch it.
        EXPECT_EQ(box->mouseEnabled(), c.box != Box::TakesNoPointer) << c.name;
        EXPECT_TRUE(box->mouseChildren()) << c.name;
    }
}

// The picture is measured by its own pixels: at scale 2 the 50 px one is drawn 100 wide and still
// counts. Each of the refused cases departs from the accepted 50 px picture at scale 1 in one
// respect.
INSTANTIATE_TEST_SUITE_P(Cases, ClickThrough,
                         ::testing::Values(IconCase{"fiftyAtScale2", 50, 2, Box::Plain, false, true},
                                           IconCase{"fiftyAtScale1", 50, 1, Box::Plain, false, true},
                                           IconCase{"fortyEight", 48, 1, Box::Plain, false, false},
                                           IconCase{"subclassedContainer", 50, 1, Box::Subclass, false, false},
                                           IconCase{"containerTakesNoPointer", 50, 1, Box::TakesNoPointer, false,
                                                    false},
                                           IconCase{"notOnALayer", 50, 1, Box::OnStage, false, false},
                                           IconCase{"filterProxy", 50, 1, Box::Plain, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same gestures on a 1000 x 450 screen showing the 1600 x 720 stage: the
// thresholds and drawings are in stage units, so nothing changes.
class ScreenToque : public Toque, public ::testing::WithParamInterface<Screen> {
protected:
    // GetParam() is static in googletest, so it can be called here while the base classes are
    // still being constructed.
    ScreenToque() : Toque(GetParam()) { SkillButton::declareClass(*skills); }
    const std::shared_ptr<ApplicationDomain> skills = std::make_shared<ApplicationDomain>(ApplicationDomain::current());
};

TEST_P(ScreenToque, KeysBadgeAndRingAreTheSameInStageUnits) {
    if (GetParam().width != 1600) {
        // 1000 / 1600 and 450 / 720 are both 0.625, so the stage fills this screen exactly,
        // without bars.
        ASSERT_NEAR(stage->stageToScreen().a, 0.625, 1e-12);
    }
    recordKeys();
    brevan::openChallenge(hooks());
    stroke({{800, 300}, {760, 300}, {730, 300}});
    // The legs are 60 up, 70 right, 60 down and 70 left, each past the 50 px threshold in a single
    // move.
    stroke({{800, 400}, {800, 340}, {870, 340}, {870, 400}, {800, 400}});
    EXPECT_EQ(keys, (std::vector<int>{37, 38, 39, 40, 37}));
    // 49 stage px is still short, whatever the screen.
    stroke({{800, 300}, {849, 300}});
    EXPECT_EQ(keys.size(), 5u);

    host->moveTo(600, 300);
    host->press(600, 300);
    host->moveTo(613, 287); // 13 stage px: held
    Runtime::instance().advance(600);
    auto badge = CtrlToque::selo();
    ASSERT_TRUE(badge && badge->visible());
    // The badge stands where the press began, not where the pointer has drifted to.
    EXPECT_DOUBLE_EQ(badge->x(), 600);
    EXPECT_DOUBLE_EQ(badge->y(), 300);
    // Ends the held press, so that the tap below starts as a gesture of its own.
    host->release(613, 287);

    auto b = std::make_shared<SkillButton>();
    fill(*b->graphics(), 0, 0, 60, 60, 0x604020);
    b->setX(400);
    b->setY(200);
    stage->addChild(b);
    // Off the button's middle on purpose: the ripple must still be centred on the button, at 400 +
    // 30 and 200 + 30, and not on the finger.
    host->tap(410, 250);
    ASSERT_EQ(launcher::ToqueSkill::ondas().size(), 1u);
    EXPECT_DOUBLE_EQ(launcher::ToqueSkill::ondas()[0].x, 430);
    EXPECT_DOUBLE_EQ(launcher::ToqueSkill::ondas()[0].y, 230);
    EXPECT_DOUBLE_EQ(launcher::ToqueSkill::ondas()[0].r, 30);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenToque, ::testing::Values(Screen{1600, 720}, Screen{1000, 450}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
