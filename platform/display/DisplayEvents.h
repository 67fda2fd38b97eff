/*
 * Carries input data from whoever dispatches it to the listeners, one event class for each kind of
 * input. Each class passes type, bubbles and cancelable to Event and keeps its own details in
 * public fields that can be changed after construction. Each clone() builds a new event of the
 * same class from the current fields, so a field added to a class must be added to its clone()
 * too, or copies silently lose it.
 */
#pragma once
// The input events of the display list: pointer, keyboard, focus and text.
#include "platform/core/Event.h"

#include <memory>
#include <string>

namespace ambrel {

// A forward declaration is enough here, because the events only hold shared pointers to it.
class InteractiveObject;

// Pointer input, from presses and moves to the wheel. Bubbles by default and cannot be cancelled
// unless asked.
class MouseEvent : public Event {
public:
    static constexpr const char* CLICK = "click";
    static constexpr const char* DOUBLE_CLICK = "doubleClick";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_OUT = "mouseOut";
    static constexpr const char* ROLL_OVER = "rollOver";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* MOUSE_WHEEL = "mouseWheel";
    static constexpr const char* RELEASE_OUTSIDE = "releaseOutside";

    explicit MouseEvent(std::string type, bool bubbles = true, bool cancelable = false, double localX = 0,
                        double localY = 0, std::shared_ptr<InteractiveObject> relatedObject = nullptr,
                        bool ctrlKey = false, bool altKey = false, bool shiftKey = false, bool buttonDown = false,
                        int delta = 0)
        : Event(std::move(type), bubbles, cancelable), localX(localX), localY(localY),
          relatedObject(std::move(relatedObject)), ctrlKey(ctrlKey), altKey(altKey), shiftKey(shiftKey),
          buttonDown(buttonDown), delta(delta) {}

    double localX, localY;
    // Stage coordinates (for synthetic events: as the dispatcher sets them).
    double stageX = 0, stageY = 0;
    // The event shares ownership, so the object stays alive as long as the event or a clone of it;
    // null when no other object is involved.
    std::shared_ptr<InteractiveObject> relatedObject;
    bool ctrlKey, altKey, shiftKey;
    bool buttonDown;
    int delta;

    // The related object is shared with the copy, not duplicated.
    std::shared_ptr<Event> clone() const override {
        auto e = std::make_shared<MouseEvent>(type(), bubbles(), cancelable(), localX, localY, relatedObject, ctrlKey,
                                              altKey, shiftKey, buttonDown, delta);
        // The constructor takes no stage position, so without these two lines a clone would report
        // 0, 0.
        e->stageX = stageX;
        e->stageY = stageY;
        return e;
    }

protected:
    std::string nativeClassName() const override { return "flash.events::MouseEvent"; }
};

// Key input with the state of the modifier keys; charCode and keyCode are separate values and both
// default to 0.
class KeyboardEvent : public Event {
public:
    static constexpr const char* KEY_DOWN = "keyDown";
    static constexpr const char* KEY_UP = "keyUp";

    explicit KeyboardEvent(std::string type, bool bubbles = true, bool cancelable = false, unsigned charCode = 0,
                           unsigned keyCode = 0, unsigned keyLocation = 0, bool ctrlKey = false, bool altKey = false,
                           bool shiftKey = false)
        : Event(std::move(type), bubbles, cancelable), charCode(charCode), keyCode(keyCode), keyLocation(keyLocation),
          ctrlKey(ctrlKey), altKey(altKey), shiftKey(shiftKey) {}

    unsigned charCode, keyCode, keyLocation;
    bool ctrlKey, altKey, shiftKey;

    // A class derived from this one needs its own override, since this builds a plain
    // KeyboardEvent.
    std::shared_ptr<Event> clone() const override {
        return std::make_shared<KeyboardEvent>(type(), bubbles(), cancelable(), charCode, keyCode, keyLocation, ctrlKey,
                                               altKey, shiftKey);
    }

protected:
    std::string nativeClassName() const override { return "flash.events::KeyboardEvent"; }
};

// Focus changes, with the other object concerned and, for changes made by key, the key and shift
// state.
class FocusEvent : public Event {
public:
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";
    static constexpr const char* KEY_FOCUS_CHANGE = "keyFocusChange";
    static constexpr const char* MOUSE_FOCUS_CHANGE = "mouseFocusChange";

    explicit FocusEvent(std::string type, bool bubbles = true, bool cancelable = false,
                        std::shared_ptr<InteractiveObject> relatedObject = nullptr, bool shiftKey = false,
                        unsigned keyCode = 0)
        : Event(std::move(type), bubbles, cancelable), relatedObject(std::move(relatedObject)), shiftKey(shiftKey),
          keyCode(keyCode) {}

    std::shared_ptr<InteractiveObject> relatedObject;
    bool shiftKey;
    unsigned keyCode;

    // Uses the current field values, so edits made after construction are carried over, and shares
    // relatedObject.
    std::shared_ptr<Event> clone() const override {
        return std::make_shared<FocusEvent>(type(), bubbles(), cancelable(), relatedObject, shiftKey, keyCode);
    }

protected:
    std::string nativeClassName() const override { return "flash.events::FocusEvent"; }
};

// Text input and links, with the content in text. Unlike the other events here it does not bubble
// by default, so a dispatcher that wants parents to hear it must pass true.
class TextEvent : public Event {
public:
    static constexpr const char* TEXT_INPUT = "textInput";
    static constexpr const char* LINK = "link";

    explicit TextEvent(std::string type, bool bubbles = false, bool cancelable = false, std::string text = {})
        : Event(std::move(type), bubbles, cancelable), text(std::move(text)) {}

    std::string text;

    std::shared_ptr<Event> clone() const override {
        return std::make_shared<TextEvent>(type(), bubbles(), cancelable(), text);
    }

protected:
    std::string nativeClassName() const override { return "flash.events::TextEvent"; }
};

// Key codes of the runtime.
struct Keyboard {
    // These are to be compared with keyCode, not charCode: DELETE is 46, which as a character code
    // is a full stop, and LEFT is 37, a percent sign.
    static constexpr unsigned BACKSPACE = 8;
    static constexpr unsigned TAB = 9;
    static constexpr unsigned ENTER = 13;
    static constexpr unsigned SHIFT = 16;
    static constexpr unsigned CONTROL = 17;
    static constexpr unsigned ALTERNATE = 18;
    static constexpr unsigned ESCAPE = 27;
    static constexpr unsigned SPACE = 32;
    static constexpr unsigned PAGE_UP = 33;
    static constexpr unsigned PAGE_DOWN = 34;
    static constexpr unsigned END = 35;
    static constexpr unsigned HOME = 36;
    static constexpr unsigned LEFT = 37;
    static constexpr unsigned UP = 38;
    static constexpr unsigned RIGHT = 39;
    static constexpr unsigned DOWN = 40;
    static constexpr unsigned INSERT = 45;
    static constexpr unsigned DELETE = 46;
    static constexpr unsigned BACK = 0x01000016; // the device's back key
    // Like BACK, this lies far above one byte, so a key code must be kept in a full unsigned: cut
    // to 8 bits, 0x01000012 would become 18, which is ALTERNATE.
    static constexpr unsigned MENU = 0x01000012;
};

} // namespace ambrel
