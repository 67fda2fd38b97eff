/*
 * Records vector drawing calls as a list of fills and strokes and replays them into a cairo
 * context. Segments go to the open fill and the open line at once, and starting a new fill or line
 * style closes off what was drawn under the old one. Drawing, bounds, hit tests and the emptiness
 * check share one walk over finished and open operations, so they agree on content and order.
 * Changes to the drawing pass through changed(), which drops the cached bounds before it tells the
 * listener.
 */
#include "platform/display/Graphics.h"

#include "platform/display/BitmapData.h"
#include "platform/display/DisplayObject.h"
#include "platform/render/CairoUtil.h"
#include "platform/render/RenderState.h"

#include <cairo.h>

#include <algorithm>
#include <array>

namespace ambrel {

namespace {

enum class SegKind { Move, Line, Cubic };
// x, y is the end point; x1, y1 and x2, y2 are control points that only Cubic uses. The start is
// the previous segment's end, so a path has to begin with a Move.
struct Seg {
    SegKind kind;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, x = 0, y = 0;
};
using Path = std::vector<Seg>;

// Offset and channels run from 0 to 1, with colour not multiplied by alpha, as cairo's stop call
// takes them.
struct Stop {
    double offset, r, g, b, a;
};

// The kind decides which fields count: colour and alpha for Solid, stops for the gradients (focal
// for Radial alone), bitmap and smooth for Bitmap. Matrix and extend serve gradients and bitmaps,
// and nonZero applies to every kind.
struct FillStyle {
    enum class Kind { Solid, Linear, Radial, Bitmap } kind = Kind::Solid;
    std::uint32_t color = 0;
    double alpha = 1;
    std::vector<Stop> stops;
    Matrix matrix;
    cairo_extend_t extend = CAIRO_EXTEND_PAD;
    double focal = 0;
    std::shared_ptr<BitmapData> bitmap;
    bool smooth = false;
    bool nonZero = false;
};

// Thickness is in drawing units while `scaled` is set, otherwise in units of the target; 0 means a
// hairline in either case.
struct LineStyle {
    double thickness = 1;
    std::uint32_t color = 0;
    double alpha = 1;
    bool scaled = true;
    cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
    cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
    double miterLimit = 3;
};

// isFill tells which of the two styles counts; the other keeps its defaults.
struct Op {
    bool isFill = true;
    FillStyle fill;
    LineStyle line;
    Path path;
};

// Points into Impl, so it is good only during the callback that receives it. Check isFill first:
// the style pointer for the other case is set but has no bearing on this path.
struct OpView {
    bool isFill;
    const FillStyle* fill;
    const LineStyle* line;
    const Path* path;
};

// Keeps paths made only of moves from being stored or reported as drawing.
bool hasDrawing(const Path& p) {
    for (auto& s : p)
        if (s.kind != SegKind::Move) return true;
    return false;
}

// NaN counts as fully opaque; 1.5 gives 1 and -0.2 gives 0.
double clamp01(double v) { return std::isnan(v) ? 1.0 : std::clamp(v, 0.0, 1.0); }

// The sRGB transfer curve for a channel in 0..1: 0.5 becomes about 0.214 in linear light.
// fromLinear is its inverse.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// With a slicing, every point (control points too) moves to its place in
// the nine slices.
void emitPath(cairo_t* cr, const Path& path, bool closeLoops, const RenderState::NineSlice* slice = nullptr) {
    cairo_new_path(cr);
    double sx = 0, sy = 0, px = 0, py = 0;
    bool open = false;
    // A stroke that ends exactly where it began gets a join there instead of two caps. The test
    // uses the recorded coordinates, not the sliced ones, so slicing cannot decide whether a loop
    // closes.
    auto closeIfLoop = [&] {
        if (closeLoops && open && px == sx && py == sy) cairo_close_path(cr);
    };
    auto at = [slice](double x, double y) { return slice ? slice->map({x, y}) : Point{x, y}; };
    for (auto& s : path) {
        const Point p = at(s.x, s.y);
        switch (s.kind) {
        case SegKind::Move:
            // Must come before the move, since closing acts on cairo's current subpath.
            closeIfLoop();
            cairo_move_to(cr, p.x, p.y);
            sx = s.x, sy = s.y;
            open = false;
            break;
        case SegKind::Line:
            cairo_line_to(cr, p.x, p.y);
            open = true;
            break;
        case SegKind::Cubic: {
            const Point c1 = at(s.x1, s.y1), c2 = at(s.x2, s.y2);
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
            open = true;
            break;
        }
        }
        px = s.x, py = s.y;
    }
    closeIfLoop();
}

// Extremes of one axis of a cubic Bezier over t in [0, 1].
void cubicExtent(double p0, double p1, double p2, double p3, double& lo, double& hi) {
    lo = std::min(lo, std::min(p0, p3));
    hi = std::max(hi, std::max(p0, p3));
    // Coefficients of the derivative divided by 3: a*t^2 + b*t + c. For 0, 10, 10, 0 they are 0,
    // -20, 10, so the turn is at t = 0.5 with value 7.5, well short of the control points' 10.
    double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
    auto at = [&](double t) {
        double u = 1 - t;
        return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
    };
    auto consider = [&](double t) {
        // The two ends are already counted, and roots outside the curve say nothing about it.
        if (t > 0 && t < 1) {
            double v = at(t);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    // Curves from curveTo() land here, as a raised quadratic has a = 0 up to rounding; the
    // quadratic formula would divide by almost nothing.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) consider(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    // No real root means the curve runs one way along this axis, so its ends are its extremes.
    if (disc < 0) return;
    double sq = std::sqrt(disc);
    consider((-b + sq) / (2 * a));
    consider((-b - sq) / (2 * a));
}

// Bounds of the drawn parts of a path (a lone moveTo adds nothing).
bool pathBounds(const Path& path, double& l, double& t, double& r, double& b) {
    bool any = false;
    double px = 0, py = 0;
    for (auto& s : path) {
        if (s.kind != SegKind::Move) {
            // The box is seeded with the first drawn segment's start, so (0, 0) is not drawn in by
            // accident.
            if (!any) l = r = px, t = b = py, any = true;
            l = std::min(l, px), r = std::max(r, px), t = std::min(t, py), b = std::max(b, py);
            if (s.kind == SegKind::Line) {
                l = std::min(l, s.x), r = std::max(r, s.x), t = std::min(t, s.y), b = std::max(b, s.y);
            } else {
                cubicExtent(px, s.x1, s.x2, s.x, l, r);
                cubicExtent(py, s.y1, s.y2, s.y, t, b);
            }
        }
        px = s.x, py = s.y;
    }
    // On false the four outputs were never written and must not be read.
    return any;
}

// The caller owns the returned pattern and must destroy it.
cairo_pattern_t* makeGradient(const FillStyle& f) {
    constexpr double kHalf = 819.2;
    const Matrix& m = f.matrix;
    const double det = m.a * m.d - m.b * m.c;
    if (f.kind == FillStyle::Kind::Linear && det != 0 && std::isfinite(det)) {
        // A linear gradient depends only on the gradient square's x, so its
        // two ends are placed in user space directly. Handing cairo the
        // inverse of a thin box turned by a quarter turn instead gives entries
        // past pixman's fixed-point range, and the fill vanished.
        const double gx = m.d / det, gy = -m.c / det; // how the square's x grows with the user point
        // Dividing by the squared length turns the gradient vector into a distance in user space.
        // With a = 2, d = 1 and no skew, gx is 0.5 and g2 is 0.25, so the ends lie 1638.4 either
        // side of tx.
        const double g2 = gx * gx + gy * gy;
        auto* p = cairo_pattern_create_linear(m.tx - kHalf * gx / g2, m.ty - kHalf * gy / g2, m.tx + kHalf * gx / g2,
                                              m.ty + kHalf * gy / g2);
        for (auto& s : f.stops) cairo_pattern_add_color_stop_rgba(p, s.offset, s.r, s.g, s.b, s.a);
        cairo_pattern_set_extend(p, f.extend);
        return p;
    }
    cairo_pattern_t* p;
    // A linear gradient gets here only with a zero or non-finite determinant. For a radial one the
    // inner circle is a point at the focus: focal 0.5 puts it at x = 409.6, inside the outer
    // circle of radius 819.2.
    if (f.kind == FillStyle::Kind::Linear) p = cairo_pattern_create_linear(-kHalf, 0, kHalf, 0);
    else p = cairo_pattern_create_radial(f.focal * kHalf, 0, 0, 0, 0, kHalf);
    for (auto& s : f.stops) cairo_pattern_add_color_stop_rgba(p, s.offset, s.r, s.g, s.b, s.a);
    cairo_pattern_set_extend(p, f.extend);
    // Cairo's pattern matrix maps user space to pattern space, the opposite way to the fill's
    // matrix, hence the inverse.
    cairo_matrix_t cm = toCairo(m.inverted());
    cairo_pattern_set_matrix(p, &cm);
    return p;
}

// Shared by draw() and hitTest(), so a stroke is hit with the same caps and joins it is painted
// with.
void setLineParams(cairo_t* cr, const LineStyle& l) {
    cairo_set_line_cap(cr, l.cap);
    cairo_set_line_join(cr, l.join);
    cairo_set_miter_limit(cr, std::max(1.0, l.miterLimit));
}

} // namespace

// Finished operations plus at most one open fill and one open line, whose paths still grow. The
// pen is shared by both and survives the end of either.
struct Graphics::Impl {
    std::vector<Op> ops; // finished, in drawing order
    bool fillActive = false;
    FillStyle fill;
    Path fillPath;
    std::vector<Op> fillStrokes; // strokes drawn while the fill is open: they go above it
    bool lineActive = false;
    LineStyle line;
    Path strokePath;
    double penX = 0, penY = 0;
    // Filled by bounds() and emptied by changed(); any edit that alters what is drawn has to go
    // through changed() or stale bounds remain.
    mutable std::optional<Rectangle> boundsCache;
    // Bitmaps used by fills, watched so their pixel changes redraw us.
    std::vector<std::pair<std::weak_ptr<BitmapData>, int>> watched;

    // The listeners capture the owning Graphics, so this must run before that object or this list
    // of tokens goes. Bitmaps that no longer exist are skipped.
    void unwatchAll() {
        for (auto& [bd, token] : watched)
            if (auto b = bd.lock()) b->removeChangeListener(token);
        watched.clear();
    }

    void flushStroke() {
        if (lineActive && hasDrawing(strokePath)) {
            Op op;
            op.isFill = false;
            op.line = line;
            op.path = std::move(strokePath);
            (fillActive ? fillStrokes : ops).push_back(std::move(op));
        }
        // Also drops moves that drew nothing, and leaves the moved-from path empty; the next
        // segment starts again from the pen.
        strokePath.clear();
    }
    void endFill() {
        if (!fillActive) return;
        // Has to run while fillActive is still true, so the open stroke joins fillStrokes and ends
        // up above the fill instead of below it.
        flushStroke();
        if (hasDrawing(fillPath)) {
            Op op;
            op.fill = fill;
            op.path = std::move(fillPath);
            ops.push_back(std::move(op));
        }
        for (auto& s : fillStrokes) ops.push_back(std::move(s));
        fillStrokes.clear();
        fillPath.clear();
        fillActive = false;
    }
    // With the pen at (5, 5), a fill begun now and a line to (10, 0) give Move (5, 5), Line (10,
    // 0).
    void startIfNeeded(Path& p) {
        if (p.empty()) p.push_back({SegKind::Move, 0, 0, 0, 0, penX, penY});
    }
    void add(const Seg& s) {
        if (fillActive) {
            startIfNeeded(fillPath);
            fillPath.push_back(s);
        }
        if (lineActive) {
            startIfNeeded(strokePath);
            strokePath.push_back(s);
        }
        // Set last, because startIfNeeded() reads the old position for both paths.
        penX = s.x, penY = s.y;
    }
    void move(double x, double y) {
        Seg s{SegKind::Move, 0, 0, 0, 0, x, y};
        if (fillActive) fillPath.push_back(s);
        if (lineActive) strokePath.push_back(s);
        penX = x, penY = y;
    }
    // Every op, finished or still open, in drawing order (open ones by reference, not copied).
    template <class F> void forEach(F&& f) const {
        for (auto& op : ops) f(OpView{op.isFill, &op.fill, &op.line, &op.path});
        // Yields the open parts in the order endFill() would store them: fill, its strokes, then
        // the stroke still growing. Closing a fill therefore does not alter the picture.
        if (fillActive && hasDrawing(fillPath)) f(OpView{true, &fill, &line, &fillPath});
        for (auto& op : fillStrokes) f(OpView{op.isFill, &op.fill, &op.line, &op.path});
        if (lineActive && hasDrawing(strokePath)) f(OpView{false, &fill, &line, &strokePath});
    }
};

Graphics::Graphics() : impl_(std::make_unique<Impl>()) {}
Graphics::~Graphics() { impl_->unwatchAll(); }

void Graphics::changed() {
    ++version_;
    // Reset before the callback, which may ask for bounds() straight away.
    impl_->boundsCache.reset();
    if (onChange_) onChange_();
}

void Graphics::clear() {
    // Asked before the reset, so clearing a drawing with nothing in it notifies nobody.
    bool hadSomething = !empty();
    impl_->unwatchAll();
    // The fresh Impl also resets the pen, the line style and the open fill. Listeners are removed
    // first because their tokens go with the old one.
    impl_ = std::make_unique<Impl>();
    if (hadSomething) changed();
}

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha, bool /*pixelHinting*/,
                         const std::string& scaleMode, const std::string& caps, const std::string& joints,
                         double miterLimit) {
    auto& I = *impl_;
    // Segments drawn so far keep the old style. They hold their place in the drawing order, so no
    // change is announced here.
    I.flushStroke();
    // A NaN thickness switches lines off; 0 does not, it gives a hairline.
    if (std::isnan(thickness)) {
        I.lineActive = false;
        return;
    }
    I.lineActive = true;
    LineStyle l;
    // 300 becomes 255 and -1 becomes 0, a hairline.
    l.thickness = std::clamp(thickness, 0.0, 255.0);
    l.color = color & 0xFFFFFF;
    l.alpha = clamp01(alpha);
    l.scaled = scaleMode != "none";
    // Unknown names for caps, and for joints below, fall back to round.
    l.cap = caps == "none" ? CAIRO_LINE_CAP_BUTT : caps == "square" ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_ROUND;
    l.join = joints == "bevel"   ? CAIRO_LINE_JOIN_BEVEL
             : joints == "miter" ? CAIRO_LINE_JOIN_MITER
                                 : CAIRO_LINE_JOIN_ROUND;
    l.miterLimit = std::isnan(miterLimit) ? 3 : miterLimit;
    I.line = l;
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
    // A fill still open is finished first, with its strokes, so the new one lies above both.
    impl_->endFill();
    FillStyle f;
    // Only the low 24 bits are colour; opacity comes from alpha alone.
    f.color = color & 0xFFFFFF;
    f.alpha = clamp01(alpha);
    impl_->fill = f;
    impl_->fillActive = true;
    changed();
}

void Graphics::beginGradientFill(const std::string& type, const std::vector<std::uint32_t>& colors,
                                 const std::vector<double>& alphas, const std::vector<double>& ratios,
                                 const std::optional<Matrix>& matrix, const std::string& spreadMethod,
                                 const std::string& interpolationMethod, double focalPointRatio) {
    impl_->endFill();
    FillStyle f;
    f.kind = type == "radial" ? FillStyle::Kind::Radial : FillStyle::Kind::Linear;
    f.matrix = matrix.value_or(Matrix{});
    f.extend = spreadMethod == "reflect"  ? CAIRO_EXTEND_REFLECT
               : spreadMethod == "repeat" ? CAIRO_EXTEND_REPEAT
                                          : CAIRO_EXTEND_PAD;
    f.focal = std::isnan(focalPointRatio) ? 0 : std::clamp(focalPointRatio, -1.0, 1.0);
    // The shortest list sets the number of stops and extra entries are ignored. With none, the
    // fill still opens but paints no colour.
    std::size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
    std::vector<Stop> base;
    double last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // A NaN ratio repeats the previous one. Ratios 200, 100 become 200, 200, a hard edge at
        // offset 0.784.
        double r = std::isnan(ratios[i]) ? last : std::clamp(ratios[i], 0.0, 255.0);
        r = std::max(r, last); // stops run forwards
        last = r;
        std::uint32_t c = colors[i];
        base.push_back(
            {r / 255.0, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, clamp01(alphas[i])});
    }
    if (interpolationMethod == "linearRGB" && base.size() > 1) {
        // Cairo blends in sRGB; intermediate stops computed in linear light follow the other curve.
        constexpr int kSteps = 16;
        // Each pair of stops gives 16 steps beginning with its first stop; the second comes as the
        // start of the next pair, and the very last is added after the loop. Three stops become
        // 33. Halfway from black to white a channel is about 0.735 instead of 0.5, while alpha is
        // blended plainly.
        for (std::size_t i = 0; i + 1 < base.size(); ++i) {
            const Stop &s0 = base[i], &s1 = base[i + 1];
            for (int k = 0; k < kSteps; ++k) {
                double t = double(k) / kSteps;
                auto mix = [&](double a, double b) {
                    return fromLinear(toLinear(a) + (toLinear(b) - toLinear(a)) * t);
                };
                f.stops.push_back({s0.offset + (s1.offset - s0.offset) * t, mix(s0.r, s1.r), mix(s0.g, s1.g),
                                   mix(s0.b, s1.b), s0.a + (s1.a - s0.a) * t});
            }
        }
        f.stops.push_back(base.back());
    } else {
        f.stops = std::move(base);
    }
    impl_->fill = std::move(f);
    impl_->fillActive = true;
    changed();
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const std::optional<Matrix>& matrix, bool repeat,
                               bool smooth) {
    impl_->endFill();
    FillStyle f;
    f.kind = FillStyle::Kind::Bitmap;
    // A null or disposed bitmap is not watched, yet the fill still opens and its shape counts for
    // bounds and hits.
    if (bitmap && !bitmap->disposed()) {
        bool known = false;
        // One listener per bitmap, however many fills use it; otherwise one pixel change would
        // notify several times.
        for (auto& w : impl_->watched) known = known || w.first.lock() == bitmap;
        // The listener goes before this Graphics does (destructor, clear), so `this` stays valid.
        if (!known) impl_->watched.push_back({bitmap, bitmap->addChangeListener([this] { changed(); })});
    }
    // Comes after the watching above, as the move leaves `bitmap` empty.
    f.bitmap = std::move(bitmap);
    f.matrix = matrix.value_or(Matrix{});
    f.extend = repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD;
    f.smooth = smooth;
    impl_->fill = std::move(f);
    impl_->fillActive = true;
    changed();
}

void Graphics::endFill() {
    if (!impl_->fillActive) return;
    impl_->endFill();
    changed();
}

// Draws nothing, so the cached bounds stay right and no change is announced.
void Graphics::moveTo(double x, double y) { impl_->move(x, y); }

void Graphics::lineTo(double x, double y) {
    impl_->add({SegKind::Line, 0, 0, 0, 0, x, y});
    changed();
}

void Graphics::curveTo(double cx, double cy, double ax, double ay) {
    // Read before add() moves the pen. The quadratic is raised to an equal cubic, each control
    // point two thirds of the way from an end to the given one: (0, 0), (3, 6), (6, 0) gives (2,
    // 4) and (4, 4).
    double x0 = impl_->penX, y0 = impl_->penY;
    impl_->add({SegKind::Cubic, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), ax + 2.0 / 3 * (cx - ax),
                ay + 2.0 / 3 * (cy - ay), ax, ay});
    changed();
}

void Graphics::cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double ax, double ay) {
    impl_->add({SegKind::Cubic, c1x, c1y, c2x, c2y, ax, ay});
    changed();
}

void Graphics::drawRect(double x, double y, double w, double h) {
    auto& I = *impl_;
    I.move(x, y);
    I.add({SegKind::Line, 0, 0, 0, 0, x + w, y});
    I.add({SegKind::Line, 0, 0, 0, 0, x + w, y + h});
    I.add({SegKind::Line, 0, 0, 0, 0, x, y + h});
    // Returns to the very numbers of the move, so emitPath() sees a loop and joins the last
    // corner.
    I.add({SegKind::Line, 0, 0, 0, 0, x, y});
    changed();
}

void Graphics::drawRoundRect(double x, double y, double w, double h, double ew, double eh) {
    if (std::isnan(eh)) eh = ew;
    // Radii stop at half a side: a width of 10 with a corner width of 30 gives 5.
    double rx = std::min(std::abs(ew) / 2, std::abs(w) / 2), ry = std::min(std::abs(eh) / 2, std::abs(h) / 2);
    // Written as a negation so that a NaN radius, like a zero one, gives a plain rectangle.
    if (!(rx > 0 && ry > 0)) return drawRect(x, y, w, h);
    constexpr double k = 0.5522847498307936; // cubic approximation of a quarter ellipse
    double kx = rx * k, ky = ry * k, r = x + w, b = y + h;
    auto& I = *impl_;
    // Starts at the lower end of the right side and ends on the same expressions, so the outline
    // closes exactly.
    I.move(r, b - ry);
    I.add({SegKind::Cubic, r, b - ry + ky, r - rx + kx, b, r - rx, b});
    I.add({SegKind::Line, 0, 0, 0, 0, x + rx, b});
    I.add({SegKind::Cubic, x + rx - kx, b, x, b - ry + ky, x, b - ry});
    I.add({SegKind::Line, 0, 0, 0, 0, x, y + ry});
    I.add({SegKind::Cubic, x, y + ry - ky, x + rx - kx, y, x + rx, y});
    I.add({SegKind::Line, 0, 0, 0, 0, r - rx, y});
    I.add({SegKind::Cubic, r - rx + kx, y, r, y + ry - ky, r, y + ry});
    I.add({SegKind::Line, 0, 0, 0, 0, r, b - ry});
    changed();
}

void Graphics::drawCircle(double x, double y, double radius) {
    drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius);
}

void Graphics::drawEllipse(double x, double y, double w, double h) {
    constexpr double k = 0.5522847498307936;
    double rx = w / 2, ry = h / 2, cx = x + rx, cy = y + ry, kx = rx * k, ky = ry * k;
    auto& I = *impl_;
    // Four quarter arcs from the rightmost point, back to it. For a radius of 10 the control
    // points lie about 5.52 from each arc's ends.
    I.move(cx + rx, cy);
    I.add({SegKind::Cubic, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry});
    I.add({SegKind::Cubic, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy});
    I.add({SegKind::Cubic, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry});
    I.add({SegKind::Cubic, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy});
    changed();
}

void Graphics::drawPath(const std::vector<int>& commands, const std::vector<double>& data, const std::string& winding) {
    // The rule belongs to the whole open fill, including what was drawn before this call, and
    // lasts until another fill begins.
    if (winding == "nonZero" && impl_->fillActive) impl_->fill.nonZero = true;
    std::size_t i = 0;
    auto has = [&](std::size_t n) { return i + n <= data.size(); };
    // i runs through data as commands use it up. With too few numbers the rest is dropped and what
    // was drawn stays: commands 1, 2 with data 0, 0, 10 only move.
    for (int c : commands) {
        switch (c) {
        case 1:
            if (!has(2)) return changed();
            moveTo(data[i], data[i + 1]);
            i += 2;
            break;
        case 2:
            if (!has(2)) return changed();
            lineTo(data[i], data[i + 1]);
            i += 2;
            break;
        case 3:
            if (!has(4)) return changed();
            curveTo(data[i], data[i + 1], data[i + 2], data[i + 3]);
            i += 4;
            break;
        // Commands 4 and 5 take four numbers but use only the last two.
        case 4:
            if (!has(4)) return changed();
            moveTo(data[i + 2], data[i + 3]);
            i += 4;
            break;
        case 5:
            if (!has(4)) return changed();
            lineTo(data[i + 2], data[i + 3]);
            i += 4;
            break;
        case 6:
            if (!has(6)) return changed();
            cubicCurveTo(data[i], data[i + 1], data[i + 2], data[i + 3], data[i + 4], data[i + 5]);
            i += 6;
            break;
        // Unknown commands are passed over and use up no data.
        default: break;
        }
    }
    changed();
}

std::optional<RenderState> nineSliceOf(const DisplayObject& owner, const Graphics& graphics, const RenderState& rs) {
    const auto grid = owner.scale9Grid();
    if (!grid) return std::nullopt;
    const double sx = owner.scaleX(), sy = owner.scaleY();
    // Mirroring alone stretches nothing, so -1 counts as unscaled.
    if (std::abs(sx) == 1 && std::abs(sy) == 1) return std::nullopt;
    const Rectangle bounds = graphics.bounds();
    const Rectangle inner = grid->intersection(bounds);
    // The grid must overlap the drawing with a real area; the negated tests turn down NaN as well.
    if (!(inner.width > 0) || !(inner.height > 0)) return std::nullopt;
    // Works on a copy, so the caller's state keeps its own slicing.
    RenderState sliced = rs;
    sliced.nineSlice = RenderState::NineSlice{bounds, inner, sx, sy};
    return sliced;
}

void Graphics::draw(cairo_t* cr) const { draw(cr, nullptr); }

void Graphics::draw(cairo_t* cr, const RenderState* rs) const {
    // Without a state the drawing is unmasked, unsliced and may be smoothed.
    bool shapeOnly = rs && rs->maskShape;
    bool allowSmooth = !rs || rs->smoothing;
    const RenderState::NineSlice* slice = rs && rs->nineSlice ? &*rs->nineSlice : nullptr;
    impl_->forEach([&](const OpView& op) {
        if (op.isFill) {
            // Loops need no closing here, as cairo_fill closes open subpaths itself.
            emitPath(cr, *op.path, false, slice);
            cairo_set_fill_rule(cr, op.fill->nonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            const FillStyle& f = *op.fill;
            // A mask needs only coverage, so colour, alpha and even a fill without stops or bitmap
            // are replaced by opaque black. The return leaves this operation only, not the walk.
            if (shapeOnly) {
                cairo_set_source_rgba(cr, 0, 0, 0, 1);
                cairo_fill(cr);
                return;
            }
            switch (f.kind) {
            case FillStyle::Kind::Solid:
                setSourceRgb(cr, f.color, f.alpha);
                cairo_fill(cr);
                break;
            case FillStyle::Kind::Linear:
            case FillStyle::Kind::Radial: {
                if (f.stops.empty()) break;
                cairo_pattern_t* p = makeGradient(f);
                cairo_set_source(cr, p);
                cairo_fill(cr);
                // The context holds its own reference, so this gives up just ours.
                cairo_pattern_destroy(p);
                break;
            }
            case FillStyle::Kind::Bitmap: {
                // Tested at draw time because the bitmap may have been disposed since the fill
                // began.
                if (!f.bitmap || f.bitmap->disposed()) break;
                cairo_pattern_t* p = cairo_pattern_create_for_surface(f.bitmap->surface());
                cairo_pattern_set_extend(p, f.extend);
                cairo_pattern_set_filter(p, f.smooth && allowSmooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
                cairo_matrix_t m = toCairo(f.matrix.inverted());
                cairo_pattern_set_matrix(p, &m);
                cairo_set_source(cr, p);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
                break;
            }
            }
            // Clears the path left by the branches that break out without filling.
            cairo_new_path(cr);
        } else {
            const LineStyle& l = *op.line;
            emitPath(cr, *op.path, true, slice);
            setLineParams(cr, l);
            if (shapeOnly) cairo_set_source_rgba(cr, 0, 0, 0, 1);
            else setSourceRgb(cr, l.color, l.alpha);
            if (!l.scaled || l.thickness == 0) {
                // Hairlines and unscaled lines keep their width on the target.
                cairo_save(cr);
                // Cairo has already transformed the path, so only the pen width is affected. At
                // scale 3 a line of 2 would cover 6 units of the target; here it covers 2, and a
                // hairline 1.
                cairo_identity_matrix(cr);
                cairo_set_line_width(cr, std::max(1.0, l.thickness));
                cairo_stroke(cr);
                cairo_restore(cr);
            } else {
                cairo_set_line_width(cr, l.thickness);
                cairo_stroke(cr);
            }
        }
    });
}

Rectangle Graphics::bounds() const {
    if (impl_->boundsCache) return *impl_->boundsCache;
    bool any = false;
    double L = 0, T = 0, R = 0, B = 0;
    impl_->forEach([&](const OpView& op) {
        double l, t, r, b;
        if (!pathBounds(*op.path, l, t, r, b)) return;
        if (!op.isFill) {
            // A stroke reaches half its thickness beyond the path: a line from (0, 0) to (10, 0)
            // of thickness 4 gives x -2, y -2, width 14, height 4.
            double h = op.line->thickness / 2;
            l -= h, t -= h, r += h, b += h;
        }
        if (!any) {
            L = l, T = t, R = r, B = b, any = true;
        } else {
            L = std::min(L, l), T = std::min(T, t), R = std::max(R, r), B = std::max(B, b);
        }
    });
    // With nothing drawn the result is a default rectangle, which is cached too.
    Rectangle res = any ? Rectangle{L, T, R - L, B - T} : Rectangle{};
    impl_->boundsCache = res;
    return res;
}

bool Graphics::hitTest(double x, double y) const {
    Rectangle b = bounds();
    // The cached box turns most misses away before any path is built; points on its edge go on to
    // the exact test.
    if (x < b.x || y < b.y || x > b.right() || y > b.bottom()) return false;
    cairo_t* cr = scratchContext();
    bool hit = false;
    impl_->forEach([&](const OpView& op) {
        // The walk cannot be stopped, so later operations are skipped once one is hit.
        if (hit) return;
        if (op.isFill) {
            emitPath(cr, *op.path, false);
            cairo_set_fill_rule(cr, op.fill->nonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            // Only the shape counts: a fill with alpha 0 is hit as well.
            hit = cairo_in_fill(cr, x, y);
        } else {
            emitPath(cr, *op.path, true);
            setLineParams(cr, *op.line);
            // At least one unit wide, so that a hairline can be hit.
            cairo_set_line_width(cr, std::max(1.0, op.line->thickness));
            hit = cairo_in_stroke(cr, x, y);
        }
    });
    cairo_new_path(cr);
    return hit;
}

bool Graphics::empty() const {
    bool any = false;
    // Stored operations contain drawing and open ones are checked by the walk, so a single visit
    // is proof enough.
    impl_->forEach([&](const OpView&) { any = true; });
    return !any;
}

} // namespace ambrel
