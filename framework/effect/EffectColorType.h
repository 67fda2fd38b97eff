#pragma once
// The glow palettes by name: four colours from the inside out.
#include "platform/core/ClassDef.h"

#include <array>
#include <cstdint>
#include <string>

namespace com::quillsen::effect {

class EffectColorType final {
public:
    static constexpr const char* kClassName = "com.quillsen.effect.EffectColorType";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* GOLD = "gold";
    static constexpr const char* BLUE = "blue";
    static constexpr const char* GREEN = "green";
    static constexpr const char* OCEAN = "ocean";
    static constexpr const char* AQUA = "aqua";
    static constexpr const char* ICE = "ice";
    static constexpr const char* SPARK = "spark";
    static constexpr const char* SILVER = "silver";
    static constexpr const char* NEON = "neon";
    static constexpr const char* YELLOW = "yellow";

    using Palette = std::array<std::uint32_t, 4>;
    // The palette of a name; a name outside the table takes "blue", so a
    // typo still glows.
    static const Palette& palette(const std::string& name);
    static bool known(const std::string& name);

    EffectColorType() = delete;
};

} // namespace com::quillsen::effect
