#pragma once
// A button with a text display (as a rule framed text following the
// button's frames), sized around its text by an inner-rectangle rule.
#include "framework/ui/controls/BaseButton.h"

namespace com::quillsen::ui::controls {

class AbstractTextButton : public BaseButton {
public:
    static constexpr const char* kClassName = "com.quillsen.ui.controls.AbstractTextButton";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* P_text = "text";
    static constexpr const char* P_textField = "textField";
    static constexpr const char* P_backOuterRect = "backOuterRect";

    bool enableHtml() const { return enableHtml_; }
    void setEnableHtml(bool v) { enableHtml_ = v; }
    bool textFrameChange() const { return textFrameChange_; }
    void setTextFrameChange(bool v) { textFrameChange_ = v; }
    const std::string& text() const { return text_; }
    void setText(const std::string& v);
    const ambrel::DisplayObjectRef& textField() const { return textField_; }
    void setTextField(const ambrel::DisplayObjectRef& v);
    const std::string& textStyle() const { return textStyle_; }
    void setTextStyle(const std::string& v);
    const std::string& backgoundInnerRectString() const { return backRectString_; }
    // Four or five items, else the rule's argument error and the old rule stays.
    void setBackgoundInnerRectString(const std::string& v);
    void dispose() override;
    void setFrame(int frameIndex) override;

    // An inner-rectangle rule built from a comma list.
    static ambrel::ObjectRef makeInnerRect(const std::string& list);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void addChildren() override;
    void onProppertiesUpdate() override;
    void init() override;

    ambrel::DisplayObjectRef textField_;

private:
    bool enableHtml_ = false;
    bool textFrameChange_ = true;
    std::string text_;
    std::string textStyle_;
    std::string backRectString_;
    ambrel::ObjectRef backRect_;
};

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
    std::string iconStyle_;
    std::string iconRectString_;
    ambrel::ObjectRef iconRect_;
    bool iconFrameChange_ = true;
    bool autoCenter_ = false;
    double offSetX_ = 0, offSetY_ = 0;
};

using IconButtonRef = std::shared_ptr<IconButton>;

} // namespace com::quillsen::ui::controls
