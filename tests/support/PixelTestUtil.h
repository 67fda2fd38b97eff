#pragma once
// Helpers for reading rendered pixels back in the render tests.
#include "platform/display/BitmapData.h"
#include "platform/display/Graphics.h"

#include <cairo.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace ambrel::testing {

inline std::shared_ptr<BitmapData> renderGraphics(const Graphics& g, int w, int h, const Matrix& m = {}) {
    auto bd = BitmapData::create(w, h, true, 0);
    cairo_t* cr = cairo_create(bd->surface());
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
    g.draw(cr);
    cairo_destroy(cr);
    bd->markChanged();
    return bd;
}

inline int channel(std::uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }
inline int alphaOf(std::uint32_t argb) { return channel(argb, 24); }
inline int redOf(std::uint32_t argb) { return channel(argb, 16); }
inline int greenOf(std::uint32_t argb) { return channel(argb, 8); }
inline int blueOf(std::uint32_t argb) { return channel(argb, 0); }

// Each channel within tol of the expected straight ARGB.
inline bool near(std::uint32_t got, std::uint32_t want, int tol = 2) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(channel(got, s) - channel(want, s)) > tol) return false;
    return true;
}

} // namespace ambrel::testing
