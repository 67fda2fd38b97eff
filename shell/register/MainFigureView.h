#pragma once
// The character creation screen: the backdrop and its stars, the role
// choice panel, the portrait panel and the name panel. The player picks one
// of six roles (a random one of the roles 2, 4 and 6 is picked at the
// start), confirms, types a name and presses the enter button or Enter; the
// name is checked here, then sent to the game's web services
// ("visualizeregister", through the request queue). On success the hosting
// page and a partner portal are told where there are any, the tutorial
// progress is saved and the owner's call-back runs once; a refusal shows
// the server's message and lets the player try again.
//
// The owner (the new-account path) makes it with the login record, its
// call-back and the configuration element, puts it on the stage and
// disposes it when the game client has started.
#include "platform/core/Function.h"
#include "platform/core/Object.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Sprite.h"
#include "platform/util/Xml.h"
#include "shell/register/ChooseView.h"
#include "shell/register/InputNameView.h"
#include "shell/register/RoleInfoView.h"
#include "shell/register/RoleItem.h"

#include <memory>
#include <string>

namespace register_ {

class MainFigureView : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "register.MainFigureView";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr std::int32_t MAX_LENGTH = 12;
    static constexpr std::int32_t MIN_LENGTH = 4;

    static constexpr const char* BACK = "asset.mainloadingii.register.MainFigureBack";
    static constexpr const char* STAR = "asset.mainloadingii.register.MainFigureBackStar";
    static constexpr const char* CHOOSE_VIEW = "mainloadingii.register.ChooseView";
    static constexpr const char* INFO_VIEW = "mainloadingii.register.RoleInfoView";
    static constexpr const char* INPUT_NAME_VIEW = "mainloadingii.register.InputNameView";
    static constexpr const char* FILTER_CLASS = "manager.FilterWordManager";
    static constexpr const char* CREATION_SERVICE = "visualizeregister";
    static constexpr double CHOOSE_X = 342, CHOOSE_Y = 89, NAME_X = 371, NAME_Y = 173;
    static constexpr double kPartnerTimeoutMs = 30000;

    // The screen, built and with its default role picked. `config` is the
    // configuration element (its PARTNER_NOTIFY items); without it no
    // partner is told.
    static std::shared_ptr<MainFigureView> create(const ambrel::ObjectRef& userInfo,
                                                  const ambrel::FunctionRef& renameCallBack,
                                                  const ambrel::util::XmlElement& config = {});

    MainFigureView(ambrel::ObjectRef userInfo, ambrel::FunctionRef renameCallBack, ambrel::util::XmlElement config);

    void dispose();

    // The parts, for the owner and for tests (any of them absent when the
    // UI module lacks its class).
    const ambrel::DisplayObjectRef& back() const { return _back; }
    const ambrel::MovieClipRef& backStarEffect() const { return _backStarEffect; }
    const ChooseViewRef& chooseView() const { return _chooseView; }
    const RoleInfoViewRef& infoView() const { return _infoView; }
    const InputNameViewRef& inputNameView() const { return _inputNameView; }
    const RoleItemRef& currentSelectRole() const { return _currentSelectRole; }
    const RoleItemRef& preSelectRole() const { return _preSelectRole; }
    const std::string& nickName() const { return _nickName; }
    bool disposed() const { return disposed_; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void build();
    void onRoleClick(ambrel::MouseEvent& e);
    void onConfirm(ambrel::MouseEvent& e);
    void onBack(ambrel::MouseEvent& e);
    void onEnterGame(ambrel::Event& e);
    void checkAndSend();
    void sendCreation();
    void onCreationAnswer(const ambrel::Value& info, const ambrel::Value& content);
    void created();
    void notifyPartner();
    void onNoviceSaved(const ambrel::Value& outcome);
    void showAlert(const std::vector<std::string>& ids);
    void setEnterEnabled(bool enable);

    ambrel::ObjectRef _userInfo;
    ambrel::FunctionRef _renameCallBack;
    ambrel::util::XmlElement _config;
    RoleItemRef _currentSelectRole, _preSelectRole;
    std::string _nickName;
    ambrel::DisplayObjectRef _back;
    ambrel::MovieClipRef _backStarEffect;
    ChooseViewRef _chooseView;
    RoleInfoViewRef _infoView;
    InputNameViewRef _inputNameView;
    bool disposed_ = false;
};

using MainFigureViewRef = std::shared_ptr<MainFigureView>;

} // namespace register_
