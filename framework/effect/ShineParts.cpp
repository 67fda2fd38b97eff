/*
 * Turns a target and an options record into the display tree of a shine. build makes that tree
 * detached from the target, and showOn and hide then only attach and detach the shine container,
 * so one build serves repeated showing. The mask's size and place are worked out once, from the
 * shine's bounds at build time.
 */
#include "framework/effect/ShineParts.h"

#include "framework/effect/EffectUtils.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/display/DisplayObjectContainer.h"

#include <cmath>

namespace com::quillsen::effect {

namespace {

// Text is tested only for being empty, so the text "0" counts as given and sets a speed of 0,
// while the number 0 leaves the default in place.
bool given(const ambrel::Value& v) {
    if (v.isNullish()) return false;
    if (v.isString()) return !v.toString().empty();
    double n = v.toNumber();
    return n != 0 && !std::isnan(n);
}

} // namespace

void ShineOptions::read(const std::vector<ambrel::Value>& data) {
    if (data.empty()) return;
    auto options = data[0].toObject();
    if (!options || !data[0].isObject()) return;
    auto get = [&](const char* key) { return ambrel::getMember(options, key); };
    if (auto v = get("speed"); given(v)) speed = v.toNumber();
    if (auto v = get("intensity"); given(v)) intensity = v.toNumber();
    if (auto v = get("width"); given(v)) width = v.toNumber();
    if (auto v = get("color"); given(v)) color = v.toString();
    if (auto v = get("blurWidth"); given(v)) blurWidth = v.toNumber();
    // Tested against undefined rather than with given(), which would take false for a missing
    // value and leave the loop on.
    if (auto v = get("isLoop"); !v.isUndefined()) isLoop = v.toBoolean();
}

void ShineParts::build(const ambrel::DisplayObjectRef& target, const ShineOptions& options) {
    // The snapshot first: an empty target raises before anything is made.
    auto shot = EffectUtils::creatMcToBitmap(target, 0x00FF0000);
    shine = std::make_shared<ambrel::Sprite>();
    glow = std::make_shared<ambrel::Sprite>();
    snapshot = shot;
    glow->addChild(snapshot);
    shine->addChild(glow);
    EffectUtils::imageShiner(shine, options.intensity);
    EffectUtils::imageGlower(glow, 1, options.blurWidth, 15, options.color);
    mask = std::make_shared<ambrel::Shape>();
    mask->setCacheAsBitmap(true);
    shine->setCacheAsBitmap(true);
    shine->setMask(mask);
    // The margin is split evenly: a shine 200 wide at x 0 gets a mask 260 wide from x -30, which
    // leaves 30 spare on either side.
    maskWidth = shine->width() + kMaskMargin;
    maskHeight = shine->height() + kMaskMargin;
    mask->setX(shine->x() - kMaskMargin / 2);
    mask->setY(shine->y() - kMaskMargin / 2);
    shine->addChild(mask);
}

void ShineParts::showOn(const ambrel::DisplayObjectRef& target) {
    auto container = std::dynamic_pointer_cast<ambrel::DisplayObjectContainer>(target);
    if (!container) throw ambrel::ArgumentError("a shine is shown inside its target, which must be a container");
    container->addChild(shine);
}

void ShineParts::hide() {
    if (auto p = shine ? shine->parent() : nullptr) p->removeChild(shine);
}

} // namespace com::quillsen::effect
