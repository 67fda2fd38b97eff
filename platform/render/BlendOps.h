#pragma once
// Blend modes of display objects and BitmapData.draw as Cairo operators.
#include "platform/geom/Geom.h"

#include <cairo.h>

namespace ambrel {

// "alpha" keeps the backdrop where the source is opaque (DEST_IN), "erase"
// removes it there (DEST_OUT); modes without an operator draw normally.
inline cairo_operator_t cairoOperator(BlendMode m) {
    switch (m) {
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Add: return CAIRO_OPERATOR_ADD;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Difference: return CAIRO_OPERATOR_DIFFERENCE;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Hardlight: return CAIRO_OPERATOR_HARD_LIGHT;
    case BlendMode::Alpha: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::Erase: return CAIRO_OPERATOR_DEST_OUT;
    default: return CAIRO_OPERATOR_OVER;
    }
}

} // namespace ambrel
