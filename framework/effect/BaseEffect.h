#pragma once
// The common part of the effects: the target and the id. Playing and
// stopping do nothing here; the effects override them.
#include "framework/effect/IEffect.h"
#include "platform/core/Object.h"

namespace com::quillsen::effect {

class BaseEffect : public ambrel::Object, public IEffect {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.BaseEffect";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    explicit BaseEffect(int id) : id_(id) {}

    void init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) override;
    void stop() override {}
    void play() override {}
    void dispose() override { target_.reset(); }
    ambrel::DisplayObjectRef target() const override { return target_; }
    int id() const override { return id_; }
    void setId(int id) override { id_ = id; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

    ambrel::DisplayObjectRef target_;

private:
    int id_;
};

} // namespace com::quillsen::effect
