#pragma once
// What the renderer hands to a display object's drawContent besides the
// Cairo context (whose matrix already maps the object's local space to the
// target surface).
#include "platform/geom/Geom.h"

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
};

} // namespace ambrel
