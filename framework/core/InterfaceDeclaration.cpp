/*
 * Builds a class whose methods look up the same-named member on the receiving object at call time.
 */
#include "framework/core/InterfaceDeclaration.h"

#include "platform/core/Record.h"

namespace com::quillsen::ui {

ambrel::ClassRef declareInterface(ambrel::ApplicationDomain& domain, const char* name, const char* base,
                                  const std::vector<std::string>& members, InterfaceArguments withArguments) {
    ambrel::ClassBuilder<ambrel::Object> b(name);
    if (base) b.base(base);
    for (auto& m : members) {
        // The name and mode are captured by value because the method outlives this loop. In Set
        // mode only the first argument is used.
        b.methodRaw(m, [m, withArguments](ambrel::Object& o, const ambrel::Args& args) {
            auto self = o.shared_from_this();
            if (args.empty()) return ambrel::getMember(self, m);
            if (withArguments == InterfaceArguments::Call) return ambrel::callMember(self, m, args);
            ambrel::setMember(self, m, args[0]);
            return ambrel::Value();
        });
    }
    return b.registerIn(domain);
}

} // namespace com::quillsen::ui
