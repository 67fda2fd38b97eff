/*
 * Makes the display helpers callable with loosely typed arguments by registering classes in an
 * application domain. Each registered static method converts its argument list to C++ types, calls
 * the C++ function of the same name and wraps the result as a Value. The domain is handed to the
 * framework first, then the classes are declared in it one after another.
 */
#include "framework/utils/UtilsClasses.h"

#include "framework/utils/DisplayUtils.h"
#include "framework/core/FrameworkDomain.h"
#include "framework/utils/ObjectUtils.h"
#include "framework/utils/PNGHitAreaFactory.h"
#include "platform/core/Record.h"

namespace com::quillsen::utils {

using ambrel::argAt;
using ambrel::Args;
using ambrel::Value;

namespace {
// Reads x and y by member name, so any object that has them will do; a value that is not an object
// gives a default point.
ambrel::Point pointOf(const Value& v) {
    auto o = v.toObject();
    if (!o) return {};
    return {ambrel::getMember(o, "x").toNumber(), ambrel::getMember(o, "y").toNumber()};
}
ambrel::RecordRef rectRecord(const ambrel::Rectangle& r) {
    return ambrel::makeRecord({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
}
} // namespace

ambrel::ClassRef DisplayUtils::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<DisplayUtils>(kClassName)
        .staticMethodRaw(
            "isInTheStage",
            [](const Args& a) {
        // The display object may be null here and is passed on as it is, unlike in the methods
        // below that dereference theirs.
        return Value(isInTheStage(pointOf(argAt(a, 0)), argAt(a, 1).as<ambrel::DisplayObject>()));
            })
        .staticMethodRaw(
            "getVisibleSize",
            [](const Args& a) {
        // An argument of another type converts to null, so the script gets null back instead of a
        // null dereference.
        auto o = argAt(a, 0).as<ambrel::DisplayObject>();
        return o ? Value(rectRecord(getVisibleSize(*o))) : Value::null();
            })
        .staticMethodRaw(
            "setFrame",
            [](const Args& a) {
        setFrame(argAt(a, 0).toObject(), argAt(a, 1).toInt32());
        return Value();
            })
        .staticMethodRaw(
            "isTargetOrContain",
            [](const Args& a) {
        return Value(
            isTargetOrContain(argAt(a, 0).as<ambrel::DisplayObject>(), argAt(a, 1).as<ambrel::DisplayObject>()));
            })
        .staticMethodRaw(
            "getHitArea",
            [](const Args& a) {
        auto p = argAt(a, 0).as<ambrel::BitmapData>();
        // The argument count is tested, not the value, so an explicit 0 is passed through; only a
        // call with one argument gets 2.
        return p ? Value(getHitArea(*p, a.size() > 1 ? argAt(a, 1).toInt32() : 2)) : Value::null();
            })
        .registerIn(domain);
}

ambrel::ClassRef PNGHitAreaFactory::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<PNGHitAreaFactory>(kClassName)
        .staticMethodRaw(
            "drawHitArea",
            [](const Args& a) {
        auto b = argAt(a, 0).as<ambrel::Bitmap>();
        return b ? Value(drawHitArea(*b)) : Value::null();
            })
        .registerIn(domain);
}

void registerUtilsClasses(ambrel::ApplicationDomain& domain) {
    setFrameworkDomain(domain);
    ObjectUtils::declareClass(domain);
    DisplayUtils::declareClass(domain);
    PNGHitAreaFactory::declareClass(domain);
}

} // namespace com::quillsen::utils
