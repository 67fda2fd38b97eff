#include "shell/register/InputNameView.h"

#include "framework/utils/ObjectUtils.h"
#include "platform/display/DisplayEvents.h"
#include "shell/manager/LanguageMgr.h"
#include "shell/register/CreationRules.h"
#include "shell/register/ViewParts.h"

namespace register_ {

using namespace ambrel;
using com::quillsen::ui::controls::IconButton;
using com::quillsen::ui::image::ScaleBitmapImage;
using com::quillsen::ui::text::FilterFrameText;
using com::quillsen::utils::ObjectUtils;

namespace {
constexpr const char* kView = "InputNameView";
}

std::string alertText(const std::string& id) {
    std::string text = manager::LanguageMgr::GetTranslation(id);
    return text.empty() ? englishAlert(id) : text;
}

InputNameView::InputNameView(FunctionRef enterGameHandler, FunctionRef backHandler)
    : _enterGameHandler(std::move(enterGameHandler)), _backHandler(std::move(backHandler)) {}

void InputNameView::init() {
    _back = parts::as<DisplayObject>(kView, BACK, parts::custom(kView, BACK));
    _roleNameImg = parts::bitmap(kView, ROLE_NAME_IMG);
    _inputBack = parts::as<ScaleBitmapImage>(kView, INPUT_BACK, parts::component(kView, INPUT_BACK));
    _inputTxt = parts::as<FilterFrameText>(kView, INPUT_TXT, parts::component(kView, INPUT_TXT));
    _alertTxt = parts::as<FilterFrameText>(kView, ALERT_TXT, parts::component(kView, ALERT_TXT));
    _enterGame = parts::as<IconButton>(kView, ENTER_BTN, parts::component(kView, ENTER_BTN));
    _backBtn = parts::as<IconButton>(kView, BACK_BTN, parts::component(kView, BACK_BTN));
    setAlertTxt(register_::alertText(kDescribt01));
    listen(true);
    Component::init();
}

void InputNameView::addChildren() {
    for (const DisplayObjectRef& part :
         {_back, DisplayObjectRef(_roleNameImg), DisplayObjectRef(_inputBack), DisplayObjectRef(_inputTxt),
          DisplayObjectRef(_alertTxt), DisplayObjectRef(_enterGame), DisplayObjectRef(_backBtn)})
        if (part) addChild(part);
}

void InputNameView::listen(bool on) {
    auto wire = [on](const DisplayObjectRef& target, const char* type, const FunctionRef& handler) {
        if (!target || !handler) return;
        if (on) target->addEventListener(type, handler);
        else target->removeEventListener(type, handler);
    };
    wire(_enterGame, MouseEvent::CLICK, _enterGameHandler);
    wire(_inputTxt, KeyboardEvent::KEY_UP, _enterGameHandler);
    wire(_backBtn, MouseEvent::CLICK, _backHandler);
    if (_inputTxt) wire(_inputTxt, Event::CHANGE, Function::bind(self<InputNameView>(), &InputNameView::onTextChange));
}

// The live limit, on every change the player makes in the field.
void InputNameView::onTextChange(Event&) {
    if (!_inputTxt) return;
    LiveLimit limit = liveLimit(_inputTxt->text(), _txtChange);
    if (limit.restore) {
        _inputTxt->setText(limit.accepted);
        const int end = _inputTxt->length();
        _inputTxt->setSelection(end, end);
    }
    _txtChange = std::move(limit.accepted);
}

std::string InputNameView::nickName() const { return _inputTxt ? _inputTxt->text() : std::string(); }

void InputNameView::setAlertTxt(const std::string& text) {
    if (_alertTxt) _alertTxt->setText(text);
}

std::string InputNameView::alertText() const { return _alertTxt ? _alertTxt->text() : std::string(); }

void InputNameView::setBtnEnable(bool enable) {
    if (_enterGame) _enterGame->setEnable(enable);
    if (_backBtn) _backBtn->setEnable(enable);
}

void InputNameView::setOtherVisible(bool visible) {
    for (const DisplayObjectRef& part :
         {DisplayObjectRef(_roleNameImg), DisplayObjectRef(_inputBack), DisplayObjectRef(_inputTxt),
          DisplayObjectRef(_alertTxt), DisplayObjectRef(_enterGame), DisplayObjectRef(_backBtn)})
        if (part) part->setVisible(visible);
}

void InputNameView::dispose() {
    if (isDie) return;
    auto keep = self<InputNameView>();
    listen(false);
    for (const ObjectRef& part :
         {ObjectRef(_back), ObjectRef(_roleNameImg), ObjectRef(_inputBack), ObjectRef(_inputTxt), ObjectRef(_alertTxt),
          ObjectRef(_enterGame), ObjectRef(_backBtn)})
        if (part) ObjectUtils::disposeObject(part);
    _back.reset();
    _roleNameImg.reset();
    _inputBack.reset();
    _inputTxt.reset();
    _alertTxt.reset();
    _enterGame.reset();
    _backBtn.reset();
    _enterGameHandler.reset();
    _backHandler.reset();
    if (auto p = parent()) p->removeChild(keep);
    Component::dispose();
}

ClassRef InputNameView::declareClass(ApplicationDomain& domain) {
    using V = InputNameView;
    return ClassBuilder<V>(kClassName)
        .base(Component::kClassName)
        .factory([](const Args& a) { return Component::create<V>(argAt(a, 0).toFunction(), argAt(a, 1).toFunction()); },
                 2)
        .property("nickName", &V::nickName)
        .property("inputTxt", &V::inputTxt)
        .property("enterGame", &V::enterGame)
        .writeOnlyProperty("alertTxt", &V::setAlertTxt)
        .method("setBtnEnable", &V::setBtnEnable)
        .method("setOtherVisible", &V::setOtherVisible)
        .method("dispose", &V::dispose)
        .registerIn(domain);
}

} // namespace register_
