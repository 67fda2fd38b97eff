/*
 * Registers the event class ahead of the window class, both in the one domain passed in.
 */
#include "framework/ui/FrameClasses.h"

#include "framework/ui/Frame.h"
#include "framework/ui/FrameEvent.h"

namespace com::quillsen::ui {

void registerFrameClasses(ambrel::ApplicationDomain& domain) {
    events::FrameEvent::declareClass(domain);
    controls::Frame::declareClass(domain);
}

} // namespace com::quillsen::ui
