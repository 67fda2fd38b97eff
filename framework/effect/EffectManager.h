#pragma once
// Makes effects by type number, gives each the next id and keeps them in a
// registry by id until they are removed. One instance, reached through
// Instance.
#include "framework/effect/IEffect.h"
#include "platform/core/Object.h"

#include <map>
#include <memory>

namespace com::quillsen::effect {

class EffectManager final : public ambrel::Object {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.EffectManager";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static const std::shared_ptr<EffectManager>& Instance();
    // A fresh manager (ids from 0 again) for the next test.
    static void resetForTests();

    int getEffectID() { return nextId_++; }
    // None for a type other than 1, 2 or 3 (and no id is used then).
    IEffectRef creatEffectByEffectType(int type);
    // Made, initialised with the target and the data and registered; an
    // unknown type, a missing target or a failing init (an empty target
    // cannot be captured) raise, and nothing is registered.
    IEffectRef creatEffect(int type, const ambrel::DisplayObjectRef& target,
                           const std::vector<ambrel::Value>& data = {});
    IEffectRef getEffectByTarget(const ambrel::ObjectRef& target) const;
    void removeEffect(const IEffectRef& effect);

    std::size_t registeredCount() const { return registry_.size(); }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    int nextId_ = 0;
    std::map<int, IEffectRef> registry_;
};

} // namespace com::quillsen::effect
