/*
 * Declares an effect that runs on stage frames between play and stop. It holds the options read at
 * init, the parts built from them and the range and position of the sweep. init must come first,
 * since play does nothing while there is no shine to show.
 */
#pragma once
// A diagonal band of light sweeping across a glowing, brightened copy of
// the target, one step per frame; looping by default.
#include "framework/effect/BaseEffect.h"
#include "framework/effect/ShineParts.h"
#include "platform/core/Event.h"

namespace com::quillsen::effect {

class ShinerAnimation : public BaseEffect {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.ShinerAnimation";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // These names repeat the literals that ShineOptions::read looks up, so a key has to be changed
    // in both places.
    static constexpr const char* SPEED = "speed";
    static constexpr const char* INTENSITY = "intensity";
    static constexpr const char* WIDTH = "width";
    static constexpr const char* COLOR = "color";
    static constexpr const char* BLUR_WIDTH = "blurWidth";
    static constexpr const char* IS_LOOP = "isLoop";

    explicit ShinerAnimation(int id) : BaseEffect(id) {}
    ~ShinerAnimation() override;

    void init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) override;
    void play() override;
    void stop() override;
    void dispose() override;

    // What tests and pictures read of it.
    const ShineOptions& options() const { return options_; }
    const ShineParts& parts() const { return parts_; }
    double position() const { return current_; }
    double startPosition() const { return start_; }
    double endPosition() const { return end_; }
    bool animating() const { return listening_; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void onRenderAnimation(ambrel::Event&);
    void paintMask();
    void listen(bool on);

    // Aggregate initialisation: 15 goes to speed because it is the first member, and the other
    // options keep the defaults of ShineOptions.
    ShineOptions options_{15};
    ShineParts parts_;
    double start_ = 0, end_ = 0, current_ = 0;
    bool listening_ = false;
};

} // namespace com::quillsen::effect
