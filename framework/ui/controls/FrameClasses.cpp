/*
 * Declares the frame event class first and the frame class second, both in the domain passed in.
 */
#include "framework/ui/controls/FrameClasses.h"

#include "framework/ui/controls/Frame.h"
#include "framework/ui/events/FrameEvent.h"

namespace com::quillsen::ui {

void registerFrameClasses(ambrel::ApplicationDomain& domain) {
    events::FrameEvent::declareClass(domain);
    controls::Frame::declareClass(domain);
}

} // namespace com::quillsen::ui
