// BitmapData.draw of a display object: the software renderer paints the
// subtree into the bitmap (kept apart from BitmapData.cpp, which knows
// nothing of the display tree).
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Renderer.h"
#include "platform/render/DrawInto.h"

namespace ambrel {

void BitmapData::draw(const DisplayObject& source, const std::optional<Matrix>& matrix,
                      const std::optional<ColorTransform>& colorTransform, BlendMode blendMode,
                      const std::optional<Rectangle>& clipRect, bool /*smoothing: bitmaps inside keep their own*/) {
    check();
    Matrix m = matrix.value_or(Matrix{});
    RenderParams params;
    params.targetIsLayer = transparent_;
    drawInto(
        surface_, transparent_, [&](cairo_t* cr) { Renderer::renderContents(source, cr, m, params); }, m,
        colorTransform, blendMode, clipRect, Renderer::contentsBounds(source, m));
    markChanged();
}

} // namespace ambrel
