#include "framework/ui/core/UiBaseClasses.h"

#include "framework/ui/core/Component.h"
#include "framework/ui/events/ComponentEvent.h"
#include "framework/ui/core/FrameworkPeers.h"
#include "framework/core/IManualSize.h"

namespace com::quillsen::ui {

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
