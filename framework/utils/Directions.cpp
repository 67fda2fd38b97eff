/*
 * Publishes the direction codes to script as static constants, under the same names and values
 * that the C++ side uses.
 */
#include "framework/utils/Directions.h"

#include "platform/core/Object.h"

namespace com::quillsen::utils {

ambrel::ClassRef Directions::declareClass(ambrel::ApplicationDomain& domain) {
    // No constructor or instance member is declared, so the constants are read from the class and
    // not from an object.
    return ambrel::ClassBuilder<ambrel::Object>(kClassName)
        .staticConstant("DIRECTION_T", DIRECTION_T)
        .staticConstant("DIRECTION_L", DIRECTION_L)
        .staticConstant("DIRECTION_R", DIRECTION_R)
        .staticConstant("DIRECTION_B", DIRECTION_B)
        .staticConstant("DIRECTION_TL", DIRECTION_TL)
        .staticConstant("DIRECTION_TR", DIRECTION_TR)
        .staticConstant("DIRECTION_BL", DIRECTION_BL)
        .staticConstant("DIRECTION_BR", DIRECTION_BR)
        .registerIn(domain);
}

} // namespace com::quillsen::utils
