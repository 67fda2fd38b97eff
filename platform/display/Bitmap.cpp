/*
 * Paints a BitmapData through Cairo and invalidates itself when the pixels or a display setting
 * change. The listener it leaves on the data captures a bare `this`, so each change of data and
 * the destructor must take it off again. Absent or disposed data gives empty bounds and draws
 * nothing.
 */
#include "platform/display/Bitmap.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/display/BitmapData.h"
#include "platform/render/RenderState.h"

#include <cairo.h>

#include <cmath>

namespace ambrel {

Bitmap::Bitmap(std::shared_ptr<BitmapData> data, const std::string& pixelSnapping, bool smoothing)
    : data_(std::move(data)), pixelSnapping_("auto"), smoothing_(smoothing) {
    // Checked before watch(): a bad value throws out of the constructor, the destructor then never
    // runs, and a listener added earlier would stay behind with a dangling `this`.
    setPixelSnapping(pixelSnapping);
    watch();
}

Bitmap::~Bitmap() { unwatch(); }

void Bitmap::watch() {
    // The listener is removed in the destructor, so `this` stays valid.
    if (data_) token_ = data_->addChangeListener([this] { invalidate(); });
}

void Bitmap::unwatch() {
    if (data_ && token_) data_->removeChangeListener(token_);
    token_ = 0;
}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> data) {
    if (data == data_) return;
    // Must come before the swap, because the token belongs to the old data.
    unwatch();
    data_ = std::move(data);
    watch();
    invalidate();
}

void Bitmap::setPixelSnapping(const std::string& v) {
    if (v != "auto" && v != "always" && v != "never")
        throw ArgumentError("Error #2008: Parameter pixelSnapping must be one of the accepted values.", 2008);
    if (v == pixelSnapping_) return;
    pixelSnapping_ = v;
    invalidate();
}

void Bitmap::setSmoothing(bool v) {
    if (v == smoothing_) return;
    smoothing_ = v;
    invalidate();
}

Rectangle Bitmap::contentBounds() const {
    // Disposed data is tested first because width() and height() raise an error on it.
    if (!data_ || data_->disposed()) return {};
    return {0, 0, static_cast<double>(data_->width()), static_cast<double>(data_->height())};
}

bool Bitmap::hitTestContent(double localX, double localY, bool) const {
    // Bitmaps are hit by their rectangle, transparent pixels included.
    return contentBounds().contains(localX, localY);
}

void Bitmap::drawContent(cairo_t* cr, const RenderState& rs) const {
    if (!data_ || data_->disposed() || !cr) return;
    cairo_save(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    bool translationOnly = m.xy == 0 && m.yx == 0 && std::fabs(m.xx - 1) < 1e-9 && std::fabs(m.yy - 1) < 1e-9;
    if (pixelSnapping_ == "always" || (pixelSnapping_ == "auto" && translationOnly)) {
        // Only the origin is rounded, so an offset of 10.4, 20.6 becomes 10, 21 while scale and
        // rotation stay as they are.
        m.x0 = std::round(m.x0);
        m.y0 = std::round(m.y0);
        cairo_set_matrix(cr, &m);
    }
    // Set after the snapping, since Cairo fixes a source to the matrix in force at this call.
    cairo_set_source_surface(cr, data_->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr),
                             smoothing_ && rs.smoothing && !translationOnly ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Smoothing must blend neighbouring pixels, not the transparent outside:
    // pad the edges and paint only the bitmap's rectangle.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, data_->width(), data_->height());
    cairo_fill(cr);
    cairo_restore(cr);
}

bool Bitmap::drawsAlikeClipped(const Matrix& m) const {
    const bool translationOnly = m.b == 0 && m.c == 0 && std::fabs(m.a - 1) < 1e-9 && std::fabs(m.d - 1) < 1e-9;
    // Has to agree with the snapping in drawContent: "auto" and "always" round the offset of a
    // merely moved bitmap, so 3.5 passes, while "never" passes only whole offsets such as 3.
    return translationOnly && (pixelSnapping_ != "never" || (m.tx == std::round(m.tx) && m.ty == std::round(m.ty)));
}

ClassRef Bitmap::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Bitmap>(kClassName).base(DisplayObject::kClassName).constructor<>().registerIn(domain);
}

} // namespace ambrel
