/*
 * Declares the icon's state and the hooks that fit it into the base's draw cycle: a marked key
 * leads to onProppertiesUpdate, which places the icon, and then to addChildren, which stacks it
 * above the base's parts.
 */
#pragma once
// A text button with an icon placed by an inner-rectangle rule (or centred
// on the back), the icon following the button's frames.
#include "framework/ui/controls/AbstractTextButton.h"

namespace com::quillsen::ui::controls {

class IconButton : public AbstractTextButton {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.controls.IconButton";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* P_icon = "icon";
    static constexpr const char* P_iconInnerRect = "iconInnerRect";

    const ambrel::DisplayObjectRef& icon() const { return icon_; }
    void setIcon(const ambrel::DisplayObjectRef& v);
    const std::string& iconStyle() const { return iconStyle_; }
    void setIconStyle(const std::string& v);
    const std::string& iconInnerRectString() const { return iconRectString_; }
    void setIconInnerRectString(const std::string& v);
    bool iconFrameChange() const { return iconFrameChange_; }
    // Nothing is redrawn here: the switch is read at the next setFrame.
    void setIconFrameChange(bool v) { iconFrameChange_ = v; }
    bool autoCenter() const { return autoCenter_; }
    void setAutoCenter(bool v);
    double offSetX() const { return offSetX_; }
    void setOffSetX(double v);
    double offSetY() const { return offSetY_; }
    void setOffSetY(double v);
    void dispose() override;
    void setFrame(int frameIndex) override;

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void addChildren() override;
    void onProppertiesUpdate() override;
    void updataOtherPropperties();
    void updateIconPos();
    void autoDisplayCenter();

private:
    ambrel::DisplayObjectRef icon_;
    // The last text given to setIconStyle; setIcon alone leaves it as it is.
    std::string iconStyle_;
    std::string iconRectString_;
    // Built from iconRectString_ and replaced together with it. While it is null, updateIconPos
    // does not move the icon.
    ambrel::ObjectRef iconRect_;
    bool iconFrameChange_ = true;
    bool autoCenter_ = false;
    // Added only when the icon is centred; the inner-rectangle rule does not read them.
    double offSetX_ = 0, offSetY_ = 0;
};

using IconButtonRef = std::shared_ptr<IconButton>;

} // namespace com::quillsen::ui::controls
