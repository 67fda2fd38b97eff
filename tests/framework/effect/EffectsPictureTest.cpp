// The effects as they show: a sweep in two palettes, the fade half way and
// overlay movies at their offsets, written to out/shots/test-ui-effects.png.
#include "EffectFixture.h"

#include "framework/effect/EffectTypes.h"
#include "platform/core/Record.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/geom/GeomObjects.h"

#include <gtest/gtest.h>

namespace effecttest {
namespace {

using com::quillsen::effect::EffectTypes;

void label(Stage& stage, const std::string& text, double x, double y) {
    auto t = std::make_shared<TextField>();
    t->setDefaultTextFormat(TextFormat("_sans", 16, 0xFFFFFF));
    t->setWidth(220);
    t->setHeight(24);
    t->setText(text);
    t->setX(x);
    t->setY(y);
    stage.addChild(t);
}

// A target for a shine: a container with a rounded tile in it.
SpriteRef tile(std::uint32_t color, double x, double y) {
    auto holder = std::make_shared<Sprite>();
    holder->graphics()->beginFill(color);
    holder->graphics()->drawRoundRect(0, 0, 160, 100, 24);
    holder->graphics()->endFill();
    holder->setX(x);
    holder->setY(y);
    return holder;
}

TEST_F(EffectTest, theEffectsPicture) {
    auto back = box(1000, 600, 0x202830);
    stage->addChild(back);

    auto blue = tile(0x3366CC, 60, 80);
    stage->addChild(blue);
    manager().creatEffect(EffectTypes::SHINER_ANIMATION, blue)->play();
    label(*stage, "ShinerAnimation blue", 60, 200);

    auto gold = tile(0x884400, 300, 80);
    stage->addChild(gold);
    manager()
        .creatEffect(EffectTypes::SHINER_ANIMATION, gold,
                     {Value(makeRecord({{"color", "gold"}, {"width", 60}, {"intensity", 50}}))})
        ->play();
    label(*stage, "ShinerAnimation gold", 300, 200);

    auto fade = tile(0x227744, 540, 80);
    stage->addChild(fade);
    manager().creatEffect(EffectTypes::ALPHA_SHINER_ANIMATION, fade, {Value(makeRecord({{"color", "green"}}))})->play();
    label(*stage, "AlphaShinerAnimation", 540, 200);

    auto scaled = tile(0x663399, 780, 80);
    scaled->setScaleX(0.5);
    scaled->setScaleY(0.5);
    stage->addChild(scaled);
    manager().creatEffect(EffectTypes::SHINER_ANIMATION, scaled, {Value(makeRecord({{"color", "neon"}}))})->play();
    label(*stage, "at scale 0.5, neon", 780, 200);

    auto anchor = tile(0x555555, 60, 300);
    stage->addChild(anchor);
    auto ring = std::make_shared<Sprite>();
    ring->graphics()->lineStyle(4, 0xFFCC00);
    ring->graphics()->drawCircle(0, 0, 20);
    auto star = box(24, 24, 0xFF3366);
    manager()
        .creatEffect(EffectTypes::ADD_MOVIE_EFFECT, anchor,
                     {Value(ring), Value(star), Value(std::make_shared<PointObject>(140, 20)),
                      Value(std::make_shared<PointObject>(10, 66))})
        ->play();
    label(*stage, "AddMovieEffect", 60, 420);

    // The sweep a third of the way, the fade half way in.
    for (int i = 0; i < 12; ++i) {
        clock->advance(40);
        host->step(1);
    }
    host->renderPng(shotPath("test-ui-effects.png"));
    // The band of light brightens the blue tile somewhere along its sweep.
    host->renderNow();
    bool brighter = false;
    for (int x = 60; x < 220 && !brighter; x += 2) {
        auto px = host->readStagePixel(x, 130);
        brighter = (px & 0xFF) > 0xE0 && ((px >> 8) & 0xFF) > 0xA0;
    }
    EXPECT_TRUE(brighter);
}

} // namespace
} // namespace effecttest
