/*
 * Paints directly into the target when neither a colour transform nor a special operator is
 * needed, and otherwise into a temporary group that is composited in one step. Clips are set
 * before the matrix, so they stay in target pixels, and two clips intersect.
 */
#include "platform/render/DrawInto.h"

#include "platform/render/BlendOps.h"
#include "platform/render/CairoUtil.h"
#include "platform/render/PixelOps.h"

namespace ambrel {

void drawInto(cairo_surface_t* target, bool targetTransparent, const std::function<void(cairo_t*)>& paint,
              const Matrix& matrix, const std::optional<ColorTransform>& ct, BlendMode blend,
              const std::optional<Rectangle>& clip, const Rectangle& sourceBounds) {
    bool destOnly = blend == BlendMode::Alpha || blend == BlendMode::Erase;
    if (destOnly && !targetTransparent) return; // an opaque bitmap keeps its alpha
    cairo_t* cr = cairo_create(target);
    if (clip) {
        cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
        cairo_clip(cr);
    }
    if (destOnly) {
        // Only where the source is: the rest of the bitmap stays as it was.
        cairo_rectangle(cr, sourceBounds.x, sourceBounds.y, sourceBounds.width, sourceBounds.height);
        cairo_clip(cr);
    }
    bool colour = ct && !ct->isIdentity();
    cairo_operator_t op = cairoOperator(blend);
    // Without a group the operator would act on each shape paint() draws, so overlapping shapes
    // would blend with each other as well as with the backdrop.
    bool group = colour || op != CAIRO_OPERATOR_OVER;
    if (group) cairo_push_group(cr);
    cairo_matrix_t m = toCairo(matrix);
    cairo_set_matrix(cr, &m);
    paint(cr);
    if (group) {
        cairo_identity_matrix(cr);
        cairo_pattern_t* p = cairo_pop_group(cr);
        // The transform runs on the group's own pixels before compositing, so the backdrop is not
        // recoloured.
        if (colour) {
            cairo_surface_t* s = nullptr;
            if (cairo_pattern_get_surface(p, &s) == CAIRO_STATUS_SUCCESS && s &&
                cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE)
                pixel::applyColorTransform(s, *ct);
        }
        cairo_set_source(cr, p);
        cairo_set_operator(cr, op);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
    }
    cairo_destroy(cr);
    cairo_surface_mark_dirty(target);
}

} // namespace ambrel
