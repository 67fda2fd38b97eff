#include "framework/effect/AlphaShinerAnimation.h"

#include "framework/utils/ObjectUtils.h"
#include "platform/display/Graphics.h"
#include "platform/util/Tween.h"

#include <cmath>

namespace com::quillsen::effect {

using ambrel::util::Tween;

AlphaShinerAnimation::~AlphaShinerAnimation() = default;

void AlphaShinerAnimation::init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) {
    ShineEffect::init(target, data);
    // Opaque over the whole shine, from the target's own top left: only the
    // mask's alpha (tweened) shades it.
    ambrel::Rectangle own = target->getBounds(*target);
    auto box =
        ambrel::Matrix::gradientBox(parts_.maskWidth, parts_.maskHeight, 0, (parts_.maskWidth - options_.width) / 2, 0);
    auto& g = *parts_.mask->graphics();
    g.beginGradientFill("radial", {0xFFFFFF, 0xFFFFFF}, {1, 1}, {0, 255}, box, "pad", "linearRGB");
    g.drawRect(own.x, own.y, parts_.maskWidth + std::abs(own.x), parts_.maskHeight + std::abs(own.y));
    g.endFill();
    parts_.mask->setAlpha(0);
}

void AlphaShinerAnimation::play() {
    // A second play during a running tween changes nothing, so the fade does not jump back to 0.
    if (!parts_.mask || Tween::isTweening(parts_.mask)) return;
    parts_.showOn(target_);
    ambrel::util::TweenVars vars;
    vars.props = {{"alpha", 1}};
    vars.ease = ambrel::util::easing::sineOut;
    // A repeat of -1 runs without end, and yoyo turns each second pass around. Without looping the
    // alpha goes from 0 to 1 once, and the copy stays until stop hides it.
    if (options_.isLoop) {
        vars.repeat = -1;
        vars.yoyo = true;
    }
    Tween::fromTo(parts_.mask, options_.speed, {{"alpha", 0}}, std::move(vars));
}

void AlphaShinerAnimation::stop() {
    if (!parts_.shown()) return;
    parts_.hide();
    parts_.mask->setAlpha(0);
    Tween::killTweensOf(parts_.mask);
}

void AlphaShinerAnimation::dispose() {
    auto keep = self<AlphaShinerAnimation>();
    // The tween goes first, so that it does not keep driving a mask whose parts are being
    // disposed.
    if (parts_.mask) Tween::killTweensOf(parts_.mask);
    utils::ObjectUtils::disposeViolentMc(parts_.shine);
    utils::ObjectUtils::disposeViolentMc(parts_.glow);
    utils::ObjectUtils::disposeObject(parts_.snapshot);
    parts_ = ShineParts{};
    BaseEffect::dispose();
}

ambrel::ClassRef AlphaShinerAnimation::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<AlphaShinerAnimation>(kClassName)
        .base(BaseEffect::kClassName)
        .factory(
            [](const ambrel::Args& a) { return std::make_shared<AlphaShinerAnimation>(ambrel::argAt(a, 0).toInt32()); },
            1)
        .staticConstant("SPEED", SPEED)
        .staticConstant("INTENSITY", INTENSITY)
        .staticConstant("WIDTH", WIDTH)
        .staticConstant("COLOR", COLOR)
        .staticConstant("BLUR_WIDTH", BLUR_WIDTH)
        .staticConstant("IS_LOOP", IS_LOOP)
        .registerIn(domain);
}

} // namespace com::quillsen::effect
