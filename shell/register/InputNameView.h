#pragma once
// The name panel: its background clip, the label picture, the name field on
// its 9-slice back, the alert line and the enter and back buttons. The enter
// button's click and every key release in the field go to the creation
// screen's enter handler, the back button's click to its back handler. The
// field never keeps more than 12 bytes of trimmed text: a change past that
// is undone as a whole.
#include "framework/ui/controls/IconButton.h"
#include "framework/ui/core/Component.h"
#include "framework/ui/image/CustomBitmap.h"
#include "framework/ui/image/ScaleBitmapImage.h"
#include "framework/ui/text/FilterFrameText.h"
#include "platform/core/Function.h"

#include <memory>
#include <string>

namespace register_ {

class InputNameView : public com::quillsen::ui::core::Component {
public:
    static constexpr const char* kClassName = "register.InputNameView";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* BACK = "asset.mainloadingii.register.InputNameBack";
    static constexpr const char* ROLE_NAME_IMG = "asset.mainloadingii.register.RoleNameBack";
    static constexpr const char* INPUT_BACK = "mainloadingii.register.InputBack";
    static constexpr const char* INPUT_TXT = "mainloadingii.register.InputTxt";
    static constexpr const char* ALERT_TXT = "mainloadingii.register.AlertTxt";
    static constexpr const char* ENTER_BTN = "mainloadingii.register.EnterBtn";
    static constexpr const char* BACK_BTN = "mainloadingii.register.BackBtn";

    InputNameView(ambrel::FunctionRef enterGameHandler, ambrel::FunctionRef backHandler);

    // The field's current text ("" without a field).
    std::string nickName() const;
    const com::quillsen::ui::text::FilterFrameTextRef& inputTxt() const { return _inputTxt; }
    const com::quillsen::ui::controls::IconButtonRef& enterGame() const { return _enterGame; }
    const com::quillsen::ui::controls::IconButtonRef& backBtn() const { return _backBtn; }
    void setAlertTxt(const std::string& text);
    // The alert line's text ("" without one).
    std::string alertText() const;
    void setBtnEnable(bool enable);
    // The label, field back, field, alert line and both buttons; the
    // background clip stays.
    void setOtherVisible(bool visible);
    void dispose() override;

    // The last text the live limit accepted (trimmed).
    const std::string& txtChange() const { return _txtChange; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void init() override;
    void addChildren() override;

private:
    void onTextChange(ambrel::Event& e);
    void listen(bool on);

    ambrel::DisplayObjectRef _back;
    com::quillsen::ui::image::CustomBitmapRef _roleNameImg;
    std::shared_ptr<com::quillsen::ui::image::ScaleBitmapImage> _inputBack;
    com::quillsen::ui::text::FilterFrameTextRef _inputTxt;
    com::quillsen::ui::text::FilterFrameTextRef _alertTxt;
    com::quillsen::ui::controls::IconButtonRef _enterGame;
    com::quillsen::ui::controls::IconButtonRef _backBtn;
    std::string _txtChange;
    ambrel::FunctionRef _enterGameHandler, _backHandler;
};

using InputNameViewRef = std::shared_ptr<InputNameView>;

// An alert text of the name panel: its translation, else its English text.
std::string alertText(const std::string& id);

} // namespace register_
