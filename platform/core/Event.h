/*
 * Holds an event's fixed description together with the state of its dispatch. The dispatcher sets
 * the target, current target and phase as the event travels, while listeners set the stop flags,
 * which the dispatcher checks along the way, and the prevented flag, which decides its return
 * value. These flags are not cleared again, so an event that has already been sent is cloned for
 * its next dispatch.
 */
#pragma once
// An event object. One object travels through every listener of a dispatch,
// so a change one listener makes is seen by the next.
#include "platform/core/Object.h"

#include <memory>
#include <string>

namespace ambrel {

class Event : public Object {
public:
    // None applies before a dispatch and again after it, when the dispatcher resets the phase.
    enum Phase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

    // Common event types.
    static constexpr const char* ADDED = "added";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    // The dispatcher compares types with this text and five others here to recognise frame
    // notices, so changing one of them also changes which listeners put their object on the watch
    // list.
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* EXIT_FRAME = "exitFrame";
    static constexpr const char* FRAME_CONSTRUCTED = "frameConstructed";
    static constexpr const char* RENDER = "render";
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* EXITING = "exiting";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* INIT = "init";
    static constexpr const char* OPEN = "open";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* UNLOAD = "unload";
    static constexpr const char* CANCEL = "cancel";
    static constexpr const char* SELECT = "select";
    static constexpr const char* SCROLL = "scroll";
    static constexpr const char* FULLSCREEN = "fullScreen";
    static constexpr const char* MOUSE_LEAVE = "mouseLeave";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false);

    const std::string& type() const { return type_; }
    bool bubbles() const { return bubbles_; }
    bool cancelable() const { return cancelable_; }
    ObjectRef target() const { return target_; }
    ObjectRef currentTarget() const { return currentTarget_; }
    int eventPhase() const { return phase_; }

    // The remaining listeners of the current object still run, because this flag is checked only
    // before moving to another object.
    void stopPropagation() { stopped_ = true; }
    // Both flags are needed: invoke checks the immediate one before each listener, and
    // dispatchEvent checks the other before each object.
    void stopImmediatePropagation() {
        stopped_ = true;
        stoppedImmediate_ = true;
    }
    void preventDefault() {
        // On an event that is not cancelable the call has no effect, and dispatchEvent still
        // returns true.
        if (cancelable_) prevented_ = true;
    }
    bool isDefaultPrevented() const { return prevented_; }

    // A fresh copy for redispatching (subclasses copy their own fields).
    virtual std::shared_ptr<Event> clone() const;

    // --- used by dispatchers ---
    bool propagationStopped() const { return stopped_; }
    bool immediatePropagationStopped() const { return stoppedImmediate_; }
    void setTarget(ObjectRef t) { target_ = std::move(t); }
    void setCurrentTarget(ObjectRef t) { currentTarget_ = std::move(t); }
    void setPhase(int p) { phase_ = p; }
    bool dispatched() const { return dispatched_; }
    // Once this is set, a further dispatch works on a clone, so what listeners change then does
    // not show on this object.
    void markDispatched() { dispatched_ = true; }

protected:
    std::string nativeClassName() const override { return "flash.events::Event"; }
    // Lets a subclass fill its own copy with the base fields, leaving the dispatch state behind.
    void copyBaseTo(Event& e) const;

private:
    std::string type_;
    bool bubbles_;
    bool cancelable_;
    // Stays set after the dispatch, whereas the current target is reset to null.
    ObjectRef target_;
    ObjectRef currentTarget_;
    int phase_ = None;
    bool stopped_ = false;
    bool stoppedImmediate_ = false;
    bool prevented_ = false;
    bool dispatched_ = false;
};

using EventRef = std::shared_ptr<Event>;

} // namespace ambrel
