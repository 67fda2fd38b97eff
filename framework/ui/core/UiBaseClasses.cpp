/*
 * Makes the given domain the framework's own, then registers the UI's interfaces, its component
 * event and the component base there.
 */
#include "framework/ui/core/UiBaseClasses.h"

#include "framework/ui/core/Component.h"
#include "framework/ui/events/ComponentEvent.h"
#include "framework/core/FrameworkDomain.h"
#include "framework/core/IManualSize.h"

namespace com::quillsen::ui {

void registerUiBaseClasses(ambrel::ApplicationDomain& domain) {
    utils::setFrameworkDomain(domain);
    core::IDisplayObject::declareClass(domain);
    core::Disposeable::declareClass(domain);
    core::ITipedDisplay::declareClass(domain);
    instance::IManualSize::declareClass(domain);
    events::ComponentEvent::declareClass(domain);
    // Comes last, once the interfaces above can be found by name.
    core::Component::declareClass(domain);
}

} // namespace com::quillsen::ui
