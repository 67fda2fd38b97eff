/*
 * Registers the interface without a base; its single member, `dispose`, is forwarded to the
 * object's own.
 */
#include "framework/core/Disposeable.h"

#include "framework/core/InterfaceDeclaration.h"

namespace com::quillsen::ui::core {

ambrel::ClassRef Disposeable::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, nullptr, members(), ui::InterfaceArguments::Call);
}

} // namespace com::quillsen::ui::core
