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

} // namespace com::quillsen::ui::controls
