#pragma once
// Small bridges between our geometry / colour types and Cairo.
#include "platform/geom/Geom.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace ambrel {

// Owns a Cairo surface: destroyed once, on whichever path leaves its scope.
struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

inline cairo_matrix_t toCairo(const Matrix& m) {
    cairo_matrix_t c;
    cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return c;
}

inline Matrix fromCairo(const cairo_matrix_t& c) { return {c.xx, c.yx, c.xy, c.yy, c.x0, c.y0}; }

// A 0xRRGGBB colour as the source, and as a gradient's stop.
inline void setSourceRgb(cairo_t* cr, std::uint32_t rgb, double alpha = 1) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

inline void addColorStop(cairo_pattern_t* p, double offset, std::uint32_t rgb, double alpha = 1) {
    cairo_pattern_add_color_stop_rgba(p, offset, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                      (rgb & 0xFF) / 255.0, alpha);
}

// A context on a 1 x 1 surface for path queries (in_fill, in_stroke), one per thread.
cairo_t* scratchContext();

// A rounded rectangle as a closed sub-path (corner radius r) inside x, y, w, h.
inline void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    constexpr double kHalfPi = 1.57079632679489661923;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kHalfPi, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kHalfPi);
    cairo_arc(cr, x + r, y + h - r, r, kHalfPi, 2 * kHalfPi);
    cairo_arc(cr, x + r, y + r, r, 2 * kHalfPi, 3 * kHalfPi);
    cairo_close_path(cr);
}

} // namespace ambrel
