/*
 * Registers ComponentEvent with the object model, so that it can be built by class name and its
 * changed keys, type and constants read by member name.
 */
#include "framework/ui/events/ComponentEvent.h"

namespace com::quillsen::events {

ambrel::ClassRef ComponentEvent::declareClass(ambrel::ApplicationDomain& domain) {
    return ambrel::ClassBuilder<ComponentEvent>(kClassName)
        .base("flash.events.Event")
        .factory(
            [](const ambrel::Args& a) {
        // A second argument that is no Record becomes null, which is also the constructor's
        // default for an event without changed keys.
        return std::make_shared<ComponentEvent>(ambrel::fromValue<std::string>(ambrel::argAt(a, 0)),
                                                ambrel::argAt(a, 1).as<ambrel::Record>());
            },
            2)
        .property("changedProperties", &ComponentEvent::changedProperties)
        .property("type", &ComponentEvent::typeText)
        .staticConstant("PROPERTIES_CHANGED", PROPERTIES_CHANGED)
        .staticConstant("GROUP_CONFLICT", GROUP_CONFLICT)
        .staticConstant("FRAME_MOVE_COMPLETE", FRAME_MOVE_COMPLETE)
        .registerIn(domain);
}

} // namespace com::quillsen::events
