#pragma once
// The role choice panel: its background, the six role tiles, the three job
// icons, the hint and the confirm button. Clicks on a tile go to the
// creation screen's role click handler, the confirm button's to its confirm
// handler; both get the pointer event. initDefault selects a random default
// role among the roles 2, 4 and 6 by a synthetic click on its tile.
#include "framework/ui/controls/IconButton.h"
#include "framework/ui/core/Component.h"
#include "framework/ui/image/CustomBitmap.h"
#include "platform/core/Function.h"
#include "shell/register/RoleItem.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace register_ {

class ChooseView : public com::quillsen::ui::core::Component {
public:
    static constexpr const char* kClassName = "register.ChooseView";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* BACK = "asset.mainloadingii.register.ChooseBack";
    static constexpr const char* ROLE_ITEM = "mainloadingii.register.RoleItem";      // + 1 to 6
    static constexpr const char* JOB_ICON = "asset.mainloadingii.register.JobIcon_"; // + 1 to 3
    static constexpr const char* ALERT_BACK = "asset.mainloadingii.register.SelectRoleAlertBack";
    static constexpr const char* ALERT_TXT = "asset.mainloadingii.register.SelectRoleAlert";
    static constexpr const char* CONFIRM_BTN = "mainloadingii.register.ChooseView.ConfirmBtn";

    ChooseView(ambrel::FunctionRef roleClickHandler, ambrel::FunctionRef roleConfirmHandler);

    void initDefault();
    void dispose() override;

    // The tiles at list positions 0 to 5 (roles 1 to 6); null where a tile
    // could not be built.
    const std::array<RoleItemRef, 6>& roleList() const { return _roleList; }
    const std::vector<int>& defaultSelect() const { return _defaultSelect; }
    const com::quillsen::ui::controls::IconButtonRef& confirmBtn() const { return _confirmBtn; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void init() override;
    void addChildren() override;

private:
    void listen(bool on);

    std::array<RoleItemRef, 6> _roleList{};
    std::vector<int> _defaultSelect;
    com::quillsen::ui::image::CustomBitmapRef _back;
    std::array<com::quillsen::ui::image::CustomBitmapRef, 3> _jobIcons{};
    ambrel::DisplayObjectRef _alertBack;
    com::quillsen::ui::image::CustomBitmapRef _alertTxt;
    com::quillsen::ui::controls::IconButtonRef _confirmBtn;
    ambrel::FunctionRef _roleClickHandler, _roleConfirmHandler;
};

using ChooseViewRef = std::shared_ptr<ChooseView>;

} // namespace register_
