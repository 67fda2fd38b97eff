// The declarations of the component base's interfaces.
#include "framework/ui/Disposeable.h"
#include "framework/ui/IDisplayObject.h"
#include "framework/ui/IManualSize.h"
#include "framework/ui/ITipedDisplay.h"
#include "framework/ui/InterfaceDeclaration.h"
#include "platform/core/Record.h"

namespace com::quillsen::ui::core {

// Has no base interface; calling a member with arguments passes them on to the object's own
// method.
ambrel::ClassRef Disposeable::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, nullptr, members(), ui::InterfaceArguments::Call);
}

// Names the event dispatcher as its base, so the list holds no event members of its own.
ambrel::ClassRef IDisplayObject::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, "flash.events.IEventDispatcher", members(),
                                ui::InterfaceArguments::Call);
}

// Extends IDisplayObject by class name, which leaves the list with the tip members alone.
ambrel::ClassRef ITipedDisplay::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, IDisplayObject::kClassName, members(),
                                ui::InterfaceArguments::Call);
}

} // namespace com::quillsen::ui::core

namespace com::quillsen::instance {

// Stands without a base, so an object need not be declared a display to match it.
ambrel::ClassRef IManualSize::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, nullptr, members(), ui::InterfaceArguments::Call);
}

} // namespace com::quillsen::instance
