#pragma once
// The interfaces of tips and of targets that shape their tips. Tip displays
// come from the game's modules, so each interface is recognised by the
// members an object's class declares (a cast is only the fast path for this
// module's own classes), and its members are reached by name.
#include "framework/core/ITipedDisplay.h"
#include "framework/core/InterfaceProbe.h"
#include "platform/core/ClassDef.h"

#include <string>
#include <vector>

namespace com::quillsen::ui::core {

// A target that imposes the size of its tip.
class ITransformableTipedDisplay : public ITipedDisplay {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.core.ITransformableTipedDisplay";
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"tipWidth", "tipHeight"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    static bool isTransformableTipedDisplay(const ambrel::ObjectRef& obj) {
        return dynamic_cast<const ITransformableTipedDisplay*>(obj.get()) != nullptr ||
               (ITipedDisplay::isTipedDisplay(obj) && utils::declaresMembers(obj, members()));
    }

    virtual int tipWidth() const = 0;
    virtual int tipHeight() const = 0;
    virtual void setTipWidth(int v) = 0;
    virtual void setTipHeight(int v) = 0;
};

} // namespace com::quillsen::ui::core

namespace com::quillsen::ui::tip {

// A target that reports its own size for tip placement.
class IManualTipTargetSize {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.tip.IManualTipTargetSize";
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"manualHeight", "manualWidth"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    static bool isManualTipTargetSize(const ambrel::ObjectRef& obj) {
        return dynamic_cast<const IManualTipTargetSize*>(obj.get()) != nullptr ||
               utils::declaresMembers(obj, members());
    }

    virtual ~IManualTipTargetSize() = default;
    virtual double manualHeight() const = 0;
    virtual double manualWidth() const = 0;
};

// A display that shows a target's tip data. The manager sets `direction` to
// the side it placed the tip on, so the tip can draw itself for that side.
class ITip : public core::IDisplayObject {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.tip.ITip";
    // Its own members; the display surface comes with any display object.
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"tipData", "isFollowMouse", "isSingleToneTip", "direction"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    static bool isTip(const ambrel::ObjectRef& obj);

    virtual ambrel::Value tipData() const = 0;
    virtual void setTipData(const ambrel::Value& v) = 0;
    virtual bool isFollowMouse() const = 0;
    virtual void setIsFollowMouse(bool v) = 0;
    virtual bool isSingleToneTip() const = 0;
    virtual void setIsSingleToneTip(bool v) = 0;
    virtual void setDirection(int v) = 0;
};

// A tip whose size a target may impose.
class ITransformableTip : public ITip {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.tip.ITransformableTip";
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"tipWidth", "tipHeight"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    static bool isTransformableTip(const ambrel::ObjectRef& obj) {
        return dynamic_cast<const ITransformableTip*>(obj.get()) != nullptr ||
               (ITip::isTip(obj) && utils::declaresMembers(obj, members()));
    }

    virtual int tipWidth() const = 0;
    virtual int tipHeight() const = 0;
    virtual void setTipWidth(int v) = 0;
    virtual void setTipHeight(int v) = 0;
};

} // namespace com::quillsen::ui::tip
