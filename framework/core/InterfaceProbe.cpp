/*
 * Answers from an object's registered class which members it declares.
 */
#include "framework/core/InterfaceProbe.h"

namespace com::quillsen::utils {

ambrel::ClassRef registeredClassOf(const ambrel::ObjectRef& obj) {
    if (!obj) return nullptr;
    const ambrel::Object& target = *obj; // named, so typeid evaluates no call
    return ambrel::ClassDef::forType(typeid(target));
}

bool declaresMembers(const ambrel::ObjectRef& obj, const std::vector<std::string>& members) {
    auto def = registeredClassOf(obj);
    // An empty list is refused, as it would otherwise match any registered object; null or
    // unregistered objects fail too.
    if (!def || members.empty()) return false;
    for (auto& m : members)
        if (!def->hasMember(m)) return false;
    return true;
}

} // namespace com::quillsen::utils
