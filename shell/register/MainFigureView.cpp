#include "shell/register/MainFigureView.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/FrameworkDomain.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/utils/ObjectUtils.h"
#include "platform/core/ByteArray.h"
#include "platform/core/Events.h"
#include "platform/core/Record.h"
#include "platform/display/Stage.h"
#include "platform/loader/ByName.h"
#include "platform/net/LimitedRequest.h"
#include "platform/net/URLRequest.h"
#include "platform/net/URLVariables.h"
#include "platform/net/UrlPolicy.h"
#include "platform/util/Random.h"
#include "platform/util/Trace.h"
#include "platform/util/Tween.h"
#include "platform/util/XmlObject.h"
#include "shell/manager/ExternalInterfaceManager.h"
#include "shell/register/CreationRules.h"
#include "shell/register/NewbieSPHelper.h"
#include "shell/register/PanelTransition.h"
#include "shell/register/ViewParts.h"

#include <vector>

namespace register_ {

using namespace ambrel;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::ui::ComponentSetting;
using com::quillsen::utils::ObjectUtils;

namespace {

constexpr const char* kView = "MainFigureView";
constexpr int kTextAsBytes = com::quillsen::loader::data::LoaderInfo::TEXT_LOADER;
constexpr int kCreationPriority = 8;

// The word filter, reached by its registered name as the game client
// reaches it: whichever filter the shell's domain defines answers. Without
// one nothing is refused.
WordFilter wordFilter() {
    auto cls = byname::find(com::quillsen::utils::frameworkDomain(), MainFigureView::FILTER_CLASS);
    WordFilter f;
    f.containUnableChar = [cls](const std::string& name) {
        return byname::callStatic(cls, "containUnableChar", {Value(name)}, Value(false)).toBoolean();
    };
    f.filterWrod = [cls](const std::string& name) {
        return byname::callStatic(cls, "filterWrod", {Value(name)}, Value(name)).toString();
    };
    return f;
}

std::string member(const ObjectRef& record, const char* name) {
    const Value v = getMember(record, name);
    return v.isNullish() ? std::string() : v.toString();
}

// Partner notifications in flight: each keeps its request until its
// outcome, which nobody reads, so the screen may go before the answer.
std::vector<LimitedRequestRef>& partnerRequests() {
    static std::vector<LimitedRequestRef> requests;
    return requests;
}

void forgetPartnerRequest(const LimitedRequest* done) {
    auto& all = partnerRequests();
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it->get() == done) {
            all.erase(it);
            return;
        }
}

} // namespace

MainFigureView::MainFigureView(ObjectRef userInfo, FunctionRef renameCallBack, util::XmlElement config)
    : _userInfo(std::move(userInfo)), _renameCallBack(std::move(renameCallBack)), _config(std::move(config)) {}

std::shared_ptr<MainFigureView> MainFigureView::create(const ObjectRef& userInfo, const FunctionRef& renameCallBack,
                                                       const util::XmlElement& config) {
    auto view = std::make_shared<MainFigureView>(userInfo, renameCallBack, config);
    view->build();
    return view;
}

void MainFigureView::build() {
    auto me = self<MainFigureView>();
    _back = parts::bitmap(kView, BACK);
    _backStarEffect = parts::as<MovieClip>(kView, STAR, parts::custom(kView, STAR));
    _infoView = parts::as<RoleInfoView>(kView, INFO_VIEW, parts::custom(kView, INFO_VIEW));
    _chooseView = parts::as<ChooseView>(kView, CHOOSE_VIEW,
                                        parts::custom(kView, CHOOSE_VIEW,
                                                      {Value(Function::bind(me, &MainFigureView::onRoleClick)),
                                                       Value(Function::bind(me, &MainFigureView::onConfirm))}));
    _inputNameView = parts::as<InputNameView>(kView, INPUT_NAME_VIEW,
                                              parts::custom(kView, INPUT_NAME_VIEW,
                                                            {Value(Function::bind(me, &MainFigureView::onEnterGame)),
                                                             Value(Function::bind(me, &MainFigureView::onBack))}));
    if (_inputNameView) _inputNameView->setVisible(false);
    if (_backStarEffect) _backStarEffect->gotoAndPlay(1);
    for (const DisplayObjectRef& part : {_back, DisplayObjectRef(_backStarEffect), DisplayObjectRef(_chooseView),
                                         DisplayObjectRef(_infoView), DisplayObjectRef(_inputNameView)})
        if (part) addChild(part);
    if (_chooseView) _chooseView->initDefault();
}

// --- the handlers the panels call ---

void MainFigureView::onRoleClick(MouseEvent& e) {
    auto tile = std::dynamic_pointer_cast<RoleItem>(e.currentTarget());
    if (!tile || tile == _currentSelectRole) return;
    _preSelectRole = _currentSelectRole;
    _currentSelectRole = tile;
    tile->show();
    if (_preSelectRole) _preSelectRole->hide();
    if (_infoView) _infoView->show(tile->index());
}

void MainFigureView::onConfirm(MouseEvent&) {
    if (!_currentSelectRole || !_inputNameView) return;
    PanelTransition::hide(_chooseView);
    std::weak_ptr<MainFigureView> weak = self<MainFigureView>();
    PanelTransition::show(_inputNameView, NAME_X, NAME_Y, [weak] {
        auto me = weak.lock();
        if (!me || !me->_inputNameView) return;
        auto field = me->_inputNameView->inputTxt();
        if (auto s = me->stage(); s && field) s->setFocus(field);
    });
}

void MainFigureView::onBack(MouseEvent&) {
    if (!_chooseView) return;
    PanelTransition::hide(_inputNameView);
    PanelTransition::show(_chooseView, CHOOSE_X, CHOOSE_Y);
}

void MainFigureView::onEnterGame(Event& e) {
    if (!_inputNameView) return;
    if (auto* key = dynamic_cast<KeyboardEvent*>(&e); key && key->keyCode != Keyboard::ENTER) return;
    // One creation request at a time: the enter button is disabled while one
    // is pending, and Enter acts only while it is enabled.
    if (auto enter = _inputNameView->enterGame(); enter && !enter->enable()) return;
    checkAndSend();
}

// --- the name check and the creation request ---

void MainFigureView::checkAndSend() {
    if (!_currentSelectRole) return;
    NameCheck check = checkName(_inputNameView->nickName(), wordFilter());
    _nickName = check.nickName;
    if (check.verdict != NameVerdict::Passed) {
        showAlert(alertIds(check.verdict));
        return;
    }
    setEnterEnabled(false);
    sendCreation();
}

void MainFigureView::sendCreation() {
    const std::string base = ComponentSetting::REQUEST_PATH;
    const auto role = roleValues(_currentSelectRole->index());
    // No request goes anywhere but to the game's web services.
    if (!role || !UrlPolicy::allowedScheme(UrlPolicy::scheme(base))) {
        onCreationAnswer(Value(), Value());
        return;
    }
    auto vars = std::make_shared<URLVariables>();
    vars->set("client", manager::DesktopManager::Instance()->isDesktop() ? "true" : "false");
    vars->set("userid", member(_userInfo, "userId"));
    vars->set("username", member(_userInfo, "user"));
    vars->set("playfb", member(_userInfo, "playfb"));
    // As typed: the server trims the outer blanks before its own checks.
    vars->set("nickname", _inputNameView->nickName());
    vars->set("sex", std::to_string(role->sex));
    vars->set("camp", "1");
    vars->set("icon", std::to_string(role->icon));
    vars->set("site", member(_userInfo, "site"));
    vars->set("key", member(_userInfo, "key"));
    vars->set("ran", numberToString(util::Random::global().random()));
    com::quillsen::loader::LoadCaps caps;
    caps.bytes = kMaxAnswerBytes;
    LoaderManagerII::instance()->load(base + CREATION_SERVICE, kTextAsBytes, kCreationPriority,
                                      Function::bind(self<MainFigureView>(), &MainFigureView::onCreationAnswer),
                                      nullptr, nullptr, Value(), vars, URLRequestMethod::GET, false, caps);
}

void MainFigureView::onCreationAnswer(const Value&, const Value& content) {
    if (disposed_ || !_inputNameView) return;
    std::optional<std::string> body;
    if (auto bytes = content.as<ByteArray>()) body = std::string(bytes->bytes.begin(), bytes->bytes.end());
    else if (content.isString()) body = content.toString();
    const CreationAnswer answer = classifyAnswer(body);
    if (answer.success) {
        created();
        return;
    }
    _inputNameView->setAlertTxt(answer.message);
    setEnterEnabled(true);
}

void MainFigureView::created() {
    // A hosting page would be told of the new player first ("playercreated",
    // "setFirstLeave", "CompleteRegistration"); an application on a device
    // has no page (ExternalInterface.available is false), so nothing is called.
    notifyPartner();
    _inputNameView->setBtnEnable(false);
    const bool skip = getMember(_userInfo, "isSkipNewbie").toBoolean();
    NewbieSPHelper::saveNoviceProcess(_userInfo, skip ? NewbieSPHelper::NEWBIE_GOTOCASTLE : 0,
                                      Function::bind(self<MainFigureView>(), &MainFigureView::onNoviceSaved));
}

// A guarded step: whatever fails here is traced and the creation goes on.
void MainFigureView::notifyPartner() {
    try {
        const auto address = partnerNotifyAddress(_config, member(_userInfo, "site"));
        if (!address) return;
        auto vars = std::make_shared<URLVariables>();
        vars->set("username", member(_userInfo, "user"));
        vars->set("site", member(_userInfo, "site"));
        vars->set("type", "4");
        vars->set("rnd", numberToString(util::Random::global().random()));
        auto request = std::make_shared<URLRequest>(*address);
        request->data = Value(vars);
        auto limited = std::make_shared<LimitedRequest>();
        limited->maxBodyBytes = kMaxAnswerBytes;
        limited->timeoutMs = kPartnerTimeoutMs;
        LimitedRequest* raw = limited.get();
        auto done = Function::make([raw] { forgetPartnerRequest(raw); });
        for (const char* outcome : {Event::COMPLETE, IOErrorEvent::IO_ERROR, SecurityErrorEvent::SECURITY_ERROR,
                                    RequestTimeoutEvent::REQUEST_TIMEOUT})
            limited->addEventListener(outcome, done);
        partnerRequests().push_back(limited);
        limited->load(request);
    } catch (const std::exception& e) {
        util::trace(std::string("MainFigureView: the partner notification was not sent: ") + e.what());
    }
}

void MainFigureView::onNoviceSaved(const Value&) {
    if (disposed_) return;
    if (_inputNameView) _inputNameView->setOtherVisible(false);
    auto callBack = std::move(_renameCallBack);
    _renameCallBack.reset();
    if (callBack) callBack->callGuarded();
}

void MainFigureView::showAlert(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids) text += alertText(id);
    _inputNameView->setAlertTxt(text);
}

void MainFigureView::setEnterEnabled(bool enable) {
    if (auto enter = _inputNameView->enterGame()) enter->setEnable(enable);
}

void MainFigureView::dispose() {
    if (disposed_) return;
    disposed_ = true;
    auto keep = self<MainFigureView>();
    for (const ObjectRef& part : {ObjectRef(_back), ObjectRef(_backStarEffect), ObjectRef(_infoView),
                                  ObjectRef(_chooseView), ObjectRef(_inputNameView)}) {
        if (!part) continue;
        util::Tween::killTweensOf(part);
        ObjectUtils::disposeObject(part);
    }
    _back.reset();
    _backStarEffect.reset();
    _infoView.reset();
    _chooseView.reset();
    _inputNameView.reset();
    _currentSelectRole.reset();
    _preSelectRole.reset();
    _userInfo.reset();
    _renameCallBack.reset();
    if (auto p = parent()) p->removeChild(keep);
}

ClassRef MainFigureView::declareClass(ApplicationDomain& domain) {
    using V = MainFigureView;
    return ClassBuilder<V>(kClassName)
        .base(Sprite::kClassName)
        .factory(
            [](const Args& a) {
        const Value config = argAt(a, 2);
        return create(argAt(a, 0).toObject(), argAt(a, 1).toFunction(),
                      config.isNullish() ? util::XmlElement() : xmlFromValue(config));
            },
            3)
        .method("dispose", &V::dispose)
        .property("nickName", &V::nickName)
        .staticConstant("MAX_LENGTH", MAX_LENGTH)
        .staticConstant("MIN_LENGTH", MIN_LENGTH)
        .registerIn(domain);
}

} // namespace register_
