#pragma once
// The glowing, brightened copy of the target fading in and out (a sine
// ease-out over "speed" seconds, back and forth while looping).
#include "framework/effect/ShineEffect.h"

namespace com::quillsen::effect {

class AlphaShinerAnimation : public ShineEffect {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.AlphaShinerAnimation";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    explicit AlphaShinerAnimation(int id) : ShineEffect(id, 0.75) {}
    ~AlphaShinerAnimation() override;

    void init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) override;
    void play() override;
    void stop() override;
    void dispose() override;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace com::quillsen::effect
