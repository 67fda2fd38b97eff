/*
 * Keeps the UI's code domain and calls a method on another class's singleton through it, looking
 * the class up by name on each call.
 */
#include "framework/ui/core/FrameworkPeers.h"

#include "framework/core/FrameworkDomain.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Function.h"
#include "platform/core/Record.h"

namespace com::quillsen::ui {

void setUiDomain(const ambrel::DomainRef& domain) {
    if (domain) utils::setFrameworkDomain(*domain);
}

ambrel::DomainRef uiDomain() { return utils::frameworkDomain(); }

ambrel::Value callPeer(const std::string& className, const std::string& method,
                       const std::vector<ambrel::Value>& args) {
    auto def = uiDomain()->findDefinition(className);
    if (!def || !def->hasStatic("Instance")) return ambrel::Value();
    ambrel::Value held = def->getStatic("Instance");
    // A getter declared as a static method answers a function.
    if (auto getter = held.toFunction()) held = getter->call({});
    auto instance = held.toObject();
    // Each missing step ends in undefined instead of an error: no class, no static Instance, a
    // held value that is no object, or an object without the method.
    if (!instance || !ambrel::hasMember(instance, method)) return ambrel::Value();
    return ambrel::callMember(instance, method, args);
}

} // namespace com::quillsen::ui
