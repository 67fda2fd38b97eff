/*
 * Publishes the effect type numbers as static constants, so code reaching the class by name passes
 * the same values that EffectManager switches on.
 */
#include "framework/effect/EffectTypes.h"

namespace com::quillsen::effect {

ambrel::ClassRef EffectTypes::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<ambrel::Object>(kClassName)
        .staticConstant("ADD_MOVIE_EFFECT", ADD_MOVIE_EFFECT)
        .staticConstant("SHINER_ANIMATION", SHINER_ANIMATION)
        .staticConstant("ALPHA_SHINER_ANIMATION", ALPHA_SHINER_ANIMATION)
        .registerIn(domain);
}

} // namespace com::quillsen::effect
