/*
 * Turns a property name into a getter and setter pair, taking the first of three sources that
 * knows the name. The closures hold the target weakly and lock it on each call, so an accessor
 * never keeps its target alive. Declarations share one process-wide list and must be made before
 * the lookups that rely on them.
 */
#include "platform/util/TweenProperty.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

#include <cmath>
#include <limits>
#include <vector>

namespace ambrel::util {

namespace {

// get and set are only paired with an object that matches has accepted, so they may cast it
// without checking.
struct Declared {
    std::string name;
    std::function<bool(Object&)> matches;
    std::function<double(Object&)> get;
    std::function<void(Object&, double)> set;
};

std::vector<Declared>& declared() {
    static std::vector<Declared> list;
    return list;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

void declareTweenProperty(std::string name, std::function<bool(Object&)> matches, std::function<double(Object&)> get,
                          std::function<void(Object&, double)> set) {
    declared().push_back({std::move(name), std::move(matches), std::move(get), std::move(set)});
}

std::optional<TweenAccessor> resolveTweenProperty(const ObjectRef& target, const std::string& name) {
    if (!target) return std::nullopt;
    WeakObjectRef weak = target;

    // A record is settled here for every name; the class and the declared list are not consulted.
    if (std::dynamic_pointer_cast<Record>(target)) {
        // An open record takes any key; one it does not have yet starts at 0.
        return TweenAccessor{[weak, name] {
            auto o = weak.lock();
            if (!o) return kNaN;
            auto v = getMember(o, name);
            return v.isUndefined() ? 0.0 : v.toNumber();
                             },
                             [weak, name](double v) {
            if (auto o = weak.lock()) setMember(o, name, Value(v));
        }};
    }

    Object& obj = *target;
    if (auto def = ClassDef::forType(typeid(obj))) {
        // A read-only property does not end the search: a declared pair of the same name can still
        // serve it.
        if (auto* p = def->findProperty(name); p && p->writable) {
            return TweenAccessor{[weak, name] {
                auto o = weak.lock();
                return o ? getMember(o, name).toNumber() : kNaN;
                                 },
                                 [weak, name](double v) {
                if (auto o = weak.lock()) setMember(o, name, Value(v));
            }};
        }
    }

    auto& list = declared();
    // With x declared for a base and later for a subclass, subclass objects get the later pair and
    // other objects fall through to the base's.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        if (it->name != name || !it->matches(obj)) continue;
        // Copied because a later declaration may reallocate the list while the accessor is still
        // in use.
        auto get = it->get;
        auto set = it->set;
        return TweenAccessor{[weak, get] {
            auto o = weak.lock();
            return o ? get(*o) : kNaN;
                             },
                             [weak, set](double v) {
            if (auto o = weak.lock()) set(*o, v);
        }};
    }
    return std::nullopt;
}

} // namespace ambrel::util
