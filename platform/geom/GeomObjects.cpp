/*
 * Makes points and rectangles available to the runtime's class system and converts its dynamic
 * values back to the plain geometry structs. Each declareClass builds a description with a
 * factory, fields and computed members, then registers it in the given domain. The geometry itself
 * is left to the structs, so both sides follow the same rules.
 */
#include "platform/geom/GeomObjects.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

namespace ambrel {

namespace {
// A missing or empty constructor argument keeps the field's default, as the
// items of a style sheet's argument list leave out what they do not give.
double numberOr(const Args& a, std::size_t i, double fallback) {
    const Value& v = argAt(a, i);
    // Only an empty string counts as not given; other strings go through toNumber.
    if (v.isNullish() || (v.isString() && v.stringRef().empty())) return fallback;
    return v.toNumber();
}
} // namespace

Point pointFromValue(const Value& v) {
    // The native class is read directly. Another object is read member by member, so a plain
    // record with x and y works too, and a value that holds no object gives (0, 0).
    if (auto p = v.as<PointObject>()) return p->point();
    auto o = v.toObject();
    if (!o) return {};
    return {getMember(o, "x").toNumber(), getMember(o, "y").toNumber()};
}

Rectangle rectangleFromValue(const Value& v) {
    if (auto r = v.as<RectangleObject>()) return r->rectangle();
    auto o = v.toObject();
    if (!o) return {};
    return {getMember(o, "x").toNumber(), getMember(o, "y").toNumber(), getMember(o, "width").toNumber(),
            getMember(o, "height").toNumber()};
}

ClassRef PointObject::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<PointObject>(kClassName)
        .factory([](const Args& a) { return std::make_shared<PointObject>(numberOr(a, 0, 0), numberOr(a, 1, 0)); }, 2)
        .variable("x", &PointObject::x)
        .variable("y", &PointObject::y)
        .property("length", &PointObject::length)
        .registerIn(domain);
}

ClassRef RectangleObject::declareClass(ApplicationDomain& domain) {
    using R = RectangleObject;
    return ClassBuilder<R>(kClassName)
        .factory(
            [](const Args& a) {
        return std::make_shared<R>(numberOr(a, 0, 0), numberOr(a, 1, 0), numberOr(a, 2, 0), numberOr(a, 3, 0));
            },
            4)
        .variable("x", &R::x)
        .variable("y", &R::y)
        .variable("width", &R::width)
        .variable("height", &R::height)
        .property("right", &R::right)
        .property("bottom", &R::bottom)
        .methodRaw("isEmpty", [](R& r, const Args&) { return Value(r.rectangle().isEmpty()); })
        .methodRaw(
            "contains",
            [](R& r, const Args& a) {
        // These arguments skip numberOr, so a missing one is not replaced by 0. The edge rule is
        // that of Rectangle::contains.
        return Value(r.rectangle().contains(argAt(a, 0).toNumber(), argAt(a, 1).toNumber()));
            })
        .registerIn(domain);
}

} // namespace ambrel
