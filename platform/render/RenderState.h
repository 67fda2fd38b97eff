#pragma once
// What the renderer hands to a display object's drawContent besides the
// Cairo context (whose matrix already maps the object's local space to the
// target surface).
#include "platform/geom/Geom.h"

#include <cmath>
#include <optional>

namespace ambrel {

struct RenderState {
    // The accumulated colour transform of the object. The renderer applies it
    // to the rendered pixels itself; content may read it (e.g. to skip work
    // when alphaMultiplier is 0) but must not apply it again.
    ColorTransform colorTransform;
    // Stage quality allows smoothing of bitmaps and text ("low" does not).
    bool smoothing = true;
    // Target pixels per local unit (from the concatenated matrix), for hairlines.
    double deviceScale = 1.0;
    // Drawing a mask's shape: content should paint fully opaque.
    bool maskShape = false;
    // A vector drawing shown in nine slices: its points move so that, once
    // the object's own scale applies, the parts outside the grid keep their
    // size. None: points are drawn where they are.
    struct NineSlice {
        Rectangle bounds; // the drawing's extent, kept as it is
        Rectangle grid;   // within bounds
        double scaleX = 1, scaleY = 1;
        Point map(const Point& p) const;
    };
    std::optional<NineSlice> nineSlice;
};

// One axis of the slicing: [lo, hi] holds the grid [g1, g2]; the margins
// outside the grid shrink by 1 / scale (all margins shrink alike when the
// shown size is too small for them) and the grid takes what remains.
inline double sliceAxis(double v, double lo, double hi, double g1, double g2, double scale) {
    const double s = std::abs(scale);
    if (!(s > 0) || hi <= lo) return v;
    const double before = g1 - lo, after = hi - g2, span = hi - lo;
    double shrink = 1 / s;
    if ((before + after) * shrink > span) shrink = (before + after) > 0 ? span / (before + after) : 0;
    const double inner = span - (before + after) * shrink;
    if (v <= g1) return lo + (v - lo) * shrink;
    if (v >= g2) return hi - (hi - v) * shrink;
    return lo + before * shrink + (g2 > g1 ? (v - g1) * inner / (g2 - g1) : 0);
}

inline Point RenderState::NineSlice::map(const Point& p) const {
    return {sliceAxis(p.x, bounds.x, bounds.right(), grid.x, grid.right(), scaleX),
            sliceAxis(p.y, bounds.y, bounds.bottom(), grid.y, grid.bottom(), scaleY)};
}

} // namespace ambrel
