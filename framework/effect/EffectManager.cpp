#include "framework/effect/EffectManager.h"

#include "framework/effect/AddMovieEffect.h"
#include "framework/effect/AlphaShinerAnimation.h"
#include "framework/effect/EffectTypes.h"
#include "framework/effect/ShinerAnimation.h"
#include "platform/core/Errors.h"
#include "platform/core/Record.h"
#include "platform/core/ScopeGuard.h"

namespace com::quillsen::effect {

namespace {

std::shared_ptr<EffectManager>& slot() {
    static std::shared_ptr<EffectManager> instance;
    return instance;
}

// An effect of this module by cast; another module's by its declared members.
IEffectRef effectOf(const ambrel::Value& v) { return std::dynamic_pointer_cast<IEffect>(v.toObject()); }

} // namespace

// The reference is to the shared slot itself, so it changes with a reset; copy the pointer to hold
// on to one manager.
const std::shared_ptr<EffectManager>& EffectManager::Instance() {
    auto& s = slot();
    if (!s) s = std::make_shared<EffectManager>();
    return s;
}

// Only the slot's reference is dropped. A holder of a copy keeps the old manager, and dispose is
// not called on its effects.
void EffectManager::resetForTests() { slot().reset(); }

IEffectRef EffectManager::creatEffectByEffectType(int type) {
    switch (type) {
    case EffectTypes::ADD_MOVIE_EFFECT: return std::make_shared<AddMovieEffect>(getEffectID());
    case EffectTypes::SHINER_ANIMATION: return std::make_shared<ShinerAnimation>(getEffectID());
    case EffectTypes::ALPHA_SHINER_ANIMATION: return std::make_shared<AlphaShinerAnimation>(getEffectID());
    default: return nullptr;
    }
}

IEffectRef EffectManager::creatEffect(int type, const ambrel::DisplayObjectRef& target,
                                      const std::vector<ambrel::Value>& data) {
    if (type < EffectTypes::ADD_MOVIE_EFFECT || type > EffectTypes::ALPHA_SHINER_ANIMATION)
        throw ambrel::ArgumentError("creatEffect: unknown effect type " + std::to_string(type));
    if (!target) throw ambrel::ArgumentError("creatEffect: no target for the effect");
    auto effect = creatEffectByEffectType(type);
    // Whatever init built goes with it; the error is the caller's.
    ambrel::ScopeGuard disposeHalfBuilt([&] { effect->dispose(); });
    effect->init(target, data);
    disposeHalfBuilt.dismiss();
    registry_[effect->id()] = effect;
    return effect;
}

IEffectRef EffectManager::getEffectByTarget(const ambrel::ObjectRef& target) const {
    if (!target) return nullptr;
    // The map runs in id order, so of several effects on one target the one with the lowest key is
    // returned.
    for (auto& [id, effect] : registry_)
        if (effect->target() == target) return effect;
    return nullptr;
}

void EffectManager::removeEffect(const IEffectRef& effect) {
    if (!effect) return;
    auto keep = effect;
    for (auto it = registry_.begin(); it != registry_.end(); ++it) {
        // Compared by pointer, because setId may have changed the id since the effect was stored
        // under its key.
        if (it->second == effect) {
            registry_.erase(it);
            break;
        }
    }
    // This also runs for an effect that was not registered, such as one from
    // creatEffectByEffectType. Erasing first means a lookup during disposal no longer finds it.
    effect->dispose();
}

ambrel::ClassRef EffectManager::declareClass(ambrel::ApplicationDomain& domain) {
    using M = EffectManager;
    using ambrel::argAt;
    using ambrel::Args;
    using ambrel::Value;
    // The cast crosses from the interface to the object side of the same effect; no effect becomes
    // an empty Value.
    auto asValue = [](const IEffectRef& e) {
        return e ? Value(std::dynamic_pointer_cast<ambrel::Object>(e)) : Value();
    };
    return ambrel::ClassBuilder<EffectManager>(kClassName)
        .staticProperty(
            "Instance", +[]() -> std::shared_ptr<EffectManager> { return Instance(); })
        .method("getEffectID", &M::getEffectID)
        .methodRaw("creatEffectByEffectType",
                   [=](M& m, const Args& a) { return asValue(m.creatEffectByEffectType(argAt(a, 0).toInt32())); })
        .methodRaw(
            "creatEffect",
            [=](M& m, const Args& a) {
        // Everything after the type and the target becomes the data, so (1, t, a, b) gives {a, b}.
        // With two arguments or fewer the range is empty instead of starting past the end.
        std::vector<Value> data(a.size() > 2 ? a.begin() + 2 : a.end(), a.end());
        return asValue(m.creatEffect(argAt(a, 0).toInt32(), argAt(a, 1).as<ambrel::DisplayObject>(), data));
            })
        .methodRaw("getEffectByTarget",
                   [=](M& m, const Args& a) { return asValue(m.getEffectByTarget(argAt(a, 0).toObject())); })
        .methodRaw(
            "removeEffect",
            [](M& m, const Args& a) {
        m.removeEffect(effectOf(argAt(a, 0)));
        return Value();
            })
        .registerIn(domain);
}

} // namespace com::quillsen::effect
