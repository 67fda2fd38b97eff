/*
 * Runs init in one fixed order, since build needs the options already read.
 */
#include "framework/effect/ShineEffect.h"

namespace com::quillsen::effect {

void ShineEffect::init(const ambrel::DisplayObjectRef& target, const std::vector<ambrel::Value>& data) {
    options_.read(data);
    parts_.build(target, options_);
    BaseEffect::init(target, data);
}

} // namespace com::quillsen::effect
