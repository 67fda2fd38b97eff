#pragma once
// A display that carries a tip: its style, data, placement directions, gaps,
// whether it follows the pointer and where direction placement starts.
#include "framework/core/IDisplayObject.h"
#include "framework/core/InterfaceProbe.h"
#include "platform/core/Value.h"
#include "platform/geom/Geom.h"

#include <string>
#include <vector>

namespace com::quillsen::ui::core {

class ITipedDisplay : public IDisplayObject {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.core.ITipedDisplay";
    // Its own members; the display surface comes with any display object.
    static const std::vector<std::string>& members() {
        static const std::vector<std::string> m{"tipStyle", "tipData",       "tipDirctions", "tipGapV",
                                                "tipGapH",  "isFollowMouse", "startPoint"};
        return m;
    }
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);
    static bool isTipedDisplay(const ambrel::ObjectRef& obj) {
        return dynamic_cast<const ITipedDisplay*>(obj.get()) != nullptr || utils::declaresMembers(obj, members());
    }

    virtual std::string tipStyle() const = 0;
    virtual ambrel::Value tipData() const = 0;
    virtual std::string tipDirctions() const = 0;
    virtual int tipGapV() const = 0;
    virtual int tipGapH() const = 0;
    virtual void setTipStyle(const std::string& v) = 0;
    virtual void setTipData(const ambrel::Value& v) = 0;
    virtual void setTipDirctions(const std::string& v) = 0;
    virtual void setTipGapV(int v) = 0;
    virtual void setTipGapH(int v) = 0;
    virtual void setIsFollowMouse(bool v) = 0;
    virtual bool isFollowMouse() const = 0;
    virtual ambrel::Point startPoint() const = 0;
    virtual void setStartPoint(const ambrel::Point& p) = 0;
};

} // namespace com::quillsen::ui::core
