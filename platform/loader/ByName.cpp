#include "platform/loader/ByName.h"

#include "platform/core/Record.h"
#include "platform/util/Trace.h"

#include <exception>

namespace ambrel::byname {

namespace {

// The one place where a by-name call's failure becomes the caller's
// fallback. `what` names the call, only when there is something to trace.
template <class F, class W> Value guarded(F&& call, W&& what, Value fallback) {
    try {
        return call();
    } catch (const std::exception& e) {
        util::trace(what() + ": " + e.what());
    } catch (...) {
        util::trace(what() + ": failed");
    }
    return fallback;
}

} // namespace

ClassRef find(const DomainRef& domain, const std::string& className) {
    return domain ? domain->findDefinition(className) : nullptr;
}

Value callStatic(const ClassRef& cls, const std::string& member, const Args& args, Value fallback) {
    if (!cls) return fallback;
    return guarded([&] { return cls->callStatic(member, args); }, [&] { return cls->qualifiedName() + "." + member; },
                   std::move(fallback));
}

Value getStatic(const ClassRef& cls, const std::string& member, Value fallback) {
    if (!cls) return fallback;
    return guarded([&] { return cls->getStatic(member); }, [&] { return cls->qualifiedName() + "." + member; },
                   std::move(fallback));
}

Value callMember(const ObjectRef& object, const std::string& member, const Args& args, Value fallback) {
    if (!object) return fallback;
    auto what = [&] {
        auto cls = ClassDef::forType(typeid(*object));
        return (cls ? cls->qualifiedName() : object->qualifiedClassName()) + "." + member;
    };
    return guarded([&] { return ambrel::callMember(object, member, args); }, what, std::move(fallback));
}

bool attempt(std::string_view what, const std::function<void()>& step) {
    auto ran = [&] {
        step();
        return Value(true);
    };
    auto named = [what] { return std::string(what); };
    return guarded(ran, named, Value(false)).toBoolean();
}

} // namespace ambrel::byname
