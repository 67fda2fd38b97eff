/*
 * Registers the effect classes in one domain, in an order that puts a base class before the
 * classes built on it.
 */
#include "framework/effect/EffectClasses.h"

#include "framework/effect/AddMovieEffect.h"
#include "framework/effect/AlphaShinerAnimation.h"
#include "framework/effect/BaseEffect.h"
#include "framework/effect/EffectColorType.h"
#include "framework/effect/EffectManager.h"
#include "framework/effect/EffectTypes.h"
#include "framework/effect/EffectUtils.h"
#include "framework/effect/ShinerAnimation.h"

namespace com::quillsen::effect {

void registerEffectClasses(ambrel::ApplicationDomain& domain) {
    EffectTypes::declareClass(domain);
    EffectColorType::declareClass(domain);
    EffectUtils::declareClass(domain);
    IEffect::declareClass(domain);
    // AddMovieEffect and AlphaShinerAnimation refer to this base by its class name, so it is
    // declared ahead of them; a new effect with the same base belongs below it.
    BaseEffect::declareClass(domain);
    AddMovieEffect::declareClass(domain);
    ShinerAnimation::declareClass(domain);
    AlphaShinerAnimation::declareClass(domain);
    EffectManager::declareClass(domain);
}

} // namespace com::quillsen::effect
