/*
 * Fetches the client's files in the background, one set after another, with all progress kept in a
 * single Preload object reached through state(). setup stores the configuration; load waits for
 * MD5Installer and then enters the chain of creationSet, normalSet, startClientLoader, onCoreUi
 * and otherSet. Each set gives Preload::run its requests and the function to go on with after the
 * last answer. Between the normal and the other set the chain waits for an event of the client's
 * loader, not for a count.
 */
#include "shell/LoginPreload.h"

#include "shell/MD5Installer.h"
#include "shell/NormalLuncher.h"
#include "shell/RegisterLuncher.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/loader/ByName.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Trace.h"
#include "platform/util/XmlObject.h"

#include <array>
#include <functional>
#include <vector>

namespace shell {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::LoadCaps;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;

namespace {

struct Request {
    std::string url;
    int type = LoaderInfo::BYTE_LOADER;
    LoadCaps caps;
};

// The preload's state: one per run, an object so that its listener on the
// client's start-up loader is a binding of its own method.
class Preload : public Object {
public:
    util::XmlElement config;
    RecordRef userInfo;
    ObjectRef load; // the movie's load record handed to the client's parser
    std::array<bool, 3> started{}, done{};
    std::function<void()> next;
    std::size_t needed = 0, counted = 0;
    // Number of the latest stage run. An answer or finish carrying another number is ignored, so
    // an overtaken stage can neither count nor run next.
    std::uint64_t generation = 0;
    std::shared_ptr<EventDispatcher> startupLoader;
    FunctionRef coreUiListener;

    void run(LoginPreload::Stage stage, const std::vector<Request>& requests, std::function<void()> whenDone);
    void onCoreUi();
};

std::shared_ptr<Preload>& state() {
    static std::shared_ptr<Preload> s = std::make_shared<Preload>();
    return s;
}

void normalSet();
void otherSet();

// Starts a stage unless it was started before, and calls whenDone after as many answers as
// requests. The normal set has two: the first answer makes counted 1, the second makes it 2, equal
// to needed, and finish runs. next and counted are shared, so a new stage replaces what an earlier
// one still waited for.
void Preload::run(LoginPreload::Stage stage, const std::vector<Request>& requests, std::function<void()> whenDone) {
    const auto i = static_cast<std::size_t>(stage);
    if (started[i]) return;
    started[i] = true;
    next = std::move(whenDone);
    // Set before the first request goes out, so an answer given inside load is compared with the
    // full number.
    needed = requests.size();
    counted = 0;
    const std::uint64_t gen = ++generation;
    auto finish = [i, gen] {
        auto s = state();
        if (s->generation != gen || s->done[i]) return;
        s->done[i] = true;
        // Moved out before the call: whenDone may start the next stage, which stores its own next,
        // or be dispose, which clears it.
        auto call = std::move(s->next);
        s->next = nullptr;
        if (call) call();
    };
    if (needed == 0) return finish();
    for (const auto& r : requests) {
        // A failed request is answered with no data and counts as well.
        auto count = Function::make([gen, finish](const Args&) -> Value {
            auto s = state();
            if (s->generation == gen && ++s->counted == s->needed) finish();
            return Value();
        });
        URLVariablesRef vars;
        if (LoaderInfo::isTextType(r.type)) {
            vars = std::make_shared<URLVariables>();
            vars->set("rnd", numberToString(ComponentSetting::LOGIN_RND));
        }
        LoaderManagerII::instance()->load(r.url, r.type, LoginPreload::kPriority, count, nullptr, nullptr, Value(),
                                          vars, "GET", false, r.caps);
    }
}

void creationSet() {
    std::vector<Request> requests;
    for (const auto& r : RegisterLuncher::creationResources()) requests.push_back({r.url, r.type, r.caps});
    state()->run(LoginPreload::Stage::Creation, requests, normalSet);
}

// The client's config parser and start-up loader, by name in the game code
// domain; the loader's "coreUILoadComplete" starts the other set.
void startClientLoader() {
    auto s = state();
    byname::attempt("LoginPreload: the client's start-up loader did not start", [&] {
        auto domain = DisplayLoader::codeDomain();
        auto parser = byname::find(domain, NormalLuncher::CONFIG_PARSER_CLASS);
        auto loaderClass = byname::find(domain, NormalLuncher::STARTUP_LOADER_CLASS);
        if (!parser || !loaderClass) throw std::runtime_error("the client's classes are not defined");
        if (!parser->getStatic("isInit").toBoolean()) parser->callStatic("paras", {toValue(s->config), Value(s->load)});
        auto loader = std::dynamic_pointer_cast<EventDispatcher>(loaderClass->getStatic("instance").toObject());
        if (!loader) throw std::runtime_error("the start-up loader has no instance");
        s->startupLoader = loader;
        s->coreUiListener = Function::bind(s, &Preload::onCoreUi);
        // Added before start is called, so an event dispatched during that call is not missed.
        loader->addEventListener(LoginPreload::CORE_UI_LOAD_COMPLETE, s->coreUiListener);
        callMember(loader, "start", {Value(s->userInfo), toValue(s->config), Value(true)});
    });
}

void normalSet() {
    state()->run(
        LoginPreload::Stage::Normal,
        {{ComponentSetting::getUIConfigZIPPath(), LoaderInfo::BYTE_LOADER, {NormalLuncher::kMaxArchiveBytes, 0}},
         {ComponentSetting::getProjectSourcePath(NormalLuncher::CORE_CODE), LoaderInfo::MODULE_LOADER, {}}},
        startClientLoader);
}

void Preload::onCoreUi() {
    if (startupLoader && coreUiListener)
        startupLoader->removeEventListener(LoginPreload::CORE_UI_LOAD_COMPLETE, coreUiListener);
    startupLoader.reset();
    coreUiListener.reset();
    otherSet();
}

// The module names are static members of a client class. If one cannot be read, nothing of this
// stage is requested, OTHER_CODE included, and the stage is not marked as started.
void otherSet() {
    std::vector<Request> requests;
    const bool named = byname::attempt("LoginPreload: the client's UI module names are not there", [&] {
        auto types = byname::find(DisplayLoader::codeDomain(), NormalLuncher::UIMODULE_TYPES_CLASS);
        if (!types) throw std::runtime_error(std::string(NormalLuncher::UIMODULE_TYPES_CLASS) + " is not defined");
        for (const char* name : {"CORE", "ARMY"})
            requests.push_back(
                {ComponentSetting::getUISourcePath(types->getStatic(name).toString()), LoaderInfo::MODULE_LOADER, {}});
    });
    if (!named) return;
    requests.push_back(
        {ComponentSetting::getProjectSourcePath(LoginPreload::OTHER_CODE), LoaderInfo::MODULE_LOADER, {}});
    state()->run(LoginPreload::Stage::Other, requests, LoginPreload::dispose);
}

} // namespace

void LoginPreload::setup(const util::XmlElement& config, const RecordRef& userInfo, const ObjectRef& movieLoad) {
    auto s = state();
    s->config = config;
    s->userInfo = userInfo;
    s->load = movieLoad;
}

void LoginPreload::load(bool fromRegister) {
    auto s = state();
    if (!s->config) {
        util::trace("LoginPreload: load before setup; nothing is preloaded");
        return;
    }
    // When the list is already in, the lambda runs inside this call. MD5Installer holds one
    // completion: a second load before the list arrives replaces the first, and its fromRegister
    // decides where the chain begins.
    MD5Installer::setup(s->config, [fromRegister] {
        if (fromRegister) creationSet();
        else normalSet();
    });
}

// The started and done flags stay, so a later setup and load do not repeat a stage; reset clears
// them. A stage in progress is still marked done on its last answer but leads to nothing.
void LoginPreload::dispose() {
    auto s = state();
    s->config = util::XmlElement();
    s->userInfo.reset();
    s->load.reset();
    s->next = nullptr;
}

bool LoginPreload::started(Stage stage) { return state()->started[static_cast<std::size_t>(stage)]; }
bool LoginPreload::done(Stage stage) { return state()->done[static_cast<std::size_t>(stage)]; }

void LoginPreload::reset() {
    // A reference, because the shared object itself is replaced below. The old listener comes off
    // first: onCoreUi leads to otherSet, which works on state() and would start a stage in the new
    // object.
    auto& s = state();
    if (s->startupLoader && s->coreUiListener)
        s->startupLoader->removeEventListener(CORE_UI_LOAD_COMPLETE, s->coreUiListener);
    s = std::make_shared<Preload>();
}

ClassRef LoginPreload::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Object>(kClassName)
        .staticMethodRaw(
            "setup",
            [](const Args& a) {
        LoginPreload::setup(xmlFromValue(argAt(a, 0)), argAt(a, 1).as<Record>());
        return Value();
            })
        .staticMethodRaw(
            "load",
            [](const Args& a) {
        // A missing or null argument means the registration path; only a value that converts to
        // false skips the creation set.
        LoginPreload::load(a.empty() || argAt(a, 0).isNullish() ? true : argAt(a, 0).toBoolean());
        return Value();
            })
        .staticMethodRaw(
            "dispose",
            [](const Args&) {
        LoginPreload::dispose();
        return Value();
            })
        .registerIn(domain);
}

} // namespace shell
