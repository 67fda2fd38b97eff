#pragma once
// Paints something into an image surface the way BitmapData.draw does: a
// matrix, then optionally a colour transform of the painted pixels, a blend
// mode and a clip rectangle in the target's pixels.
#include "platform/geom/Geom.h"

#include <cairo.h>

#include <functional>
#include <optional>

namespace ambrel {

// paint() draws in the context with the matrix already set. sourceBounds (in
// target pixels) limits "alpha"/"erase" to where the source is.
void drawInto(cairo_surface_t* target, bool targetTransparent, const std::function<void(cairo_t*)>& paint,
              const Matrix& matrix, const std::optional<ColorTransform>& ct, BlendMode blend,
              const std::optional<Rectangle>& clip, const Rectangle& sourceBounds);

} // namespace ambrel
