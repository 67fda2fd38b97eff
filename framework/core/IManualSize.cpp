/*
 * Registers the interface without a base, so `viewRectangle` is the only member it declares.
 */
#include "framework/core/IManualSize.h"

#include "framework/core/InterfaceDeclaration.h"

namespace com::quillsen::instance {

ambrel::ClassRef IManualSize::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, nullptr, members(), ui::InterfaceArguments::Call);
}

} // namespace com::quillsen::instance
