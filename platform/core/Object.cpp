/*
 * Gives objects process-unique ids and class names, and converts names between the dotted and "::"
 * forms.
 */
#include "platform/core/Object.h"

#include "platform/core/ClassDef.h"

#include <atomic>

namespace ambrel {

namespace {
// Starts at 1 because Function uses 0 for "no object".
std::atomic<std::uint64_t> nextId{1};
}

Object::Object() : id_(nextId.fetch_add(1, std::memory_order_relaxed)) {}
Object::~Object() = default;

std::string Object::qualifiedClassName() const {
    if (auto name = ClassDef::reportedNameOf(typeid(*this)); !name.empty()) return name;
    return nativeClassName();
}

std::string toReportedName(const std::string& q) {
    if (q.find("::") != std::string::npos) return q;
    auto dot = q.rfind('.');
    if (dot == std::string::npos) return q;
    // The last dot ends the package: "flash.events.Event" becomes "flash.events::Event".
    return q.substr(0, dot) + "::" + q.substr(dot + 1);
}

std::string toLookupName(const std::string& name) {
    auto sep = name.find("::");
    if (sep == std::string::npos) return name;
    return name.substr(0, sep) + "." + name.substr(sep + 2);
}

} // namespace ambrel
