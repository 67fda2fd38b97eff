#pragma once
// 2D geometry shared by the display tree, the renderer and hit testing.
#include "platform/core/Object.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace ambrel {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
    double length() const { return std::hypot(x, y); }
};

struct Rectangle {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rectangle&) const = default;
    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    // Written as a negation so that a NaN size counts as empty as well.
    bool isEmpty() const { return !(width > 0 && height > 0); }
    // The right and bottom edges are outside: with x 0 and width 10, 0 is inside and 10 is not.
    // Rectangles that share an edge therefore do not both claim a point on it.
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
    Rectangle unite(const Rectangle& o) const {
        // An empty rectangle adds nothing, not even its position, so a union can be built up from
        // a default one.
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    Rectangle intersection(const Rectangle& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Rectangles that only touch share no area and give the all-zero rectangle, so intersects
        // is false for them.
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    bool intersects(const Rectangle& o) const { return !intersection(o).isEmpty(); }
    // Negative amounts shrink the rectangle; the size may drop below zero, which isEmpty reports
    // as empty.
    Rectangle inflated(double dx, double dy) const { return {x - dx, y - dy, width + 2 * dx, height + 2 * dy}; }
};

// Affine matrix [a c tx; b d ty; 0 0 1], as the runtime's Matrix.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Matrix&) const = default;

    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Matrix rotation(double radians) {
        double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }
    // this, then m (the runtime's concat: result maps p to m(this(p))).
    Matrix concat(const Matrix& m) const {
        return {a * m.a + b * m.c, a * m.b + b * m.d,          c * m.a + d * m.c,
                c * m.b + d * m.d, tx * m.a + ty * m.c + m.tx, tx * m.b + ty * m.d + m.ty};
    }
    Matrix inverted() const {
        double det = a * d - b * c;
        if (det == 0 || !std::isfinite(det)) return {0, 0, 0, 0, -tx, -ty};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point applyDelta(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // Axis-aligned bounds of a transformed rectangle.
    Rectangle apply(const Rectangle& r) const {
        if (r.width <= 0 && r.height <= 0 && r.x == 0 && r.y == 0) return {};
        Point p[4] = {apply(Point{r.x, r.y}), apply(Point{r.right(), r.y}), apply(Point{r.x, r.bottom()}),
                      apply(Point{r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
    // The gradient box of the runtime's createGradientBox: the gradient's
    // square turned by `rotation`, then scaled to width x height about the
    // box's centre. The gradient stays inside the box: a quarter turn runs
    // it from the box's top to its bottom.
    static Matrix gradientBox(double width, double height, double rotation = 0, double x = 0, double y = 0) {
        Matrix m;
        double cs = std::cos(rotation), sn = std::sin(rotation);
        m.a = cs * width / 1638.4;
        m.b = sn * height / 1638.4;
        m.c = -sn * width / 1638.4;
        m.d = cs * height / 1638.4;
        m.tx = x + width / 2;
        m.ty = y + height / 2;
        return m;
    }
};

// Colour transform: channel' = channel * multiplier + offset (offsets -255..255).
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;
    bool operator==(const ColorTransform&) const = default;
    // An exact comparison: a multiplier of 0.9999 is no longer the identity.
    bool isIdentity() const { return *this == ColorTransform{}; }
    // this applied after `inner` (the parent's transform is `this`).
    ColorTransform concat(const ColorTransform& inner) const {
        ColorTransform r;
        r.redMultiplier = redMultiplier * inner.redMultiplier;
        r.greenMultiplier = greenMultiplier * inner.greenMultiplier;
        r.blueMultiplier = blueMultiplier * inner.blueMultiplier;
        r.alphaMultiplier = alphaMultiplier * inner.alphaMultiplier;
        // The inner offset is scaled by the outer multiplier: with outer multiplier 0.5, outer
        // offset 10 and inner offset 40 the result is 30. Nothing is clamped here.
        r.redOffset = redOffset + redMultiplier * inner.redOffset;
        r.greenOffset = greenOffset + greenMultiplier * inner.greenOffset;
        r.blueOffset = blueOffset + blueMultiplier * inner.blueOffset;
        r.alphaOffset = alphaOffset + alphaMultiplier * inner.alphaOffset;
        return r;
    }
    // Setting `color` makes every pixel that colour (multipliers 0).
    void setColor(std::uint32_t rgb) {
        // Alpha keeps its multiplier and offset, and bits above the low 24 are ignored: 0xFF8000
        // gives offsets 255, 128 and 0.
        redMultiplier = greenMultiplier = blueMultiplier = 0;
        redOffset = (rgb >> 16) & 0xFF;
        greenOffset = (rgb >> 8) & 0xFF;
        blueOffset = rgb & 0xFF;
    }
};

// Blend modes of display objects and BitmapData.draw.
enum class BlendMode {
    Normal,
    Layer,
    Multiply,
    Screen,
    Lighten,
    Darken,
    Difference,
    Add,
    Subtract,
    Invert,
    Alpha,
    Erase,
    Overlay,
    Hardlight,
    Shader
};
BlendMode blendModeFromName(const std::string& name); // unknown names: Normal
std::string blendModeName(BlendMode m);

} // namespace ambrel
