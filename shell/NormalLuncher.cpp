/*
 * Carries one start of the game client through a chain of callbacks: the core download leads to
 * the style archive, the archive to the client's entry object, and the client's own event to the
 * end of the launch. The view is fed first from download ratios, then from figures read off the
 * client on each frame. A failure of the archive or the client goes through one method, which
 * undoes the client and either begins again at the core or gives up. Download and timer callbacks
 * hold the launch weakly, so the slot in current() keeps it alive between them.
 */
#include "shell/NormalLuncher.h"

#include "shell/ErrorLog.h"
#include "shell/MaxLoadingII.h"
#include "shell/loading/MaxLoading.h"
#include "shell/manager/ExternalInterfaceManager.h"

#include "framework/core/ComponentSetting.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/ui/core/ComponentFactory.h"

#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Event.h"
#include "platform/core/Runtime.h"
#include "platform/loader/ByName.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Random.h"
#include "platform/util/Trace.h"
#include "platform/util/XmlObject.h"
#include "platform/util/Zip.h"

#include <cmath>

namespace shell {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::LoaderSavingManager;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;

namespace {
// The launch in progress keeps itself until it is done or gives up.
std::shared_ptr<NormalLuncher>& current() {
    static std::shared_ptr<NormalLuncher> one;
    return one;
}
// The view by its members: the shell's own screen and panel directly, any
// other view (a panel of another module) by name.
void viewCall(const ObjectRef& view, const std::string& name, const std::vector<Value>& args = {}) {
    if (!view) return;
    // The two shell views take progress differently, MaxLoading as an int and MaxLoadingII as a
    // double, so each has its own branch. A name that a branch does not list falls through to the
    // lookup by name.
    if (auto m = std::dynamic_pointer_cast<loading::MaxLoading>(view)) {
        if (name == "setProgress") return m->setProgress(argAt(args, 0).toInt32());
        if (name == "setItemLoaderInfo")
            return m->setItemLoaderInfo(argAt(args, 0).toNumber(), argAt(args, 1).toString());
        if (name == "hide") return m->hide();
    }
    if (auto m = std::dynamic_pointer_cast<MaxLoadingII>(view)) {
        if (name == "setProgress") return m->setProgress(argAt(args, 0).toNumber());
        if (name == "setItemLoaderInfo")
            return m->setItemLoaderInfo(argAt(args, 0).toNumber(), argAt(args, 1).toString());
        if (name == "hide") return m->hide();
    }
    byname::callMember(view, name, args, Value());
}

// The address without query variables. The request, the clearing of the saved file and the
// loader's esquece all use this one string, so they must keep agreeing on it.
std::string coreUrl() { return ComponentSetting::getProjectSourcePath(NormalLuncher::CORE_CODE); }

// Says that the archive as a whole cannot be used. onArchive catches it as a std::exception,
// traces its text and fails the start.
class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
} // namespace

std::shared_ptr<NormalLuncher> NormalLuncher::lunch(const util::XmlElement& config, const RecordRef& userInfo,
                                                    const std::shared_ptr<Stage>& stage, const ObjectRef& view,
                                                    std::function<void()> complete, Message message) {
    auto l = std::make_shared<NormalLuncher>();
    l->config_ = config;
    l->userInfo_ = userInfo;
    l->stage_ = stage;
    l->view_ = view;
    l->complete_ = std::move(complete);
    l->message_ = std::move(message);
    l->watchdog_ = std::make_unique<StallWatchdog>(Runtime::instance().nowMs());
    // Filled before the first request, whose callbacks hold only weak pointers and would find
    // nothing if the caller dropped the result. A second lunch replaces the slot, and the earlier
    // launch then lives only while someone else holds it.
    current() = l;
    l->loadCore();
    return l;
}

void NormalLuncher::toView(double value) {
    const int v = clampProgress(value);
    // The watchdog gets the same clamped whole percent as the view, and it is fed even when there
    // is no view.
    if (watchdog_ && watchdog_->feed(v, Runtime::instance().nowMs()))
        manager::ExternalInterfaceManager::instance()->refreshWebSite();
    if (view_) viewCall(view_, "setProgress", {Value(v)});
}

// A download's progress shown on the view from `base` over `span` percent.
// A total of 0 tells nothing; it is never divided by.
FunctionRef NormalLuncher::progressTo(double base, double span, const std::string& name) {
    auto weak = weakSelf<NormalLuncher>();
    return Function::make([weak, base, span, label = "正在加载... " + name](const Args& a) -> Value {
        auto me = weak.lock();
        auto info = argAt(a, 0).as<LoaderInfo>();
        if (!me || !info) return Value();
        // With base 37.5 and span 6.25, half a download gives 37.5 + 0.5 * 6.25 = 40.625 before
        // toView clamps it. The item line gets the bare ratio 0.5, not a percent.
        if (auto r = downloadRatio(info->bytesLoaded, info->bytesTotal)) {
            me->toView(base + *r * span);
            if (me->view_) viewCall(me->view_, "setItemLoaderInfo", {Value(*r), Value(label)});
        }
        return Value();
    });
}

void NormalLuncher::loadCore() {
    // Counted before asking: the first attempt sees 1 and sends no variables, attempts 2 to 4
    // carry a random rnd.
    ++starts_;
    auto weak = weakSelf<NormalLuncher>();
    auto progress = progressTo(0, 37.5, "2.png");
    auto done = Function::make([weak](const Args&) -> Value {
        // Goes on whatever the answer held. A core that did not define its classes is noticed in
        // startClient, which looks them up by name.
        if (auto me = weak.lock()) me->loadArchive();
        return Value();
    });
    // A retry asks with a fresh version so the disk cache revalidates its copy.
    URLVariablesRef vars;
    if (starts_ > 1) {
        // Again here: the failure may have been seen inside the queue's
        // answer for the core, which marks the core answered after it.
        LoaderManagerII::instance()->esquece(coreUrl());
        vars = std::make_shared<URLVariables>();
        vars->set("rnd", numberToString(util::Random::global().random()));
    }
    LoaderManagerII::instance()->load(coreUrl(), LoaderInfo::MODULE_LOADER, 8, done, progress, nullptr, Value(), vars);
}

void NormalLuncher::loadArchive() {
    auto weak = weakSelf<NormalLuncher>();
    auto progress = progressTo(37.5, 6.25, "xml.png");
    auto done = Function::make([weak](const Args& a) -> Value {
        if (auto me = weak.lock()) me->onArchive(argAt(a, 1));
        return Value();
    });
    // The first cap bounds the download at 32 MiB. What the archive inflates to is bounded later,
    // by the Zip limits in setupStyleArchive.
    LoaderManagerII::instance()->load(ComponentSetting::getUIConfigZIPPath(), LoaderInfo::BYTE_LOADER, 8, done,
                                      progress, nullptr, Value(), nullptr, "GET", false, {kMaxArchiveBytes, 0});
}

int NormalLuncher::setupStyleArchive(const util::Bytes& data, const std::string& listedMd5) {
    if (data.empty()) throw ArchiveError("no archive");
    if (data.size() > kMaxArchiveBytes) throw ArchiveError("the archive is larger than allowed");
    const bool header = archiveHasHeader(util::ByteView(data), listedMd5);
    // The header is 5 bytes of mark and 32 more, 37 in all. Data of 20 bytes that starts with the
    // mark is refused here; the min keeps the comparison inside data shorter than the mark.
    if (data.size() < 5 + 32 &&
        std::string(data.begin(), data.begin() + std::min<std::size_t>(5, data.size())) == "wave9")
        throw ArchiveError("the archive is shorter than its header");
    // With a header, 1000 bytes leave 963 for the ZIP; without one all 1000 go in.
    util::Bytes zipBytes(data.begin() + (header ? 37 : 0), data.end());
    util::Zip::Limits limits;
    limits.maxEntries = kMaxArchiveEntries;
    limits.maxTotalBytes = kMaxArchiveInflated;
    util::Zip zip(std::move(zipBytes), limits);
    if (zip.entries().empty()) throw ArchiveError("the archive is empty");
    int taken = 0;
    for (std::size_t i = 0; i < zip.entries().size(); ++i) {
        // Read outside the try: an entry that throws while being unpacked fails the whole archive,
        // while one that unpacks but does not parse is only skipped.
        const util::Bytes sheet = zip.read(i);
        try {
            auto doc = util::Xml::parse(util::toString(util::ByteView(sheet)));
            com::quillsen::ui::ComponentFactory::Instance()->setup(doc.root());
            ++taken;
        } catch (const std::exception& e) {
            util::trace("NormalLuncher: style sheet " + zip.entries()[i].name + " skipped: " + e.what());
        }
    }
    return taken;
}

std::string NormalLuncher::checkedMd5(const std::string& url) {
    auto it = ComponentSetting::checkMD5.find(ComponentSetting::getMD5FilePathByUrl(url));
    return it == ComponentSetting::checkMD5.end() ? std::string() : std::string(it->second);
}

void NormalLuncher::onArchive(const Value& content) {
    auto bytes = content.as<ByteArray>();
    const std::string url = ComponentSetting::getUIConfigZIPPath();
    try {
        if (!bytes) throw ArchiveError("the archive did not arrive");
        setupStyleArchive(bytes->bytes, checkedMd5(url));
    } catch (const std::exception& e) {
        util::trace(std::string("NormalLuncher: ") + e.what());
        return failed(kArchiveFailed);
    }
    // Outside the try, so trouble with the client is reported as kStartFailed and not as an
    // archive failure.
    startClient();
}

void NormalLuncher::startClient() {
    // The game client is another module: its classes are reached by name in
    // the game code domain, and any failure on the way fails this start.
    const bool started = byname::attempt("NormalLuncher: the client did not start", [&] {
        auto domain = DisplayLoader::codeDomain();
        auto brevan = byname::find(domain, BREVAN_CLASS_PATH);
        auto loaderClass = byname::find(domain, STARTUP_LOADER_CLASS);
        if (!brevan || !loaderClass) throw std::runtime_error("the client's classes are not defined");
        startupLoader_ = loaderClass->getStatic("instance").toObject();
        auto dispatcher = std::dynamic_pointer_cast<EventDispatcher>(startupLoader_);
        if (!dispatcher) throw std::runtime_error("the start-up loader has no instance");
        setupListener_ = Function::bind(self<NormalLuncher>(), &NormalLuncher::onSetupComplete);
        // Both listeners are in place before the entry object runs, so a set-up that completes
        // inside the lunch call is still heard, and entry_ is by then set for onSetupComplete to
        // keep.
        dispatcher->addEventListener("coreSetupLoadComplete", setupListener_);
        relay_ = Function::bind(self<NormalLuncher>(), &NormalLuncher::relay);
        if (stage_) stage_->addEventListener(Event::ENTER_FRAME, relay_);
        entry_ = brevan->construct();
        callMember(entry_, "lunch", {toValue(config_), Value(userInfo_)});
    });
    if (!started) failed(kStartFailed);
}

// Undoes startClient from whatever point it reached; a null member means that its step did not
// run. The listeners go first, while the objects they hang on are still held, so an abandoned
// client no longer moves the view.
void NormalLuncher::dropClient() {
    if (stage_ && relay_) stage_->removeEventListener(Event::ENTER_FRAME, relay_);
    if (auto d = std::dynamic_pointer_cast<EventDispatcher>(startupLoader_); d && setupListener_)
        d->removeEventListener("coreSetupLoadComplete", setupListener_);
    relay_.reset();
    setupListener_.reset();
    entry_.reset();
    startupLoader_.reset();
}

void NormalLuncher::failed(const std::string& report) {
    const std::int64_t userId = userInfo_ ? static_cast<std::int64_t>(userInfo_->get("userId").toNumber()) : 0;
    ErrorLog::sendLog(userId, report, config_);
    dropClient();
    const std::string url = coreUrl();
    LoaderSavingManager::clearFiles(url);
    LoaderManagerII::instance()->esquece(url);
    // starts_ already includes the attempt that failed: after 1, 2 or 3 a timer is set, after 4
    // the launch gives up.
    if (starts_ >= kMaxStarts) {
        gaveUp_ = true;
        if (view_) {
            // A view that throws must not keep the message from showing or the slot from being
            // freed.
            try {
                viewCall(view_, "hide");
            } catch (const std::exception& e) {
                util::trace(std::string("NormalLuncher: the view did not hide: ") + e.what());
            }
        }
        view_.reset();
        if (message_) message_(kGaveUp);
        // The message's receiver may already have dropped its own pointer, as RegisterLuncher
        // does, so clearing the slot can release the last one held by name. No member is touched
        // after it.
        if (current().get() == this) current().reset();
        return;
    }
    auto weak = weakSelf<NormalLuncher>();
    retry_ = Timer::once(kRetryMs, [weak] {
        if (auto me = weak.lock()) me->loadCore();
    });
}

void NormalLuncher::relay() {
    if (!startupLoader_ || done_) return;
    Value pro = getMember(startupLoader_, "proObj");
    auto obj = pro.toObject();
    if (!obj) return;
    Value total = getMember(obj, "totalPro");
    const double t = total.isNullish() ? std::nan("") : total.toNumber();
    if (!std::isnan(t)) {
        // Fed before the check for a change, so the watchdog also sees a total that stands still.
        if (watchdog_ && watchdog_->feed(static_cast<int>(std::trunc(t)), Runtime::instance().nowMs()))
            manager::ExternalInterfaceManager::instance()->refreshWebSite();
        // lastTotal_ starts as not-a-number, which differs from every value, so a first total of 0
        // is still passed on.
        if (t != lastTotal_) {
            lastTotal_ = t;
            if (auto v = clientStageProgress(t); v && view_) viewCall(view_, "setProgress", {Value(*v)});
        }
    }
    const double sub = getMember(obj, "subPro").toNumber();
    const std::string subName = getMember(obj, "subProName").toString();
    // NaN never equals itself, so two in a row are tested for apart; otherwise a subPro that is
    // not a number would update the view on every frame.
    if ((sub != lastSub_ && !(std::isnan(sub) && std::isnan(lastSub_))) || subName != lastSubName_) {
        lastSub_ = sub;
        lastSubName_ = subName;
        if (view_) viewCall(view_, "setItemLoaderInfo", {Value(sub), Value(subName)});
    }
}

void NormalLuncher::onSetupComplete() {
    if (done_) return;
    // Set first, so a repeated event or a late frame does nothing.
    done_ = true;
    if (stage_ && relay_) stage_->removeEventListener(Event::ENTER_FRAME, relay_);
    auto view = view_;
    view_.reset();
    if (view) viewCall(view, "hide");
    stage_.reset();
    userInfo_.reset();
    config_ = util::XmlElement();
    auto complete = std::move(complete_);
    complete_ = nullptr;
    if (complete) complete();
    // The running client keeps its entry object for the rest of the run.
    static ObjectRef running;
    running = entry_;
    // complete may have begun another launch, which then owns the slot and must keep it.
    if (current().get() == this) current().reset();
}

} // namespace shell
