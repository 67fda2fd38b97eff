// The declarations of the component base's interfaces.
#include "framework/core/Disposeable.h"
#include "framework/core/IDisplayObject.h"
#include "framework/core/IManualSize.h"
#include "framework/core/ITipedDisplay.h"
#include "framework/core/InterfaceDeclaration.h"
#include "platform/core/Record.h"

namespace com::quillsen::ui::core {

// The null base name makes this a root interface, described by its own members() alone.
ambrel::ClassRef Disposeable::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, nullptr, members(), ui::InterfaceArguments::Call);
}

// The base is given by its registered name, so no C++ type of the dispatcher interface is needed
// here.
ambrel::ClassRef IDisplayObject::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, "flash.events.IEventDispatcher", members(),
                                ui::InterfaceArguments::Call);
}

// The base name is read from IDisplayObject::kClassName, the constant that interface is itself
// declared under, so the two cannot drift apart.
ambrel::ClassRef ITipedDisplay::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, IDisplayObject::kClassName, members(),
                                ui::InterfaceArguments::Call);
}

} // namespace com::quillsen::ui::core

namespace com::quillsen::instance {

// Like Disposeable it names no base, so an object need not be a display object to carry it.
ambrel::ClassRef IManualSize::declareClass(ambrel::ApplicationDomain& domain) {
    return ui::declareInterface(domain, kClassName, nullptr, members(), ui::InterfaceArguments::Call);
}

} // namespace com::quillsen::instance
