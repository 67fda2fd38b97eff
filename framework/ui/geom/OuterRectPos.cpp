/*
 * Computes a child's position from its lock code, and builds the rule from a three-item list for
 * both C++ callers and the registered constructor.
 */
#include "framework/ui/geom/OuterRectPos.h"

#include "framework/ui/geom/LayoutArguments.h"
#include "framework/ui/geom/LockDirectionTypes.h"
#include "platform/core/ClassDef.h"
#include "platform/geom/GeomObjects.h"

namespace com::quillsen::geom {

using namespace ambrel;

Point OuterRectPos::getPos(std::int32_t childWidth, std::int32_t, std::int32_t outerWidth, std::int32_t) const {
    switch (lockDirection_) {
    // Converting to double before halving keeps the half pixel: an owner 801 wide, a child 300
    // wide and posX_ 10 give (801 - 300) / 2 + 10 = 260.5.
    case LockDirectionTypes::LOCK_T: return {(double(outerWidth) - childWidth) / 2 + posX_, double(posY_)};
    case LockDirectionTypes::LOCK_TL: return {double(posX_), double(posY_)};
    default: return {};
    }
}

std::shared_ptr<OuterRectPos> OuterRectPos::fromArguments(const std::vector<Value>& a) {
    // Exactly three items must be present before a[0] to a[2] are read.
    requireArgumentCount(kClassName, a, 3, 3);
    return std::make_shared<OuterRectPos>(layoutNumber(a[0]), layoutNumber(a[1]), layoutNumber(a[2]));
}

ClassRef OuterRectPos::declareClass(ApplicationDomain& domain) {
    using P = OuterRectPos;
    return ClassBuilder<P>(kClassName)
        .factory([](const Args& a) { return fromArguments(a); }, 3)
        .method("getPos", &P::getPos)
        .registerIn(domain);
}

} // namespace com::quillsen::geom
