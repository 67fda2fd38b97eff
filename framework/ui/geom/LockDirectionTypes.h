#pragma once
// The lock codes of the layout rules (InnerRectangle, OuterRectPos): how a
// child's rectangle or position hangs on its owner. Style sheets write the
// numbers; code reaching the class by name reads the constants. Codes 7 and
// 8 are not declared, and LOCK_TR (6) has no placement: both rules give the
// empty result for it.
#include "platform/core/Object.h"

#include <cstdint>

namespace com::quillsen::geom {

class LockDirectionTypes {
public:
    static constexpr const char* kClassName = "com.quillsen.geom.LockDirectionTypes";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr std::int32_t UNLOCK = 0;
    static constexpr std::int32_t LOCK_T = 1;
    static constexpr std::int32_t LOCK_L = 2;
    static constexpr std::int32_t LOCK_R = 3;
    static constexpr std::int32_t LOCK_B = 4;
    static constexpr std::int32_t LOCK_TL = 5;
    static constexpr std::int32_t LOCK_TR = 6;
    static constexpr std::int32_t NO_SCALE_T = 9;
    static constexpr std::int32_t NO_SCALE_B = 10;
    static constexpr std::int32_t NO_SCALE_L = 11;
    static constexpr std::int32_t NO_SCALE_R = 12;
    static constexpr std::int32_t NO_SCALE_TL = 13;
    static constexpr std::int32_t NO_SCALE_TR = 14;
    static constexpr std::int32_t NO_SCALE_BL = 15;
    static constexpr std::int32_t NO_SCALE_BR = 16;
    static constexpr std::int32_t NO_SCALE_C = 17;
    static constexpr std::int32_t LOCK_OUTER_DOWN = 18;
    static constexpr std::int32_t UNLOCK_OUTSIDE = -1;

    LockDirectionTypes() = delete;
};

} // namespace com::quillsen::geom
