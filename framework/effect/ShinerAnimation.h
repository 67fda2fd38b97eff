#pragma once
// A diagonal band of light sweeping across a glowing, brightened copy of
// the target, one step per frame; looping by default.
#include "framework/effect/ShineEffect.h"
#include "platform/core/Event.h"

namespace com::quillsen::effect {

class ShinerAnimation : public ShineEffect {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.ShinerAnimation";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    explicit ShinerAnimation(int id) : ShineEffect(id, 15) {}
    ~ShinerAnimation() override;

    void init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) override;
    void play() override;
    void stop() override;
    void dispose() override;

    // What tests and pictures read of it.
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

    double start_ = 0, end_ = 0, current_ = 0;
    bool listening_ = false;
};

} // namespace com::quillsen::effect
