/*
 * Declares the component base classes in one domain, after making that domain the UI's own.
 */
#include "framework/ui/UiBaseClasses.h"

#include "framework/ui/Component.h"
#include "framework/ui/ComponentEvent.h"
#include "framework/ui/FrameworkPeers.h"
#include "framework/ui/IManualSize.h"

namespace com::quillsen::ui {

// The domain must already be owned by a shared pointer, or shared_from_this throws. Interfaces are
// declared ahead of Component.
void registerUiBaseClasses(ambrel::ApplicationDomain& domain) {
    setUiDomain(std::static_pointer_cast<ambrel::ApplicationDomain>(domain.shared_from_this()));
    core::IDisplayObject::declareClass(domain);
    core::Disposeable::declareClass(domain);
    core::ITipedDisplay::declareClass(domain);
    instance::IManualSize::declareClass(domain);
    events::ComponentEvent::declareClass(domain);
    core::Component::declareClass(domain);
}

} // namespace com::quillsen::ui
