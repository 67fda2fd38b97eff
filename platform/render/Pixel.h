/*
 * Converts with integer rounding and shortcuts for alpha 0 and 255. Colour is lost at alpha 0, and
 * in between a round trip can shift a channel: 200 at alpha 128 is stored as 100 and comes back as
 * 199.
 */
#pragma once
// Conversions between straight ARGB (the API's form) and premultiplied
// ARGB32 (the storage form).
#include <cstdint>

namespace ambrel::pixel {

inline std::uint32_t premultiply(std::uint32_t argb) {
    std::uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) | mul(argb & 0xFF);
}

inline std::uint32_t unpremultiply(std::uint32_t p) {
    std::uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto div = [a](std::uint32_t c) {
        std::uint32_t v = (c * 255 + a / 2) / a;
        // A channel above its alpha would exceed 255 and spill into the neighbouring channel.
        return v > 255 ? 255u : v;
    };
    return (a << 24) | (div((p >> 16) & 0xFF) << 16) | (div((p >> 8) & 0xFF) << 8) | div(p & 0xFF);
}

inline std::uint8_t clampByte(double v) { return v <= 0 ? 0 : v >= 255 ? 255 : static_cast<std::uint8_t>(v + 0.5); }

} // namespace ambrel::pixel
