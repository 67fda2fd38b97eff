#pragma once
// A display object that takes pointer and keyboard input. The hooks at the
// end let subclasses (text fields) act on input after code has seen it.
#include "platform/display/DisplayObject.h"

#include <optional>
#include <string>

namespace ambrel {

class KeyboardEvent;

class InteractiveObject : public DisplayObject {
public:
    // The name code reaches this class by; declareClass (in InteractiveObject.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.display.InteractiveObject";
    static ClassRef declareClass(ApplicationDomain& domain);

    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }
    bool doubleClickEnabled() const { return doubleClickEnabled_; }
    void setDoubleClickEnabled(bool v) { doubleClickEnabled_ = v; }
    bool tabEnabled() const { return tabEnabled_; }
    void setTabEnabled(bool v) { tabEnabled_ = v; }
    int tabIndex() const { return tabIndex_; }
    void setTabIndex(int v) { tabIndex_ = v; }
    // Unset: the stage's stageFocusRect decides.
    std::optional<bool> focusRect() const { return focusRect_; }
    void setFocusRect(std::optional<bool> v) { focusRect_ = v; }

    // --- input hooks ---
    // Whether this object may hold the keyboard focus.
    virtual bool acceptsFocus() const { return true; }
    // Whether a press on this object moves the focus to it (editable text).
    virtual bool takesFocusOnPress() const { return false; }
    // Called when the focus arrives or leaves, after the focus events.
    virtual void focusChanged(bool /*focused*/) {}
    // Default actions, run after the event went through its listeners and
    // nobody prevented it.
    virtual void keyDownDefault(const KeyboardEvent& /*e*/) {}
    virtual void textInputDefault(const std::string& /*utf8*/) {}

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    bool mouseEnabled_ = true;
    bool doubleClickEnabled_ = false;
    bool tabEnabled_ = false;
    int tabIndex_ = -1;
    std::optional<bool> focusRect_;
};

using InteractiveObjectRef = std::shared_ptr<InteractiveObject>;

} // namespace ambrel
