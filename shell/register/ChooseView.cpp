#include "shell/register/ChooseView.h"

#include "framework/utils/ObjectUtils.h"
#include "platform/display/DisplayEvents.h"
#include "platform/util/Random.h"
#include "shell/register/CreationRules.h"
#include "shell/register/ViewParts.h"

namespace register_ {

using namespace ambrel;
using com::quillsen::ui::controls::IconButton;
using com::quillsen::utils::ObjectUtils;

namespace {
constexpr const char* kView = "ChooseView";
}

ChooseView::ChooseView(FunctionRef roleClickHandler, FunctionRef roleConfirmHandler)
    : _defaultSelect(defaultPositions()), _roleClickHandler(std::move(roleClickHandler)),
      _roleConfirmHandler(std::move(roleConfirmHandler)) {}

void ChooseView::init() {
    _back = parts::bitmap(kView, BACK);
    for (int n = 1; n <= 6; ++n) {
        const std::string style = ROLE_ITEM + std::to_string(n);
        _roleList[static_cast<std::size_t>(n - 1)] =
            parts::as<RoleItem>(kView, style, parts::custom(kView, style, {Value(n)}));
    }
    for (int n = 1; n <= 3; ++n)
        _jobIcons[static_cast<std::size_t>(n - 1)] = parts::bitmap(kView, JOB_ICON + std::to_string(n));
    _alertBack = parts::as<DisplayObject>(kView, ALERT_BACK, parts::custom(kView, ALERT_BACK));
    _alertTxt = parts::bitmap(kView, ALERT_TXT);
    _confirmBtn = parts::as<IconButton>(kView, CONFIRM_BTN, parts::component(kView, CONFIRM_BTN));
    listen(true);
    Component::init();
}

void ChooseView::addChildren() {
    std::vector<DisplayObjectRef> order{_back};
    for (auto& tile : _roleList) order.push_back(tile);
    for (auto& icon : _jobIcons) order.push_back(icon);
    order.push_back(_alertBack);
    order.push_back(_alertTxt);
    order.push_back(_confirmBtn);
    for (auto& part : order)
        if (part) addChild(part);
}

void ChooseView::listen(bool on) {
    auto wire = [on](const DisplayObjectRef& target, const FunctionRef& handler) {
        if (!target || !handler) return;
        if (on) target->addEventListener(MouseEvent::CLICK, handler);
        else target->removeEventListener(MouseEvent::CLICK, handler);
    };
    for (auto& tile : _roleList) wire(tile, _roleClickHandler);
    wire(_confirmBtn, _roleConfirmHandler);
}

void ChooseView::initDefault() {
    std::vector<bool> built;
    for (auto& tile : _roleList) built.push_back(tile != nullptr);
    auto position = defaultPosition(util::Random::global().random(), built);
    if (!position) return;
    _roleList[static_cast<std::size_t>(*position)]->dispatchEvent(std::make_shared<MouseEvent>(MouseEvent::CLICK));
}

void ChooseView::dispose() {
    if (isDie) return;
    auto keep = self<ChooseView>();
    listen(false);
    std::vector<ObjectRef> owned;
    for (auto& tile : _roleList) owned.push_back(tile);
    owned.push_back(_confirmBtn);
    owned.push_back(_back);
    for (auto& icon : _jobIcons) owned.push_back(icon);
    owned.push_back(_alertBack);
    owned.push_back(_alertTxt);
    for (auto& part : owned)
        if (part) ObjectUtils::disposeObject(part);
    _roleList = {};
    _jobIcons = {};
    _back.reset();
    _alertBack.reset();
    _alertTxt.reset();
    _confirmBtn.reset();
    _roleClickHandler.reset();
    _roleConfirmHandler.reset();
    if (auto p = parent()) p->removeChild(keep);
    Component::dispose();
}

ClassRef ChooseView::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<ChooseView>(kClassName)
        .base(Component::kClassName)
        .factory(
            [](const Args& a) {
        return Component::create<ChooseView>(argAt(a, 0).toFunction(), argAt(a, 1).toFunction());
            },
            2)
        .method("initDefault", &ChooseView::initDefault)
        .method("dispose", &ChooseView::dispose)
        .registerIn(domain);
}

} // namespace register_
