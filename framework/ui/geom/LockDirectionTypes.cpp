/*
 * Publishes the lock codes as static constants of a class that can be looked up by name in the
 * domain. Each constant is registered under its C++ name, so code using the class by name and code
 * using the header read the same numbers.
 */
#include "framework/ui/geom/LockDirectionTypes.h"

#include "platform/core/ClassDef.h"

namespace com::quillsen::geom {

using namespace ambrel;

ClassRef LockDirectionTypes::declareClass(ApplicationDomain& domain) {
    using L = LockDirectionTypes;
    // The builder is given Object because LockDirectionTypes neither derives from it nor can be
    // constructed. No factory is set, and a code added to the header is reachable by name only
    // once it is added here too.
    return ClassBuilder<Object>(kClassName)
        .staticConstant("UNLOCK", Value(L::UNLOCK))
        .staticConstant("LOCK_T", Value(L::LOCK_T))
        .staticConstant("LOCK_L", Value(L::LOCK_L))
        .staticConstant("LOCK_R", Value(L::LOCK_R))
        .staticConstant("LOCK_B", Value(L::LOCK_B))
        .staticConstant("LOCK_TL", Value(L::LOCK_TL))
        .staticConstant("LOCK_TR", Value(L::LOCK_TR))
        .staticConstant("NO_SCALE_T", Value(L::NO_SCALE_T))
        .staticConstant("NO_SCALE_B", Value(L::NO_SCALE_B))
        .staticConstant("NO_SCALE_L", Value(L::NO_SCALE_L))
        .staticConstant("NO_SCALE_R", Value(L::NO_SCALE_R))
        .staticConstant("NO_SCALE_TL", Value(L::NO_SCALE_TL))
        .staticConstant("NO_SCALE_TR", Value(L::NO_SCALE_TR))
        .staticConstant("NO_SCALE_BL", Value(L::NO_SCALE_BL))
        .staticConstant("NO_SCALE_BR", Value(L::NO_SCALE_BR))
        .staticConstant("NO_SCALE_C", Value(L::NO_SCALE_C))
        .staticConstant("LOCK_OUTER_DOWN", Value(L::LOCK_OUTER_DOWN))
        .staticConstant("UNLOCK_OUTSIDE", Value(L::UNLOCK_OUTSIDE))
        .registerIn(domain);
}

} // namespace com::quillsen::geom
