/*
 * Registers FrameEvent with the object model, giving its constructor default arguments and
 * exposing its two fields and the response codes by name.
 */
#include "framework/ui/events/FrameEvent.h"

namespace com::quillsen::events {

ambrel::ClassRef FrameEvent::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<FrameEvent>(kClassName)
        .base("flash.events.Event")
        .factory(
            [](const ambrel::Args& a) {
        // The defaults depend on the argument count: none gives code -1 and obj true, (3) gives
        // code 3 and obj true, and only a second argument that converts to false clears obj.
        return std::make_shared<FrameEvent>(a.empty() ? -1 : ambrel::argAt(a, 0).toInt32(),
                                            a.size() < 2 || ambrel::argAt(a, 1).toBoolean());
            },
            2)
        .variable("responseCode", &FrameEvent::responseCode)
        .variable("obj", &FrameEvent::obj)
        .property("type", &FrameEvent::typeText)
        .staticConstant("RESPONSE", RESPONSE)
        .staticConstant("CLOSE_CLICK", CLOSE_CLICK)
        .staticConstant("ESC_CLICK", ESC_CLICK)
        .staticConstant("ENTER_CLICK", ENTER_CLICK)
        .staticConstant("SUBMIT_CLICK", SUBMIT_CLICK)
        .staticConstant("CANCEL_CLICK", CANCEL_CLICK)
        .registerIn(domain);
}

} // namespace com::quillsen::events
