/*
 * Runs the path of a new account: four downloads at once, their set-up after the last answer, the
 * creation screen, then the game launch behind a loading panel. Flags move the path forward only:
 * setUp_ ends the download phase, created_ lets the launch begin once, and over_ turns late
 * callbacks away. The path ends either through unloadPath, which reports and completes, or through
 * fail, which shows a message; both tear everything down first. A static slot keeps the path
 * alive, while its request and launch callbacks hold it weakly.
 */
#include "shell/RegisterLuncher.h"

#include "shell/LaunchRules.h"
#include "shell/LoginPreload.h"
#include "shell/MaxLoadingII.h"
#include "shell/NormalLuncher.h"
#include "shell/loading/SmallLoading.h"
#include "shell/manager/AgentFilterManager.h"
#include "shell/manager/FilterWordManager.h"
#include "shell/manager/LanguageMgr.h"
#include "shell/register/MainFigureView.h"
#include "shell/register/RegisterUIConfig.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/FilterWordAnalyzer.h"
#include "framework/loader/LanguageAnalyzer.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/ui/core/ComponentFactory.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/utils/ObjectUtils.h"

#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/display/Graphics.h"
#include "platform/loader/ByName.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"
#include "platform/util/XmlObject.h"

#include <cmath>

namespace shell {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;
using com::quillsen::ui::LayerManager;
using com::quillsen::utils::ObjectUtils;
using loading::SmallLoading;

namespace {

std::shared_ptr<RegisterLuncher>& currentSlot() {
    static std::shared_ptr<RegisterLuncher> one;
    return one;
}

// Looks in the game code domain, the same one in which NormalLuncher finds the client's classes.
ClassRef classNamed(const char* name) { return byname::find(DisplayLoader::codeDomain(), name); }

// The delivered content of a text request as text: a type-5 text arrives as
// a string, a type-7 one as bytes (read as UTF-8); nothing when it failed.
std::optional<std::string> deliveredText(const Value& content) {
    // An empty text that arrived is still a value; only content of another kind gives nullopt,
    // which the set-up steps take as not delivered.
    if (content.isString()) return content.toString();
    if (auto bytes = content.as<ByteArray>()) return util::sanitizeUtf8(bytes->toText());
    return std::nullopt;
}

} // namespace

std::vector<RegisterLuncher::Resource> RegisterLuncher::creationResources() {
    // The language table is plain text in debug and compressed otherwise; the other three types
    // are fixed.
    const int languageType = DisplayLoader::isDebug() ? LoaderInfo::TEXT_LOADER : LoaderInfo::COMPRESS_TEXT_LOADER;
    // A compressed text is capped by what it inflates to; its download cannot
    // be much larger than that and still inflate within the cap.
    auto textCaps = [](int type, std::uint64_t cap) -> com::quillsen::loader::LoadCaps {
        // The first cap is for the download, the second for the inflated text. An inflated cap of
        // 64000 allows a download of 64000 + 1000 + 1024 = 66024 bytes. Plain text has nothing to
        // inflate, so its second cap is 0.
        if (type == LoaderInfo::COMPRESS_TEXT_LOADER) return {cap + cap / 64 + 1024, cap};
        return {cap, 0};
    };
    return {
        {Role::Module, ComponentSetting::getUISourcePath(UIMODULE_NAME), LoaderInfo::MODULE_LOADER, {}},
        {Role::WordList, ComponentSetting::ZhanPath(), LoaderInfo::COMPRESS_TEXT_LOADER,
         textCaps(LoaderInfo::COMPRESS_TEXT_LOADER, kMaxWordListBytes)},
        {Role::AgentList, ComponentSetting::AgentZhanPath(), LoaderInfo::TEXT_LOADER,
         textCaps(LoaderInfo::TEXT_LOADER, kMaxAgentListBytes)},
        {Role::Language, ComponentSetting::LanguagePath(), languageType, textCaps(languageType, kMaxLanguageBytes)},
    };
}

std::optional<int> RegisterLuncher::viewProgress(double loaded, double total, int done, int needed) {
    auto r = downloadRatio(loaded, total);
    if (!r || needed <= 0) return std::nullopt;
    // The upper half of the bar, scaled by the requests already answered. With 2 of 4 done and the
    // current one half loaded, 50 + 50 * (0.5 * 2 / 4) = 62.5 is cut to 62; with none done it
    // stays at 50. The ratio comes first, which keeps the division from being one of integers.
    const double v = 50 + 50 * (*r * done / needed);
    return std::isfinite(v) ? std::optional<int>(static_cast<int>(std::trunc(v))) : std::nullopt;
}

// Nothing is returned when no node names the site, so the caller can leave the setting alone. A
// node that does name it gives false unless its switch reads exactly "true", and the last such
// node wins.
std::optional<bool> RegisterLuncher::filterTrimOf(const util::XmlElement& config, const std::string& site) {
    std::optional<bool> trim;
    if (!config) return trim;
    for (const auto& node : config.descendants("NODE")) {
        if (node.attribute("site").value_or("") != site) continue;
        auto switches = node.child("SWITCHS");
        trim = switches && switches.attribute("FILTER_TRIM").value_or("") == "true";
    }
    return trim;
}

std::shared_ptr<RegisterLuncher> RegisterLuncher::current() { return currentSlot(); }

std::shared_ptr<RegisterLuncher> RegisterLuncher::lunch(const util::XmlElement& config, const RecordRef& userInfo,
                                                        const std::shared_ptr<Stage>& stage, bool showRegister,
                                                        std::function<void()> complete, Report report) {
    auto l = std::make_shared<RegisterLuncher>();
    l->config_ = config;
    l->userInfo_ = userInfo;
    l->stage_ = stage;
    l->complete_ = std::move(complete);
    l->report_ = std::move(report);
    // The path keeps itself until it is torn down.
    currentSlot() = l;
    // One of the two views is used and the other pointer stays null, which is how later steps tell
    // them apart. The registration view is made now but shown only after the delay.
    if (showRegister) {
        l->register_ = RegisterLoading::instance();
        l->register_->showLater(kShowDelayMs);
    } else {
        l->small_ = SmallLoading::Instance();
    }
    l->reportStep("register");
    const auto resources = creationResources();
    // Set before the first request: should an answer come back at once, onResource already has the
    // right count to compare with.
    l->needed_ = static_cast<int>(resources.size());
    for (const auto& r : resources) l->request(r);
    return l;
}

void RegisterLuncher::request(const Resource& resource) {
    auto weak = weakSelf<RegisterLuncher>();
    const Role role = resource.role;
    auto done = Function::make([weak, role](const Args& a) -> Value {
        if (auto me = weak.lock()) me->onResource(role, argAt(a, 1));
        return Value();
    });
    auto progress = Function::make([weak](const Args& a) -> Value {
        if (auto me = weak.lock()) me->onProgress(a);
        return Value();
    });
    URLVariablesRef vars;
    // Text requests carry the same rnd value for the whole login, unlike the core's retries, which
    // draw a new one each time. The module is asked for without variables.
    if (LoaderInfo::isTextType(resource.type)) {
        vars = std::make_shared<URLVariables>();
        vars->set("rnd", numberToString(ComponentSetting::LOGIN_RND));
    }
    LoaderManagerII::instance()->load(resource.url, resource.type, kPriority, done, progress, nullptr, Value(), vars,
                                      "GET", false, resource.caps);
}

void RegisterLuncher::toView(int percent) {
    if (small_) small_->setProgress(percent);
    if (register_) register_->setProgress(percent);
}

// A path that runs through reports "register", "creation", "launch" and "client", in that order.
void RegisterLuncher::reportStep(const std::string& step) {
    if (report_.step) report_.step(step);
}

void RegisterLuncher::onProgress(const Args& a) {
    // Once set-up has begun the loading view may be gone and the percent means nothing, so late
    // progress is dropped.
    if (setUp_ || over_) return;
    auto info = argAt(a, 0).as<LoaderInfo>();
    if (!info) return;
    if (auto v = viewProgress(info->bytesLoaded, info->bytesTotal, done_, needed_)) toView(*v);
}

void RegisterLuncher::onResource(Role role, const Value& content) {
    if (setUp_ || over_) return;
    // A text that did not arrive is traced by its set-up step.
    auto text = deliveredText(content);
    switch (role) {
    // The module's content is not kept; setupResources checks instead that its class is defined.
    case Role::Module: break;
    case Role::WordList: wordList_ = std::move(text); break;
    case Role::AgentList: agentList_ = std::move(text); break;
    case Role::Language: language_ = std::move(text); break;
    }
    // Each request answers once, so the four answers set up once, also when
    // two of the addresses are the same.
    if (++done_ == needed_) setupResources();
}

void RegisterLuncher::setupResources() {
    setUp_ = true;
    // The one resource the path cannot do without. A text that did not arrive only leaves its own
    // step undone.
    if (!classNamed(BACK_CLASS)) {
        util::trace(std::string("RegisterLuncher: the UI module did not define ") + BACK_CLASS);
        return fail(kNoCreation);
    }
    setupTrim();
    setupWordFilter();
    setupLanguage();
    setupAgentFilter();
    setupSheet();
    auto weak = weakSelf<RegisterLuncher>();
    auto start = [weak](const Value&) {
        if (auto me = weak.lock()) me->showRegisterView();
    };
    // The loading view leaves first and then calls start. With neither view there is nothing to
    // wait for, and start runs directly.
    if (small_) small_->exit(start);
    else if (register_) register_->exit(start);
    else start(Value());
}

// One set-up step: whatever it throws is traced and the next step runs.
void RegisterLuncher::setUpStep(const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        util::trace(std::string("RegisterLuncher: ") + what + " was not set up: " + e.what());
    }
}

void RegisterLuncher::setupTrim() {
    // Without a node for this site the trim setting stays as it was.
    if (auto trim = filterTrimOf(config_, ComponentSetting::SITE)) manager::FilterWordManager::setFilterTrim(*trim);
}

void RegisterLuncher::setupWordFilter() {
    setUpStep("the word filter", [&] {
        // A filter set up earlier in the run is kept, and the delivered list is then not looked
        // at.
        if (manager::FilterWordManager::hasSetup()) return;
        // Thrown to reach setUpStep, which traces it and lets the path go on.
        if (!wordList_) throw std::runtime_error("the word list did not arrive");
        auto setup = Function::make([](const Args& a) -> Value {
            if (auto analyzer = argAt(a, 0).as<com::quillsen::loader::FilterWordAnalyzer>())
                manager::FilterWordManager::setup(*analyzer);
            return Value();
        });
        std::make_shared<com::quillsen::loader::FilterWordAnalyzer>(setup)->analyze(Value(*wordList_));
    });
}

void RegisterLuncher::setupLanguage() {
    setUpStep("the translation table", [&] {
        if (manager::LanguageMgr::hasSetup()) return;
        if (!language_) throw std::runtime_error("the translation table did not arrive");
        auto setup = Function::make([](const Args& a) -> Value {
            manager::LanguageMgr::setup(argAt(a, 0));
            return Value();
        });
        std::make_shared<com::quillsen::loader::LanguageAnalyzer>(setup)->analyze(Value(*language_));
    });
}

void RegisterLuncher::setupAgentFilter() {
    setUpStep("the agent word filter", [&] {
        if (manager::AgentFilterManager::hasSetup()) return;
        if (!agentList_) throw std::runtime_error("the agent word list did not arrive");
        // This list goes to its manager as raw text, with no analyzer between as for the other
        // two.
        manager::AgentFilterManager::Instance()->setup(Value(*agentList_));
    });
}

void RegisterLuncher::setupSheet() {
    setUpStep("the creation screen's style sheet", [&] {
        // The sheet comes from RegisterUIConfig in the program, so it is not among the four
        // downloads.
        com::quillsen::ui::ComponentFactory::Instance()->setup(register_::RegisterUIConfig().getXML().root());
    });
}

void RegisterLuncher::showRegisterView() {
    // The path may have been torn down before the loading view called back.
    if (over_) return;
    // Both views are finished with by now; dropping the pointers keeps tearDown from disposing
    // them again.
    small_.reset();
    register_.reset();
    backdrop_ = std::make_shared<Sprite>();
    auto g = backdrop_->graphics();
    g->beginFill(0x000000, 1);
    // Black from -200 to 1700 across and -200 to 1100 down. It is added before the screen, so that
    // it lies behind it.
    g->drawRect(-200, -200, 1900, 1300);
    g->endFill();
    auto layers = LayerManager::Instance();
    layers->addToLayer(backdrop_, LayerManager::STAGE_TOP_LAYER);
    DisplayObjectRef screen;
    setUpStep("the creation screen", [&] {
        screen = register_::MainFigureView::create(
            userInfo_, Function::bind(self<RegisterLuncher>(), &RegisterLuncher::lunchMaxLoadingII), config_);
    });
    // create may have thrown inside the step above, which leaves screen null. fail then also
    // removes the backdrop.
    if (!screen) return fail(kNoCreation);
    screen_ = screen;
    layers->addToLayer(screen_, LayerManager::STAGE_TOP_LAYER, true, true, LayerManager::NONE_BLOCKGOUND, 0, true);
    reportStep("creation");
    LoginPreload::load(false);
}

void RegisterLuncher::lunchMaxLoadingII() {
    // The screen may call this more than once, but only the first call launches.
    if (created_ || over_ || !screen_) return;
    created_ = true;
    reportStep("launch");
    auto panel = MaxLoadingII::Instance();
    panel->show(std::dynamic_pointer_cast<DisplayObjectContainer>(screen_));
    auto weak = weakSelf<RegisterLuncher>();
    // The launch callbacks hold this path weakly because the path holds the launch: strong
    // pointers both ways would keep the two alive for good.
    launch_ = NormalLuncher::lunch(
        config_, userInfo_, stage_, panel,
        [weak] {
        if (auto me = weak.lock()) me->unloadPath();
        },
        [weak](const std::string& text) {
        if (auto me = weak.lock()) me->fail(text);
    });
}

// Ends the path as a finished launch does, with the "client" step and the complete call. The local
// pointer keeps the path alive meanwhile; without a path nothing happens.
void RegisterLuncher::unload() {
    if (auto l = currentSlot()) l->unloadPath();
}

void RegisterLuncher::tearDown() {
    // Set before anything is disposed, so a callback set off by the disposal finds the path over.
    over_ = true;
    auto keep = self<RegisterLuncher>();
    // A registration view whose show is still pending never appears.
    if (register_) register_->dispose();
    register_.reset();
    if (small_) small_->dispose();
    small_.reset();
    // Asked first, so that a panel is not created just to be hidden.
    if (MaxLoadingII::exists()) MaxLoadingII::Instance()->hide();
    if (backdrop_) ObjectUtils::disposeObject(backdrop_);
    backdrop_.reset();
    if (screen_) {
        // Taken out of the member first. If its disposal throws, that is traced and the screen is
        // still removed from its parent below.
        auto screen = std::move(screen_);
        screen_.reset();
        setUpStep("the creation screen's disposal", [&] { ObjectUtils::disposeObject(screen); });
        if (auto p = screen->parent()) p->removeChild(screen);
    }
    // Gives up only this pointer; a launch still in progress is held by its own slot.
    launch_.reset();
    config_ = util::XmlElement();
    userInfo_.reset();
    stage_.reset();
    if (currentSlot() == keep) currentSlot().reset();
}

void RegisterLuncher::unloadPath() {
    if (over_) return;
    // complete and report are taken into locals because the slot may hold the last pointer to the
    // path, and tearDown empties it. They run after it, so a callback that starts a new path finds
    // the slot free.
    auto complete = std::move(complete_);
    complete_ = nullptr;
    auto report = report_;
    tearDown();
    if (report.step) report.step("client");
    if (complete) complete();
}

void RegisterLuncher::fail(const std::string& text) {
    if (over_) return;
    auto report = report_;
    // A path that fails does not complete; only the message goes out.
    complete_ = nullptr;
    tearDown();
    util::trace("RegisterLuncher: " + text);
    if (report.message) report.message(text);
}

ClassRef RegisterLuncher::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<RegisterLuncher>(kClassName)
        .staticMethodRaw(
            "lunch",
            [](const Args& a) {
        FunctionRef done = argAt(a, 4).toFunction();
        std::function<void()> complete;
        // Without a function complete stays empty, which unloadPath checks for. No report is
        // passed from here, so the steps and the failure message have no receiver.
        if (done) complete = [done] { done->callGuarded(); };
        RegisterLuncher::lunch(xmlFromValue(argAt(a, 0)), argAt(a, 1).as<Record>(), argAt(a, 2).as<Stage>(),
                               argAt(a, 3).toBoolean(), std::move(complete));
        return Value();
            })
        .staticMethodRaw(
            "unload",
            [](const Args&) {
        RegisterLuncher::unload();
        return Value();
            })
        .registerIn(domain);
}

} // namespace shell
