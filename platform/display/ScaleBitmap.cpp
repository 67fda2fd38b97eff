#include "platform/display/ScaleBitmap.h"

#include "platform/core/Errors.h"
#include "platform/display/BitmapData.h"
#include "platform/render/RenderState.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace ambrel {

namespace {
bool usable(const std::shared_ptr<BitmapData>& bd) { return bd && !bd->disposed(); }
} // namespace

ScaleBitmap::ScaleBitmap(std::shared_ptr<BitmapData> source, const std::string& pixelSnapping, bool smoothing)
    : Bitmap(std::move(source), pixelSnapping, smoothing) {}

void ScaleBitmap::setScale9Grid(const std::optional<Rectangle>& grid) {
    if (grid && usable(bitmapData())) {
        const auto& bd = bitmapData();
        if (grid->x < 0 || grid->y < 0 || grid->right() > bd->width() || grid->bottom() > bd->height())
            throw ArgumentError("The 9-slice grid does not fit the bitmap.");
    }
    // Draw at the size the object shows now, unscaled.
    double w = drawWidth() * std::abs(scaleX()), h = drawHeight() * std::abs(scaleY());
    grid_ = grid;
    setScaleX(scaleX() < 0 ? -1 : 1);
    setScaleY(scaleY() < 0 ? -1 : 1);
    setSize(w, h);
    invalidate();
}

double ScaleBitmap::drawWidth() const {
    if (width_) return *width_;
    return usable(bitmapData()) ? bitmapData()->width() : 0;
}

double ScaleBitmap::drawHeight() const {
    if (height_) return *height_;
    return usable(bitmapData()) ? bitmapData()->height() : 0;
}

double ScaleBitmap::minWidth() const {
    if (!grid_ || !usable(bitmapData())) return 0;
    return bitmapData()->width() - grid_->width;
}

double ScaleBitmap::minHeight() const {
    if (!grid_ || !usable(bitmapData())) return 0;
    return bitmapData()->height() - grid_->height;
}

void ScaleBitmap::setSize(double w, double h) {
    if (!std::isfinite(w) || !std::isfinite(h)) return;
    width_ = std::max(w, minWidth());
    height_ = std::max(h, minHeight());
    invalidate();
}

void ScaleBitmap::setWidth(double w) { setSize(w, drawHeight()); }
void ScaleBitmap::setHeight(double h) { setSize(drawWidth(), h); }

Rectangle ScaleBitmap::contentBounds() const {
    if (!usable(bitmapData())) return {};
    return {0, 0, std::max(drawWidth(), minWidth()), std::max(drawHeight(), minHeight())};
}

bool ScaleBitmap::hitTestContent(double localX, double localY, bool) const {
    return contentBounds().contains(localX, localY);
}

void ScaleBitmap::drawContent(cairo_t* cr, const RenderState& rs) const {
    const auto& bd = bitmapData();
    if (!usable(bd) || !cr) return;
    Rectangle out = contentBounds();
    if (out.isEmpty()) return;
    double bw = bd->width(), bh = bd->height();
    // Slice edges in the picture and in the drawing.
    double sx[4] = {0, 0, bw, bw}, sy[4] = {0, 0, bh, bh};
    double dx[4] = {0, 0, out.width, out.width}, dy[4] = {0, 0, out.height, out.height};
    if (grid_) {
        sx[1] = grid_->x, sx[2] = grid_->right();
        sy[1] = grid_->y, sy[2] = grid_->bottom();
        dx[1] = grid_->x, dx[2] = out.width - (bw - grid_->right());
        dy[1] = grid_->y, dy[2] = out.height - (bh - grid_->bottom());
    }
    cairo_filter_t filter = smoothing() && rs.smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST;
    // Inner slice edges that fall between device pixels are moved onto
    // whole pixels (when the drawing is not rotated or skewed): two slices
    // that each cover part of a pixel would let what lies under show through
    // as a seam. The pattern pads each slice, so the pixel it gains is filled.
    cairo_matrix_t ctm;
    cairo_get_matrix(cr, &ctm);
    if (ctm.xy == 0 && ctm.yx == 0 && ctm.xx != 0 && ctm.yy != 0) {
        for (int k = 1; k <= 2; ++k) {
            dx[k] = (std::round(ctm.xx * dx[k] + ctm.x0) - ctm.x0) / ctm.xx;
            dy[k] = (std::round(ctm.yy * dy[k] + ctm.y0) - ctm.y0) / ctm.yy;
        }
    }
    cairo_save(cr);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            double sw = sx[i + 1] - sx[i], sh = sy[j + 1] - sy[j];
            double dw = dx[i + 1] - dx[i], dh = dy[j + 1] - dy[j];
            if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) continue;
            // A sub-surface per slice, padded at its own edges, so stretching never pulls in a neighbour's pixels.
            cairo_surface_t* slice = cairo_surface_create_for_rectangle(bd->surface(), sx[i], sy[j], sw, sh);
            cairo_pattern_t* p = cairo_pattern_create_for_surface(slice);
            cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(p, filter);
            cairo_matrix_t m;
            cairo_matrix_init_scale(&m, sw / dw, sh / dh);
            cairo_matrix_translate(&m, -dx[i], -dy[j]);
            cairo_pattern_set_matrix(p, &m);
            cairo_set_source(cr, p);
            cairo_rectangle(cr, dx[i], dy[j], dw, dh);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            cairo_surface_destroy(slice);
        }
    cairo_restore(cr);
}

} // namespace ambrel
