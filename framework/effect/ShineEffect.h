#pragma once
// What the two shine effects have alike: the names of their options, the
// options read at init and the parts built from them. Each effect paints and
// moves the mask its own way, and disposes of its parts its own way.
#include "framework/effect/BaseEffect.h"
#include "framework/effect/ShineParts.h"

namespace com::quillsen::effect {

class ShineEffect : public BaseEffect {
public:
    static constexpr const char* SPEED = "speed";
    static constexpr const char* INTENSITY = "intensity";
    static constexpr const char* WIDTH = "width";
    static constexpr const char* COLOR = "color";
    static constexpr const char* BLUR_WIDTH = "blurWidth";
    static constexpr const char* IS_LOOP = "isLoop";

    // Reads the options and builds the parts before the target is taken, so
    // an empty target raises with nothing kept.
    void init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) override;

    // What tests and pictures read of it.
    const ShineOptions& options() const { return options_; }
    const ShineParts& parts() const { return parts_; }

protected:
    ShineEffect(int id, double defaultSpeed) : BaseEffect(id), options_{defaultSpeed} {}

    ShineOptions options_;
    ShineParts parts_;
};

} // namespace com::quillsen::effect
