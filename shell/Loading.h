#pragma once
// The document class of the shell movie "Loading_android": reads the start
// parameters into the login record, fetches the configuration document,
// settles the language, the site and its RSA key, fetches the role list,
// logs in (showing the queue panel while queued) and then takes the normal
// start path to the client launch, or, for an account without a character,
// the new-account path (character creation first). Every failure ends with a
// text in the centre message field.
#include "shell/CrytoUtils.h"
#include "shell/TextRequest.h"
#include "shell/queue/LoginQueue.h"
#include "shell/queue/LoginQueueView.h"

#include "platform/core/Record.h"
#include "platform/core/Timer.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/util/Xml.h"

#include <optional>
#include <string>
#include <vector>

namespace ambrel {
class ApplicationDomain;
class Stage;
}

namespace shell {

class NormalLuncher;

class Loading : public ambrel::Sprite {
public:
    static constexpr const char* kClassName = "Loading";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static constexpr std::uint64_t kMaxConfigBytes = 1u << 20;
    static constexpr std::uint64_t kMaxAnswerBytes = 64u * 1024;
    static constexpr double kLeaveMs = 3000;
    static constexpr const char* kConfigFailed = "Load config file fail! Please try again later!";
    static constexpr const char* kSelectListFailed = "Load selectList fail! Please try again later!";
    static constexpr const char* kLoginFailed = "Load selectList fail! please try again later!";
    static constexpr const char* kRedirect = "，Redirecting to login screen in 3 seconds...";
    static constexpr const char* kErrorType = "SELECTLIST_LOAD_ERROR";

    // The start parameters the movie was loaded with (set when its module registers).
    static void setParameters(const ambrel::RecordRef& parameters);
    // The shell of this run (tests and the headless road read it by name).
    static std::shared_ptr<Loading> current();

    Loading() = default;
    void build();

    const ambrel::RecordRef& userInfo() const { return userInfo_; }
    const ambrel::util::XmlElement& config() const { return cfg_; }
    std::string message() const { return centre_ ? centre_->text() : std::string(); }
    bool messageShown() const { return centre_ && centre_->parent() != nullptr; }
    const std::string& step() const { return step_; }
    const std::string& siteAddress() const { return siteAddress_; }
    bool queueShown() const { return queueView_ != nullptr; }
    int loginTries() const { return queue_ ? queue_->tries() : loginTries_; }

    // The sell-click fix: on every click that reaches the stage (capture
    // phase), while the client's bag sells, a click on a bag cell sells the
    // item through the client's own "SELL_GOODS" or shows its refusal tip.
    // Client names are looked up in the game code domain, each guarded.
    void sellClickFix(ambrel::Event& e);
    void sellTip(const std::string& translationId);
    // "n=<count> " and the top-most objects under the stage point, each with
    // its bag-cell chain (at most kMaxDumped named).
    static std::string dumpUnderPoint(const ambrel::Stage& stage, double stageX, double stageY);
    static constexpr std::size_t kMaxDumped = 50;
    static constexpr int kCellChain = 8;

    // The test bridge (start parameter dbg "1"): four page callbacks that
    // read the display tree and a few facts of the running game.
    void tavSetup();
    static std::string tavTree(const ambrel::Stage& stage, const std::string& maxDepth, const std::string& filter,
                               const std::string& mode);
    static std::string tavAt(const ambrel::Stage& stage, const std::string& x, const std::string& y);
    static std::string tavGet(const std::string& key);
    static constexpr int kTreeDepth = 14, kMaxTreeDepth = 64;
    static constexpr std::size_t kMaxTreeLines = 6000, kMaxTreeVisits = 100000, kMaxTextChars = 500;
    static constexpr std::size_t kMaxAnswerBytesOfTree = 4u << 20;
    static constexpr std::size_t kMaxAtLines = 10, kClickableSteps = 40, kMaxPathSegments = 60;

    // The pure steps, public for their table tests.
    static void configConvertToHTTPS(const ambrel::util::XmlElement& root);
    static std::vector<std::string> offeredLanguages(const ambrel::util::XmlElement& config);
    static std::string drawTempPassword();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void init();
    void placeMessage();
    void showMessage(const std::string& text);
    void leaveLater();
    void returnHome();

    void loadConfig();
    void onConfig(const std::string& text);
    void configFailed(const std::string& why);
    bool chooseLanguage();
    void onLanguageChosen(const std::string& code);
    bool setRSAKey();
    ambrel::util::XmlElement siteNode(const std::string& site) const;
    void loadSelectList();
    void onSelectList(const std::string& text);
    void loadLogin();
    void showError(const std::string& text, int kind, std::int64_t time, int position, int total);
    void onLoginNetworkFailure(const std::string& why);
    void disposeQueueView();
    void onLoginComplete(const ambrel::util::XmlElement& answer);
    void checkLunch();
    void loadBackground();
    void lunchNormal(const ambrel::Value& record);
    void lunchRegister();
    ambrel::ObjectRef movieLoad() const;

    std::string param(const std::string& name) const;

    bool started_ = false;
    std::string step_ = "created";
    ambrel::RecordRef userInfo_;
    std::optional<ambrel::util::Xml> doc_;
    ambrel::util::XmlElement cfg_;
    std::string requestPath_, siteAddress_;
    std::vector<std::string> languages_;
    bool ask_ = false, save_ = true;
    std::optional<RsaKey> rsaKey_;
    ambrel::TextFieldRef centre_;
    TextRequestRef request_;
    queue::LoginQueueRef queue_;
    std::shared_ptr<queue::LoginQueueView> queueView_;
    std::shared_ptr<ambrel::Timer> leave_;
    ambrel::FunctionRef resize_;
    int loginTries_ = 0;
};

// The shell's classes reached by name, in the domain its module is loaded into,
// which becomes the code domain of every module the shell loads.
void registerShellClasses(const std::shared_ptr<ambrel::ApplicationDomain>& domain);

} // namespace shell
