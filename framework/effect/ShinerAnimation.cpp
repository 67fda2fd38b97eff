/*
 * Sweeps a band of light over the target by repainting the mask's gradient on each ENTER_FRAME
 * event. init works out the range of the sweep, play shows the parts and starts listening, and
 * onRenderAnimation paints the mask at current_ and then moves it on. stop hides the parts but
 * keeps them for another play, while dispose drops them, after which play returns at once.
 */
#include "framework/effect/ShinerAnimation.h"

#include "framework/effect/EffectUtils.h"
#include "framework/core/StageReferance.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/Function.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"

namespace com::quillsen::effect {

using toplevel::StageReferance;

ShinerAnimation::~ShinerAnimation() = default;

void ShinerAnimation::init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) {
    ShineEffect::init(target, data);
    // The range leaves room on both sides: with width 100 and a shine 200 wide it runs from -160
    // to 360.
    start_ = -(options_.width + ShineParts::kMaskMargin);
    end_ = parts_.shine->width() + options_.width + ShineParts::kMaskMargin;
    current_ = start_;
}

void ShinerAnimation::paintMask() {
    auto& g = *parts_.mask->graphics();
    g.clear();
    // current_ is the horizontal offset of the gradient box; alpha goes 0, 1, 0 across it, so the
    // shine shows most at the band's middle.
    auto box = ambrel::Matrix::gradientBox(options_.width, parts_.maskHeight, EffectUtils::toRadian(45), current_, 0);
    g.beginGradientFill("linear", {0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {0, 1, 0}, {0, 127, 255}, box, "pad", "linearRGB");
    g.drawRect(0, 0, parts_.maskWidth, parts_.maskHeight);
    g.endFill();
}

void ShinerAnimation::onRenderAnimation(ambrel::Event&) {
    if (!parts_.mask) return;
    paintMask();
    // From -160 to 360 at speed 15, the 35th step gives 365, which is still painted once before
    // the sweep starts over or ends.
    if (end_ > current_) current_ += options_.speed;
    else if (options_.isLoop) current_ = start_;
    else listen(false); // one pass: the band stays past the right edge
}

void ShinerAnimation::listen(bool on) {
    auto& stage = StageReferance::stage();
    if (!stage) return;
    auto handler = ambrel::Function::bind(self<ShinerAnimation>(), &ShinerAnimation::onRenderAnimation);
    if (on) stage->addEventListener(ambrel::Event::ENTER_FRAME, handler);
    else stage->removeEventListener(ambrel::Event::ENTER_FRAME, handler);
    listening_ = on;
}

void ShinerAnimation::play() {
    if (!parts_.shine) return;
    parts_.showOn(target_);
    listen(true);
}

void ShinerAnimation::stop() {
    if (!parts_.shown()) return;
    parts_.hide();
    listen(false);
}

void ShinerAnimation::dispose() {
    // Keeps the object alive through the calls below, which may release the last other reference
    // to it.
    auto keep = self<ShinerAnimation>();
    listen(false);
    utils::ObjectUtils::disposeObject(parts_.shine);
    utils::ObjectUtils::disposeObject(parts_.snapshot);
    utils::ObjectUtils::disposeObject(parts_.glow);
    parts_ = ShineParts{};
    BaseEffect::dispose();
}

ambrel::ClassRef ShinerAnimation::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<ShinerAnimation>(kClassName)
        .base(BaseEffect::kClassName)
        .factory([](const ambrel::Args& a) { return std::make_shared<ShinerAnimation>(ambrel::argAt(a, 0).toInt32()); },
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
