/*
 * Lets script create a placement candidate without arguments, starting from zeros, and then read
 * and write its three fields by name.
 */
#include "framework/ui/vo/DirectionPos.h"

namespace com::quillsen::ui::vo {

ambrel::ClassRef DirectionPos::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<DirectionPos>(kClassName)
        .constructor<>()
        .variable("offsetX", &DirectionPos::offsetX)
        .variable("offsetY", &DirectionPos::offsetY)
        .variable("direction", &DirectionPos::direction)
        .registerIn(domain);
}

} // namespace com::quillsen::ui::vo
