// The effects on a real stage: ids and the registry, the snapshot's size
// and limits, the shine's options, sweep and fade, and the overlay movies
// with their ownership.
#include "EffectFixture.h"

#include "framework/effect/AddMovieEffect.h"
#include "framework/effect/AlphaShinerAnimation.h"
#include "framework/effect/EffectColorType.h"
#include "framework/effect/EffectTypes.h"
#include "framework/effect/EffectUtils.h"
#include "framework/effect/ShinerAnimation.h"
#include "framework/ui/core/Component.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/display/Filters.h"
#include "platform/display/MovieClip.h"
#include "platform/geom/GeomObjects.h"
#include "platform/util/Tween.h"
#include "support/RaisedBy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace effecttest {
namespace {

using com::quillsen::effect::AddMovieEffect;
using com::quillsen::effect::AlphaShinerAnimation;
using com::quillsen::effect::EffectColorType;
using com::quillsen::effect::EffectTypes;
using com::quillsen::effect::EffectUtils;
using com::quillsen::effect::ShinerAnimation;
using com::quillsen::ui::core::Component;

using ambrel::testsupport::raisedBy;

// Gives null both when the number of filters isn't exactly one and when the single filter is of
// another kind, so the ASSERT_TRUE of a caller also catches a second filter added by mistake.
std::shared_ptr<GradientGlowFilter> glowOf(const DisplayObject& o) {
    auto list = o.filterList();
    return list.size() == 1 ? std::dynamic_pointer_cast<GradientGlowFilter>(list[0]) : nullptr;
}

// Both failed calls stand between the two good ones on purpose: the second effect getting id 1
// shows that neither of them used up a number.
TEST_F(EffectTest, idsCountFromZeroAndAnUnknownTypeUsesNoIdAndRegistersNothing) {
    auto target = box(40, 20);
    stage->addChild(target);
    auto first = manager().creatEffect(EffectTypes::ADD_MOVIE_EFFECT, target);
    EXPECT_EQ(first->id(), 0);
    // An unknown type is answered in two ways: creatEffectByEffectType gives back null, while
    // creatEffect raises an error that names the type number.
    EXPECT_FALSE(manager().creatEffectByEffectType(4));
    EXPECT_NE(raisedBy([&] { manager().creatEffect(4, target); }).find("unknown effect type 4"), std::string::npos);
    auto second = manager().creatEffect(EffectTypes::SHINER_ANIMATION, target);
    EXPECT_EQ(second->id(), 1);
    EXPECT_EQ(manager().registeredCount(), 2u);
    EXPECT_TRUE(manager().getEffectByTarget(target));
    // Two effects share this target, so the lookup by target may come back empty only after both
    // are removed. The removed effect also lets go of its target.
    manager().removeEffect(first);
    manager().removeEffect(second);
    EXPECT_EQ(manager().registeredCount(), 0u);
    EXPECT_FALSE(manager().getEffectByTarget(target));
    EXPECT_FALSE(second->target());
}

// The wanted box runs from the drawn left and top rounded down to the right and bottom rounded up.
// For offOrigin, left -10.5 and width 30 end at 19.5, so x is -11 and the width is 20 + 11 = 31,
// not the 30 that rounding the width alone would give.
struct SnapshotCase {
    const char* name;
    double scale;
    double left, top, w, h; // the drawn box in the target's own space
    double wantX, wantY, wantW, wantH;
};

class SnapshotSize : public EffectTest, public ::testing::WithParamInterface<SnapshotCase> {};

// The scale is set on the target but doesn't enter the wanted numbers: a box of 40 by 20 at scale
// 2 still gives a bitmap of 40 by 20.
TEST_P(SnapshotSize, coversTheTargetsOwnBoundsRoundedUpAtAnyScale) {
    auto& c = GetParam();
    auto parent = std::make_shared<Sprite>();
    stage->addChild(parent);
    auto target = box(c.w, c.h, 0xFF0000, c.left, c.top);
    target->setScaleX(c.scale);
    target->setScaleY(c.scale);
    parent->addChild(target);
    auto shot = EffectUtils::creatMcToBitmap(target, 0x00FF0000);
    EXPECT_DOUBLE_EQ(shot->x(), c.wantX);
    EXPECT_DOUBLE_EQ(shot->y(), c.wantY);
    ASSERT_TRUE(shot->bitmapData());
    EXPECT_EQ(shot->bitmapData()->width(), c.wantW);
    EXPECT_EQ(shot->bitmapData()->height(), c.wantH);
    // The far corner of the box is in the picture: nothing was cut.
    auto far = shot->bitmapData()->getPixel32(int(c.left + c.w - 1 - c.wantX), int(c.top + c.h - 1 - c.wantY));
    // The pixel read lies one unit inside the far corner, so a last column that is only partly
    // covered is not the one tested. For offOrigin that is x = int(-10.5 + 30 - 1 + 11) = 29 of 31
    // columns, which the box covers fully. The alpha is checked apart from the colour because the
    // value passed to the snapshot is the same red with zero alpha.
    EXPECT_EQ(far >> 24, 0xFFu);
    EXPECT_EQ(far & 0xFFFFFF, 0xFF0000u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SnapshotSize,
                         ::testing::Values(SnapshotCase{"plain", 1, 0, 0, 40, 20, 0, 0, 40, 20},
                                           SnapshotCase{"scaledUp", 2, 0, 0, 40, 20, 0, 0, 40, 20},
                                           SnapshotCase{"scaledDown", 0.5, 0, 0, 41, 21, 0, 0, 41, 21},
                                           SnapshotCase{"fractional", 1, 0, 0, 40.5, 20.2, 0, 0, 41, 21},
                                           SnapshotCase{"offOrigin", 2, -10.5, 5, 30, 10, -11, 5, 31, 10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A component that draws its content only later, stating its drawn size.
class Pending : public Component {
public:
    // The fraction makes the rounding visible: 30.5 must become a bitmap 31 wide, while the whole
    // height of 12 stays as it is.
    double displayWidth() const override { return 30.5; }
    double displayHeight() const override { return 12; }
};

// Nothing is drawn in the component, so its bounds are empty and the size can come only from
// displayWidth and displayHeight.
TEST_F(EffectTest, aComponentWithEmptyBoundsIsTakenAtItsDrawnSize) {
    auto c = Component::create<Pending>();
    auto shot = EffectUtils::creatMcToBitmap(c, 0x00FF0000);
    EXPECT_EQ(shot->bitmapData()->width(), 31);
    EXPECT_EQ(shot->bitmapData()->height(), 12);
}

// The failures are raised while the effect is being created, before play, and must leave neither
// an entry in the manager nor a child on the target.
TEST_F(EffectTest, anEmptyOrOversizedTargetFailsClearlyAndRegistersNothing) {
    auto empty = std::make_shared<Sprite>();
    auto huge = box(20000, 10);
    auto emptyComponent = Component::create<Component>();
    // A plain Component has no drawn size to fall back on, unlike Pending above, so it fails with
    // the same message as an empty Sprite.
    for (auto& target : {DisplayObjectRef(empty), DisplayObjectRef(emptyComponent)})
        for (int type : {EffectTypes::SHINER_ANIMATION, EffectTypes::ALPHA_SHINER_ANIMATION}) {
            EXPECT_NE(raisedBy([&] { manager().creatEffect(type, target); }).find("nothing to capture"),
                      std::string::npos);
            EXPECT_FALSE(manager().getEffectByTarget(target));
        }
    // This target does have content, but 20000 pixels in one direction are more than a bitmap may
    // have, so the message differs from that for an empty target.
    EXPECT_NE(raisedBy([&] { manager().creatEffect(EffectTypes::SHINER_ANIMATION, huge); }).find("bitmap limits"),
              std::string::npos);
    EXPECT_NE(raisedBy([&] { manager().creatEffect(EffectTypes::ADD_MOVIE_EFFECT, nullptr); }).find("no target"),
              std::string::npos);
    EXPECT_EQ(manager().registeredCount(), 0u);
    EXPECT_EQ(empty->numChildren(), 0);
}

// Pins the defaults a shine takes when no options are passed, then follows one looping sweep frame
// by frame until it starts over and is stopped.
TEST_F(EffectTest, aShineWithoutOptionsGlowsBlueBrightensByThirtyAndSweepsFifteenPixelsAFrame) {
    auto target = box(200, 50);
    stage->addChild(target);
    auto effect =
        std::dynamic_pointer_cast<ShinerAnimation>(manager().creatEffect(EffectTypes::SHINER_ANIMATION, target));
    ASSERT_TRUE(effect);
    auto& o = effect->options();
    EXPECT_EQ(o.color, "blue");
    EXPECT_DOUBLE_EQ(o.intensity, 30);
    EXPECT_DOUBLE_EQ(o.width, 100);
    EXPECT_DOUBLE_EQ(o.speed, 15);
    EXPECT_TRUE(o.isLoop);
    auto& p = effect->parts();
    auto glow = glowOf(*p.glow);
    ASSERT_TRUE(glow);
    auto& blue = EffectColorType::palette("blue");
    EXPECT_EQ(glow->colors, std::vector<std::uint32_t>(blue.begin(), blue.end()));
    EXPECT_EQ(glow->type, "outer");
    EXPECT_DOUBLE_EQ(glow->blurX, 3);
    EXPECT_DOUBLE_EQ(glow->strength, 1);
    EXPECT_EQ(glow->quality, 15);
    // An intensity of 30 is used twice: as a percentage on the colour multipliers, 1 + 30 / 100 =
    // 1.3, and as it stands for the colour offsets. The alpha multiplier stays 1, so the
    // brightened copy doesn't change in opacity.
    auto ct = p.shine->colorTransform();
    EXPECT_DOUBLE_EQ(ct.redMultiplier, 1.3);
    EXPECT_DOUBLE_EQ(ct.blueOffset, 30);
    EXPECT_DOUBLE_EQ(ct.alphaMultiplier, 1);
    // The soft edges of a gradient mask show only when the mask and the masked object are both
    // cached as bitmaps. With either flag off, the mask would cut a hard shape.
    EXPECT_EQ(p.shine->mask(), p.mask);
    EXPECT_TRUE(p.mask->cacheAsBitmap());
    EXPECT_TRUE(p.shine->cacheAsBitmap());

    effect->play();
    // The shine has to be the last child, which is drawn on top, or the target's own content could
    // cover it.
    EXPECT_EQ(target->getChildAt(target->numChildren() - 1), p.shine);
    const double start = effect->startPosition();
    EXPECT_DOUBLE_EQ(start, -160);
    // Movement is counted in frames, not in elapsed time: three frames at speed 15 make 45 pixels,
    // without the clock being advanced.
    host->step(3);
    EXPECT_DOUBLE_EQ(effect->position(), start + 45);
    // Past the end, a looping sweep starts again from the start.
    bool wrapped = false;
    // The bound of 60 frames, up to 900 pixels of travel, keeps a sweep that never wraps from
    // hanging the test; it then fails at the check after the loop.
    for (int i = 0; i < 60 && !wrapped; ++i) {
        double before = effect->position();
        host->step(1);
        if (effect->position() < before) {
            wrapped = true;
            // The band may stand at or past the end for one frame. The next frame puts it exactly
            // on the start and doesn't carry over the distance by which it ran past.
            EXPECT_GE(before, effect->endPosition());
            EXPECT_DOUBLE_EQ(effect->position(), start);
        }
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(effect->animating());
    effect->stop();
    EXPECT_FALSE(p.shine->parent());
    EXPECT_FALSE(effect->animating());
    // Stopping leaves the position where it was. Two more frames would have moved a running sweep
    // by 30 pixels or wrapped it.
    const double stoppedAt = effect->position();
    host->step(2);
    EXPECT_DOUBLE_EQ(effect->position(), stoppedAt);
}

TEST_F(EffectTest, optionsReplaceDefaultsOnlyWhenGivenAndOnePassEndsByItself) {
    auto target = box(60, 30);
    stage->addChild(target);
    // A speed of 0 and an empty intensity count as not given and keep the defaults 15 and 30.
    // isLoop is different: false is a real choice and must replace the default true.
    auto options = makeRecord({{"speed", 0}, {"intensity", ""}, {"width", 20}, {"color", "nosuch"}, {"isLoop", false}});
    auto effect = std::dynamic_pointer_cast<ShinerAnimation>(
        manager().creatEffect(EffectTypes::SHINER_ANIMATION, target, {Value(options)}));
    EXPECT_DOUBLE_EQ(effect->options().speed, 15);
    EXPECT_DOUBLE_EQ(effect->options().intensity, 30);
    EXPECT_DOUBLE_EQ(effect->options().width, 20);
    EXPECT_FALSE(effect->options().isLoop);
    // A colour outside the table glows blue.
    auto& blue = EffectColorType::palette("blue");
    EXPECT_EQ(glowOf(*effect->parts().glow)->colors, std::vector<std::uint32_t>(blue.begin(), blue.end()));
    effect->play();
    // Thirty frames at speed 15 allow 450 pixels, more than enough for one pass over a target 60
    // wide. The position then rests at or past the end instead of going back to the start.
    host->step(30);
    EXPECT_FALSE(effect->animating());
    EXPECT_GE(effect->position(), effect->endPosition());
    EXPECT_TRUE(effect->parts().shine->parent()); // stays until stop
}

// All four stops have the same colour, so only the alphas shape the glow: transparent at ratio 0
// and opaque from ratio 63 on.
TEST_F(EffectTest, yellowGlowsInOneFlatColour) {
    auto target = box(10, 10);
    EffectUtils::imageGlower(target, 2, 4, 1, EffectColorType::YELLOW);
    auto glow = glowOf(*target);
    ASSERT_TRUE(glow);
    EXPECT_EQ(glow->colors, (std::vector<std::uint32_t>{0xFFFF00, 0xFFFF00, 0xFFFF00, 0xFFFF00}));
    EXPECT_EQ(glow->alphas, (std::vector<double>{0, 1, 1, 1}));
    EXPECT_EQ(glow->ratios, (std::vector<double>{0, 63, 126, 255}));
    EXPECT_DOUBLE_EQ(glow->distance, 0);
    EXPECT_DOUBLE_EQ(glow->angle, 45);
}

TEST_F(EffectTest, aShineNeedsAContainerToPlayOn) {
    auto shape = std::make_shared<Shape>();
    shape->graphics()->beginFill(0);
    shape->graphics()->drawRect(0, 0, 10, 10);
    // A Shape can be captured, so creating the effect succeeds. The error comes only from play,
    // which has to add the shine as a child, and a Shape can't have children.
    auto effect = manager().creatEffect(EffectTypes::SHINER_ANIMATION, shape);
    EXPECT_NE(raisedBy([&] { effect->play(); }).find("container"), std::string::npos);
}

TEST_F(EffectTest, theFadePlayedTwiceRunsOneTweenAndStopEndsIt) {
    auto target = box(80, 40);
    stage->addChild(target);
    auto effect = std::dynamic_pointer_cast<AlphaShinerAnimation>(
        manager().creatEffect(EffectTypes::ALPHA_SHINER_ANIMATION, target));
    // A copy of the reference, so the mask can still be examined after the effect has been
    // stopped.
    auto mask = effect->parts().mask;
    EXPECT_DOUBLE_EQ(effect->options().speed, 0.75);
    effect->play();
    host->step(1);
    // The second play comes without a stop in between. It must not add a second shine, hence the
    // single child.
    effect->play();
    EXPECT_EQ(target->numChildren(), 1);
    EXPECT_TRUE(util::Tween::isTweening(mask));
    // 375 ms is half of the default speed of 0.75 s, so the mask is part way through its first
    // fade, with its alpha already above 0.5 but not yet at 1.
    clock->advance(375);
    host->step(1);
    double midway = mask->alpha();
    EXPECT_GT(midway, 0.5);
    EXPECT_LT(midway, 1);
    // Looping: back and forth without end.
    clock->advance(2000);
    host->step(1);
    // By now 2375 ms have passed, more than three spans of 750 ms. A single fade, or one there and
    // back, would have ended.
    EXPECT_TRUE(util::Tween::isTweening(mask));
    effect->stop();
    EXPECT_FALSE(util::Tween::isTweening(mask));
    // Stop also sets the alpha back to 0, so the mask isn't left at whatever value the fade had
    // reached.
    EXPECT_DOUBLE_EQ(mask->alpha(), 0);
    EXPECT_EQ(target->numChildren(), 0);
    manager().removeEffect(effect);
    // Removing the effect releases its parts, while the effect object itself lives on through the
    // reference held here.
    EXPECT_FALSE(effect->parts().shine);
}

// The fade's mask covers the shine from the target's own top left, grown by
// how far that corner lies from the origin.
TEST_F(EffectTest, theFadesMaskStartsAtTheTargetsOwnCornerAndGrowsByItsDistance) {
    auto target = std::make_shared<Sprite>();
    target->graphics()->beginFill(0x336699);
    target->graphics()->drawRect(-10, -6, 80, 40);
    target->graphics()->endFill();
    stage->addChild(target);
    auto effect = std::dynamic_pointer_cast<AlphaShinerAnimation>(
        manager().creatEffect(EffectTypes::ALPHA_SHINER_ANIMATION, target));
    const auto& parts = effect->parts();
    // A mask of zero width would make the size checks below say little, so the test ends here in
    // that case.
    ASSERT_GT(parts.maskWidth, 0);
    // Measured in the mask's own space, so the numbers are those it was drawn with. The corner at
    // (-10, -6) is the start, and the size grows by 10 and 6.
    const Rectangle drawn = parts.mask->getBounds(*parts.mask);
    EXPECT_DOUBLE_EQ(drawn.x, -10);
    EXPECT_DOUBLE_EQ(drawn.y, -6);
    EXPECT_DOUBLE_EQ(drawn.width, parts.maskWidth + 10);
    EXPECT_DOUBLE_EQ(drawn.height, parts.maskHeight + 6);
    manager().removeEffect(effect);
}

// Movies come as display objects or as style names that the factory builds, and points among the
// arguments are offsets. Ownership follows from that: what the effect had built it disposes, what
// it was handed it only takes off the stage.
TEST_F(EffectTest, overlayMoviesSitAtTheTargetWithTheirOffsetsAndOnlyBuiltOnesAreDisposed) {
    factory().setup(std::string_view(
        R"(<style name="fx"><component classname="com.quillsen.ui.core.Component" stylename="fx.spark"/></style>)"));
    auto parent = std::make_shared<Sprite>();
    stage->addChild(parent);
    auto target = box(40, 40);
    target->setX(100);
    target->setY(50);
    parent->addChild(target);
    auto clip = Component::create<Component>();
    auto effect = std::dynamic_pointer_cast<AddMovieEffect>(
        manager().creatEffect(EffectTypes::ADD_MOVIE_EFFECT, target,
                              {Value(clip), Value("fx.spark"), Value(std::make_shared<PointObject>(5, 5))}));
    // Three arguments give two movies, because the point is taken as an offset and not as a movie.
    ASSERT_EQ(effect->movie().size(), 2u);
    auto built = std::dynamic_pointer_cast<Component>(effect->movie()[1]);
    ASSERT_TRUE(built);
    EXPECT_EQ(effect->movie()[0], clip);
    // The overlay lies over the target, so it must not take the mouse events meant for what is
    // below it.
    EXPECT_FALSE(clip->mouseEnabled());
    EXPECT_FALSE(clip->mouseChildren());
    EXPECT_FALSE(built->mouseEnabled());
    effect->play();
    // The movies become siblings of the target, not its children. Index 1 puts the clip directly
    // above the target, which is at index 0.
    EXPECT_EQ(clip->parent(), parent);
    EXPECT_EQ(parent->getChildIndex(clip), 1);
    // Offsets are matched to movies by order: the one point moves the first movie to 100 + 5 and
    // 50 + 5, and the second, without a point, sits exactly on the target's position.
    EXPECT_DOUBLE_EQ(clip->x(), 105);
    EXPECT_DOUBLE_EQ(clip->y(), 55);
    EXPECT_DOUBLE_EQ(built->x(), 100);
    EXPECT_DOUBLE_EQ(built->y(), 50);
    effect->stop();
    EXPECT_FALSE(clip->parent());
    // Played again after the stop, so that the removal meets an effect that is still running and
    // has to take the clip off its parent as well.
    effect->play();
    manager().removeEffect(effect);
    EXPECT_TRUE(built->isDie);
    EXPECT_FALSE(factory().getComponentByID(built->id()));
    EXPECT_FALSE(clip->isDie); // the caller's
    EXPECT_FALSE(clip->parent());
    EXPECT_TRUE(effect->movie().empty());
}

// The first style is good and gets built before the second one fails. Without a clean-up in the
// failing call, that component would stay registered in the factory with no effect to dispose it.
TEST_F(EffectTest, aStyleThatBuildsNoMovieDisposesWhatTheSameCallBuilt) {
    factory().setup(std::string_view(R"(<style name="fx">
        <component classname="com.quillsen.ui.core.Component" stylename="fx.spark"/>
    </style>)"));
    auto target = box(10, 10);
    // raisedBy gives this fixed text when nothing was thrown, so the check asks only for some
    // error and leaves its wording open.
    EXPECT_NE(
        raisedBy([&] {
            manager().creatEffect(EffectTypes::ADD_MOVIE_EFFECT, target, {Value("fx.spark"), Value("fx.missing")});
        }),
        "(nothing raised)");
    EXPECT_EQ(factory().registeredCount(), 0u);
    EXPECT_NE(
        raisedBy(
            [&] {
        // This name does resolve to a class, but one whose objects can't be displayed. It is a
        // different failure from an unknown style and needs the same clean-up.
        manager().creatEffect(EffectTypes::ADD_MOVIE_EFFECT, target, {Value("fx.spark"), Value("flash.geom.Point")});
        }).find("\"flash.geom.Point\" gives no display object"),
        std::string::npos);
    EXPECT_EQ(factory().registeredCount(), 0u);
    EXPECT_EQ(manager().registeredCount(), 0u);
}

// Goes through the class definition and dynamic member access only, as code without the C++ type
// would: Instance is read as a static property, and arguments and results travel as Values.
TEST_F(EffectTest, theManagerIsReachedByName) {
    auto def = ApplicationDomain::current()->getDefinition(EffectManager::kClassName);
    auto instance = def->getStatic("Instance").toObject();
    ASSERT_TRUE(instance);
    auto target = box(30, 30);
    stage->addChild(target);
    auto made = callMember(instance, "creatEffect", {Value(EffectTypes::SHINER_ANIMATION), Value(target)});
    ASSERT_TRUE(made.toObject());
    EXPECT_EQ(getMember(made.toObject(), "id").toInt32(), 0);
    // The lookup has to give back the same object that creatEffect returned, not another wrapper
    // around the effect.
    EXPECT_EQ(callMember(instance, "getEffectByTarget", {Value(target)}).toObject(), made.toObject());
    callMember(instance, "removeEffect", {made});
    EXPECT_TRUE(callMember(instance, "getEffectByTarget", {Value(target)}).isNullish());
}

} // namespace
} // namespace effecttest
