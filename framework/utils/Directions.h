#pragma once
// The direction codes of tip placement: a target lists them in order of
// preference, and a tip is told the one it was placed by.
#include "platform/core/ClassDef.h"

#include <cstdint>

namespace com::quillsen::utils {

class Directions final {
public:
    static constexpr const char* kClassName = "com.quillsen.utils.Directions";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr std::int32_t DIRECTION_T = 0;  // above, centred across
    static constexpr std::int32_t DIRECTION_L = 1;  // left, centred down
    static constexpr std::int32_t DIRECTION_R = 2;  // right, centred down
    static constexpr std::int32_t DIRECTION_B = 3;  // below, centred across
    static constexpr std::int32_t DIRECTION_TL = 4; // above and to the left
    static constexpr std::int32_t DIRECTION_TR = 5; // above and to the right
    static constexpr std::int32_t DIRECTION_BL = 6; // below and to the left
    static constexpr std::int32_t DIRECTION_BR = 7; // below and to the right

    Directions() = delete;
};

} // namespace com::quillsen::utils
