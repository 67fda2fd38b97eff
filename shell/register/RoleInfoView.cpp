/*
 * Swaps portraits inside one transition clip that init builds and addChildren attaches. The role
 * last shown is kept as state: it supplies the old portrait of the next change and lets a repeated
 * call return at once. The view owns both portraits and disposes them at the next change or in
 * dispose. When the clip could not be built, show still builds the portraits and records the role
 * but places nothing.
 */
#include "shell/register/RoleInfoView.h"

#include "framework/utils/ObjectUtils.h"
#include "shell/register/ViewParts.h"

namespace register_ {

using namespace ambrel;
using com::quillsen::ui::image::CustomBitmapRef;
using com::quillsen::utils::ObjectUtils;

namespace {
constexpr const char* kView = "RoleInfoView";
}

void RoleInfoView::init() {
    _changeMc = parts::as<MovieClip>(kView, CHANGE_MC, parts::custom(kView, CHANGE_MC));
    Component::init();
}

void RoleInfoView::addChildren() {
    if (_changeMc) addChild(_changeMc);
}

void RoleInfoView::show(int role) {
    if (role == _preIndex) return;
    for (auto* icon : {&_icon1, &_icon2}) {
        if (*icon) ObjectUtils::disposeObject(*icon);
        icon->reset();
    }
    // No style and no class of that name (role 0 before the first choice):
    // no portrait, and nothing to trace.
    auto portrait = [](int n) -> CustomBitmapRef {
        if (n < 1) return nullptr;
        return parts::bitmap(kView, ROLE_ICON + std::to_string(n));
    };
    // After show(1), show(3) builds RoleIcon_1 as the old portrait and RoleIcon_3 as the new one;
    // a first show(2) has no old one, since _preIndex is still 0.
    _icon1 = portrait(_preIndex);
    _icon2 = portrait(role);
    if (_changeMc) {
        _changeMc->gotoAndStop(1);
        putInto("contain_1", _icon1);
        putInto("contain_2", _icon2);
        _changeMc->gotoAndPlay(1);
    }
    _preIndex = role;
}

void RoleInfoView::putInto(const char* container, const CustomBitmapRef& icon) {
    if (!icon) return;
    auto into = std::dynamic_pointer_cast<DisplayObjectContainer>(_changeMc->getChildByName(container));
    if (into) into->addChild(icon);
    else parts::skipped(kView, ROLE_ICON, std::string("the transition clip has no ") + container);
}

void RoleInfoView::dispose() {
    if (isDie) return;
    // Holds a reference to the view itself, since removeChild may drop the last other one before
    // Component::dispose has run.
    auto keep = self<RoleInfoView>();
    if (_changeMc) ObjectUtils::disposeObject(_changeMc);
    for (auto* icon : {&_icon1, &_icon2}) {
        if (*icon) ObjectUtils::disposeObject(*icon);
        icon->reset();
    }
    _changeMc.reset();
    if (auto p = parent()) p->removeChild(keep);
    Component::dispose();
}

ClassRef RoleInfoView::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<RoleInfoView>(kClassName)
        .base(Component::kClassName)
        .factory([](const Args&) { return Component::create<RoleInfoView>(); })
        .method("show", &RoleInfoView::show)
        .method("dispose", &RoleInfoView::dispose)
        .property("preIndex", &RoleInfoView::preIndex)
        .registerIn(domain);
}

} // namespace register_
