#pragma once
// The portrait panel: the transition clip whose container "contain_1" holds
// the portrait shown before and "contain_2" the new one. Showing a role
// other than the one shown replays the transition from the old portrait to
// the new one; a portrait the factory cannot build leaves its container
// empty.
#include "framework/ui/core/Component.h"
#include "framework/ui/image/CustomBitmap.h"
#include "platform/display/MovieClip.h"

#include <memory>
#include <string>

namespace register_ {

class RoleInfoView : public com::quillsen::ui::core::Component {
public:
    static constexpr const char* kClassName = "register.RoleInfoView";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr const char* CHANGE_MC = "mainloadingii.register.RoleInfoChangeMC";
    static constexpr const char* ROLE_ICON = "asset.mainloadingii.register.RoleIcon_"; // + the role number

    RoleInfoView() = default;

    void show(int role);
    void dispose() override;

    int preIndex() const { return _preIndex; }
    const ambrel::MovieClipRef& changeMc() const { return _changeMc; }
    const com::quillsen::ui::image::CustomBitmapRef& oldIcon() const { return _icon1; }
    const com::quillsen::ui::image::CustomBitmapRef& newIcon() const { return _icon2; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
    void init() override;
    void addChildren() override;

private:
    void putInto(const char* container, const com::quillsen::ui::image::CustomBitmapRef& icon);

    int _preIndex = 0;
    ambrel::MovieClipRef _changeMc;
    com::quillsen::ui::image::CustomBitmapRef _icon1, _icon2;
};

using RoleInfoViewRef = std::shared_ptr<RoleInfoView>;

} // namespace register_
