#pragma once
// How a tween reads and writes one numeric property of its target. Names are
// resolved in this order: a record's key; a property of the object's
// registered class (getMember / setMember, so a class's own setter runs);
// a numeric accessor pair declared for the object's C++ type, for platform
// objects that code reaches without reflection (the display tree declares
// x, y, alpha, scaleX, scaleY, rotation, width and height of every display
// object).
#include "platform/core/Object.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ambrel::util {

// A getter / setter pair bound to one property of one object.
struct TweenAccessor {
    std::function<double()> get{};
    std::function<void(double)> set{};
};

// The accessor for `name` on `target`, or nothing when the target has no
// such property. The pair holds the target weakly: it reads NaN and writes
// nothing once the target is gone.
std::optional<TweenAccessor> resolveTweenProperty(const ObjectRef& target, const std::string& name);

// Declares a numeric property of the C++ objects that `matches` accepts.
// Later declarations are tried first, so a subclass can refine a property
// of its base.
void declareTweenProperty(std::string name, std::function<bool(Object&)> matches, std::function<double(Object&)> get,
                          std::function<void(Object&, double)> set);

template <class T> void declareTweenProperty(std::string name, double (T::*getter)() const, void (T::*setter)(double)) {
    declareTweenProperty(
        std::move(name), [](Object& o) { return dynamic_cast<T*>(&o) != nullptr; },
        [getter](Object& o) { return (dynamic_cast<T&>(o).*getter)(); },
        [setter](Object& o, double v) { (dynamic_cast<T&>(o).*setter)(v); });
}

} // namespace ambrel::util
