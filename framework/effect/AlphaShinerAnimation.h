/*
 * Declares an effect that keeps its state in two values: options_, read from the data list, and
 * parts_, the display objects built from those options. Other code can look at both but changes
 * them only through init, play, stop and dispose.
 */
#pragma once
// The glowing, brightened copy of the target fading in and out (a sine
// ease-out over "speed" seconds, back and forth while looping).
#include "framework/effect/BaseEffect.h"
#include "framework/effect/ShineParts.h"

namespace com::quillsen::effect {

class AlphaShinerAnimation : public BaseEffect {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.AlphaShinerAnimation";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // declareClass publishes these names as static constants, so code reaching the class by name
    // shares the same strings.
    static constexpr const char* SPEED = "speed";
    static constexpr const char* INTENSITY = "intensity";
    static constexpr const char* WIDTH = "width";
    static constexpr const char* COLOR = "color";
    static constexpr const char* BLUR_WIDTH = "blurWidth";
    static constexpr const char* IS_LOOP = "isLoop";

    explicit AlphaShinerAnimation(int id) : BaseEffect(id) {}
    ~AlphaShinerAnimation() override;

    void init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) override;
    void play() override;
    void stop() override;
    void dispose() override;

    const ShineOptions& options() const { return options_; }
    const ShineParts& parts() const { return parts_; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    ShineOptions options_{0.75};
    // Filled by init and replaced by a fresh value in dispose; play checks its mask before doing
    // anything.
    ShineParts parts_;
};

} // namespace com::quillsen::effect
