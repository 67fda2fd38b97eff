/*
 * Registers the tip members with IDisplayObject as base, so members() lists only what a tip adds.
 */
#include "framework/core/ITipedDisplay.h"

#include "framework/core/InterfaceDeclaration.h"

namespace com::quillsen::ui::core {

ambrel::ClassRef ITipedDisplay::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, IDisplayObject::kClassName, members(),
                                ui::InterfaceArguments::Call);
}

} // namespace com::quillsen::ui::core
