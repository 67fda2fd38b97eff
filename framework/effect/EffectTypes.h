/*
 * Names the effect types as plain integers, in a class that cannot be instantiated.
 */
#pragma once
// The effect type numbers EffectManager builds by.
#include "platform/core/ClassDef.h"

namespace com::quillsen::effect {

class EffectTypes final {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.EffectTypes";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    // Keep the numbers without gaps: creatEffect tests only the first and last, then counts on a
    // case for each between.
    static constexpr int ADD_MOVIE_EFFECT = 1;
    static constexpr int SHINER_ANIMATION = 2;
    static constexpr int ALPHA_SHINER_ANIMATION = 3;

    EffectTypes() = delete;
};

} // namespace com::quillsen::effect
