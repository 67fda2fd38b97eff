/*
 * Registers the display surface on top of flash.events.IEventDispatcher, which is why members()
 * lists no event methods of its own.
 */
#include "framework/core/IDisplayObject.h"

#include "framework/core/InterfaceDeclaration.h"

namespace com::quillsen::ui::core {

ambrel::ClassRef IDisplayObject::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, "flash.events.IEventDispatcher", members(),
                                ui::InterfaceArguments::Call);
}

} // namespace com::quillsen::ui::core
