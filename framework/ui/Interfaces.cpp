// The interfaces' declarations. An interface here is the list of members an
// object must declare; calling one through the interface's own definition
// reaches the object's member of that name.
#include "framework/ui/Disposeable.h"
#include "framework/ui/IDisplayObject.h"
#include "framework/ui/IManualSize.h"
#include "framework/ui/ITipedDisplay.h"
#include "platform/core/Record.h"

namespace {

ambrel::ClassRef declareInterface(ambrel::ApplicationDomain& domain, const char* name, const char* base,
                                  const std::vector<std::string>& members) {
    ambrel::ClassBuilder<ambrel::Object> b(name);
    if (base) b.base(base);
    for (auto& m : members) {
        b.methodRaw(m, [m](ambrel::Object& o, const ambrel::Args& args) {
            auto self = o.shared_from_this();
            return args.empty() ? ambrel::getMember(self, m) : ambrel::callMember(self, m, args);
        });
    }
    return b.registerIn(domain);
}

} // namespace

namespace com::quillsen::ui::core {

ambrel::ClassRef Disposeable::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, nullptr, members());
}

ambrel::ClassRef IDisplayObject::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, "flash.events.IEventDispatcher", members());
}

ambrel::ClassRef ITipedDisplay::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, IDisplayObject::kClassName, members());
}

} // namespace com::quillsen::ui::core

namespace com::quillsen::instance {

ambrel::ClassRef IManualSize::declareClass(ambrel::ApplicationDomain& domain) {
    return declareInterface(domain, kClassName, nullptr, members());
}

} // namespace com::quillsen::instance
