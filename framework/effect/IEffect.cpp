#include "framework/effect/IEffect.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Record.h"

namespace com::quillsen::effect {

ambrel::ClassRef IEffect::declareClass(ambrel::ApplicationDomain& domain) {
    // An interface is the list of members an object must declare; calling
    // one through the interface reaches the object's member of that name.
    ambrel::ClassBuilder<ambrel::Object> b(kClassName);
    b.base(ui::core::Disposeable::kClassName);
    for (auto& m : members()) {
        b.methodRaw(m, [m](ambrel::Object& o, const ambrel::Args& args) {
            auto self = o.shared_from_this();
            return args.empty() ? ambrel::getMember(self, m) : ambrel::callMember(self, m, args);
        });
    }
    return b.registerIn(domain);
}

} // namespace com::quillsen::effect
