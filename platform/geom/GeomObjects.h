#pragma once
// Points and rectangles as objects of the object model ("flash.geom.Point",
// "flash.geom.Rectangle"): what style sheets build by name and what methods
// reached by name take and give. C++ code keeps using the plain Point and
// Rectangle values; the Coerce specialisations below convert at the edge.
#include "platform/core/Convert.h"
#include "platform/core/Object.h"
#include "platform/geom/Geom.h"

namespace ambrel {

class PointObject : public Object {
public:
    static constexpr const char* kClassName = "flash.geom.Point";
    static ClassRef declareClass(ApplicationDomain& domain);

    PointObject() = default;
    PointObject(double x, double y) : x(x), y(y) {}
    explicit PointObject(const Point& p) : x(p.x), y(p.y) {}

    double x = 0, y = 0;
    Point point() const { return {x, y}; }
    double length() const { return point().length(); }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

class RectangleObject : public Object {
public:
    static constexpr const char* kClassName = "flash.geom.Rectangle";
    static ClassRef declareClass(ApplicationDomain& domain);

    RectangleObject() = default;
    RectangleObject(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}
    explicit RectangleObject(const Rectangle& r) : x(r.x), y(r.y), width(r.width), height(r.height) {}

    double x = 0, y = 0, width = 0, height = 0;
    Rectangle rectangle() const { return {x, y, width, height}; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }
};

// Another module's point or rectangle is read by its member names; null and
// undefined give the empty value.
Point pointFromValue(const Value& v);
Rectangle rectangleFromValue(const Value& v);

template <> struct Coerce<Point> {
    static Point from(const Value& v) { return pointFromValue(v); }
    static Value to(const Point& p) { return Value(std::make_shared<PointObject>(p)); }
    static const char* typeName() { return PointObject::kClassName; }
};

template <> struct Coerce<Rectangle> {
    static Rectangle from(const Value& v) { return rectangleFromValue(v); }
    static Value to(const Rectangle& r) { return Value(std::make_shared<RectangleObject>(r)); }
    static const char* typeName() { return RectangleObject::kClassName; }
};

} // namespace ambrel
