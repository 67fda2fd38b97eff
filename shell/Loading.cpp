/*
 * Runs the client start as a chain of asynchronous steps: configuration, language, RSA key, role
 * list, login, check list, and then either character creation or the first module, the background
 * and the client. Each step's callback starts the next, while step_ records how far the start has
 * come, or "failed". cfg_ and userInfo_ are filled on the way and handed to the preload and the
 * launchers. The parameters and the movie's domain must be set before the object reaches the
 * stage, because init reads both. Callbacks hold the object weakly and do nothing once it is gone.
 */
#include "shell/Loading.h"

#include "shell/LaunchRules.h"
#include "shell/LoginPreload.h"
#include "shell/MD5Installer.h"
#include "shell/MaxLoadingII.h"
#include "shell/NormalLuncher.h"
#include "shell/RegisterLoading.h"
#include "shell/RegisterLoadingMc.h"
#include "shell/RegisterLuncher.h"
#include "shell/loading/MaxLoading.h"
#include "shell/loading/SmallLoading.h"
#include "shell/manager/AgentFilterManager.h"
#include "shell/manager/ExternalInterfaceManager.h"
#include "shell/manager/FilterWordManager.h"
#include "shell/manager/LanguageMgr.h"
#include "shell/queue/LoginAnswer.h"
#include "shell/queue/LoginResultValue.h"
#include "shell/register/ChooseView.h"
#include "shell/register/InputNameView.h"
#include "shell/register/MainFigureView.h"
#include "shell/register/NewbieSPHelper.h"
#include "shell/register/RegisterUIConfig.h"
#include "shell/register/RoleInfoView.h"
#include "shell/register/RoleItem.h"

#include "framework/core/ComponentSetting.h"
#include "framework/core/StageReferance.h"
#include "framework/effect/FrameworkClasses.h"
#include "framework/loader/DisplayLoader.h"
#include "framework/loader/LoaderInfo.h"
#include "framework/loader/LoaderManagerII.h"
#include "framework/loader/LoaderSavingManager.h"
#include "framework/ui/layer/LayerManager.h"
#include "framework/utils/ClassUtils.h"

#include "platform/app/Browser.h"
#include "platform/app/Security.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/ByteArray.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Event.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/DisplayEvents.h"
#include "platform/display/Stage.h"
#include "platform/fs/SharedObject.h"
#include "platform/loader/Loader.h"
#include "platform/loader/LoaderContext.h"
#include "platform/net/URLVariables.h"
#include "platform/util/Digest.h"
#include "platform/util/Random.h"
#include "platform/util/Trace.h"

#include <algorithm>
#include <cmath>

namespace shell {

using namespace ambrel;
using com::quillsen::loader::DisplayLoader;
using com::quillsen::loader::LoaderManagerII;
using com::quillsen::loader::data::LoaderInfo;
using com::quillsen::ui::ComponentSetting;
using loading::MaxLoading;
using loading::SmallLoading;

namespace {
// Empty until setParameters stores a record; readers must allow for null.
RecordRef& parameters() {
    static RecordRef p;
    return p;
}
// Weak, so the slot does not keep a Loading alive; current() gives null after its end, and the
// last one built takes the slot.
std::weak_ptr<Loading>& currentSlot() {
    static std::weak_ptr<Loading> l;
    return l;
}
// Null until registerShellClasses stores the module's domain; init then falls back to the current
// one.
DomainRef& movieDomain() {
    static DomainRef d;
    return d;
}
std::string valueOf(const util::XmlElement& config, const char* child) {
    return config.child(child).attribute("value").value_or("");
}
// Gives at least one item: an empty text yields one empty string, and "a,,b" yields "a", "" and
// "b". offeredLanguages relies on this when it tests the first item.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}
std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
}
bool inList(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
// A progress value of a request for a small loading screen: none when the
// total is unknown or 0.
std::optional<double> ratioOf(const Args& a) {
    auto info = argAt(a, 0).as<LoaderInfo>();
    // Without load information there is no ratio, and the callers leave the bar as it stands.
    if (!info) return std::nullopt;
    return downloadRatio(info->bytesLoaded, info->bytesTotal);
}
void toSmall(double value) {
    // Progress that arrives when no small screen exists is dropped. The value is cut to a whole
    // number, so 62.5 shows as 62.
    if (SmallLoading::exists()) SmallLoading::Instance()->setProgress(static_cast<int>(value));
}
} // namespace

void Loading::setParameters(const RecordRef& p) { parameters() = p; }
std::shared_ptr<Loading> Loading::current() { return currentSlot().lock(); }

std::string Loading::param(const std::string& name) const {
    auto p = parameters();
    // A missing parameter, null and undefined all read as empty text, so callers need only one
    // test.
    if (!p || !p->has(name)) return {};
    Value v = p->get(name);
    return v.isNullish() ? std::string() : v.toString();
}

std::string Loading::drawTempPassword() {
    // A one-time secret of the login: from the CSPRNG, never the replayable source.
    const auto n = static_cast<std::uint32_t>(std::floor(util::secureRandom() * 10000000.0));
    // The cap keeps the text within seven digits. Small draws are not padded: 0.5 gives "5000000",
    // 0.00000025 gives "2".
    return std::to_string(std::min<std::uint32_t>(n, 9999999));
}

// Separate from construction because it hands out references to itself, for the slot and for the
// listener. The object must already be held by a shared_ptr, as the factory below arranges.
void Loading::build() {
    currentSlot() = self<Loading>();
    centre_ = std::make_shared<TextField>();
    TextFormat fmt;
    fmt.font = "Arial";
    fmt.size = 18;
    fmt.bold = true;
    fmt.color = 0xFFE186;
    fmt.align = std::string("center");
    centre_->setDefaultTextFormat(fmt);
    centre_->setWidth(1000);
    centre_->setAutoSize("center");
    centre_->setMouseEnabled(false);
    centre_->setSelectable(false);
    centre_->setText("");
    // The start waits for the stage, which init needs for its listeners and for placing the
    // message.
    addEventListener(Event::ADDED_TO_STAGE, Function::bind(self<Loading>(), &Loading::init));
}

void Loading::init() {
    auto st = stage();
    // Being added to the stage again must not start a second chain. started_ is set only once a
    // stage is there, so a call without one leaves the start open.
    if (started_ || !st) return;
    started_ = true;
    step_ = "start";
    auto page = manager::ExternalInterfaceManager::instance();
    page->isSafeFlash();
    resize_ = Function::bind(self<Loading>(), &Loading::placeMessage);
    st->addEventListener(Event::RESIZE, resize_);
    com::quillsen::toplevel::StageReferance::setup(st);
    st->addEventListener(MouseEvent::CLICK, Function::bind(self<Loading>(), &Loading::sellClickFix), true);
    if (param("dbg") == "1") tavSetup();
    com::quillsen::ui::LayerManager::Instance()->setup(st);
    page->setup();
    page->setSelfAdapting();
    manager::DesktopManager::Instance()->checkIsDesktop();

    // This one record goes to the preload and to both launch paths. userId stays 0 until the role
    // list and then the login replace it, and isActive is absent unless the role list sets it.
    userInfo_ = makeRecord();
    userInfo_->set("site", Value(param("site")));
    userInfo_->set("user", Value(param("user")));
    // The parameter named "key" is stored as the password; the record's own "key" is the MD5 of
    // the temporary password, set below.
    userInfo_->set("password", Value(param("key")));
    userInfo_->set("userId", Value(0));
    // Absent parameters are stored as empty text, so loadLogin can read p2 and playfb without
    // testing for them.
    for (const char* k : {"playfb", "p2", "rid", "sid"}) userInfo_->set(k, Value(param(k)));
    const std::string temp = drawTempPassword();
    userInfo_->set("tempPassword", Value(temp));
    userInfo_->set("key", Value(util::md5Hex(std::string_view(temp))));
    // Without the parameter the setting keeps the value it had. onConfig reads it to decide
    // whether addresses are rewritten.
    if (parameters() && parameters()->has("http")) ComponentSetting::ISFROMHTTPS = param("http") == "https:";

    // Every code module fetched from now on goes into this movie's code
    // domain, where the game client finds the shell's classes first.
    auto domain = movieDomain() ? movieDomain() : ApplicationDomain::current();
    auto context = std::make_shared<LoaderContext>(false, domain);
    context->allowCodeImport = true;
    // The context and the class source domain must be in place before loadConfig starts the chain
    // that ends in module loads.
    DisplayLoader::setContext(context);
    com::quillsen::utils::ClassUtils::setUiSourceDomain(context->applicationDomain);
    com::quillsen::loader::LoaderSavingManager::setup();
    loadConfig();
}

// Runs on every resize and after every change of text, since the field sizes itself to its text
// and its width moves the centre.
void Loading::placeMessage() {
    auto st = stage();
    if (!st || !centre_) return;
    centre_->setX((st->stageWidth() - centre_->width()) / 2);
    centre_->setY((st->stageHeight() - centre_->height()) / 2);
}

void Loading::showMessage(const std::string& text) {
    // May be called before the configuration has put the field on display, for instance when the
    // configuration itself fails.
    if (!centre_->parent()) addChild(centre_);
    // Text first, then position: placing uses the width that the new text gives.
    centre_->setText(text);
    placeMessage();
    util::trace(text);
}

void Loading::leaveLater() {
    auto weak = weakSelf<Loading>();
    // leave_ keeps the timer. The callback holds the object weakly, so nothing happens if the
    // movie ends first.
    leave_ = Timer::once(kLeaveMs, [weak] {
        if (auto l = weak.lock()) l->returnHome();
    });
}

void Loading::returnHome() {
    manager::ExternalInterfaceManager::instance()->returnHome();
    // An empty or non-http(s) address opens nothing; the message stays.
    if (Browser::allowed(siteAddress_)) Browser::open(siteAddress_);
}

// ---- configuration

void Loading::loadConfig() {
    step_ = "config";
    std::string address = param("config");
    // An address of a single character counts as none and gives the default file, just as an empty
    // one does.
    if (address.size() <= 1) address = "config.xml";
    auto weak = weakSelf<Loading>();
    // request_ keeps the request while it runs; kMaxConfigBytes is passed as its size limit.
    request_ = TextRequest::send(
        withRnd(address, util::Random::global().random()), "GET", nullptr, kMaxConfigBytes,
        [weak](const std::string& text) {
        if (auto l = weak.lock()) l->onConfig(text);
        },
        [weak](const std::string& why) {
        if (auto l = weak.lock()) l->configFailed(why);
    });
}

void Loading::configFailed(const std::string& why) {
    util::trace("Loading: the configuration did not arrive: " + why);
    // Ends the chain: nothing is scheduled after this, and the message stays on display.
    step_ = "failed";
    showMessage(kConfigFailed);
}

void Loading::configConvertToHTTPS(const util::XmlElement& root) {
    // Walks the tree with a list of its own instead of recursion, so nesting depth costs no call
    // stack. The walk begins at the root's children; the root's own attributes stay as they are.
    // Elements are handles, so each edit reaches the document itself.
    std::vector<util::XmlElement> todo = root.children();
    while (!todo.empty()) {
        auto e = todo.back();
        todo.pop_back();
        for (const char* name : {"root", "source", "value"}) {
            auto v = e.attribute(name);
            if (!v || v->empty()) continue;
            std::string s = *v;
            // Inserts the "s" after the first "http" unless it is there already, so a second pass
            // changes nothing.
            if (auto at = s.find("http"); at != std::string::npos && s.compare(at, 5, "https") != 0)
                s.insert(at + 4, "s");
            // The port is dropped even when the address was https from the start.
            if (auto port = s.find(":8080"); port != std::string::npos) s.erase(port, 5);
            e.setAttribute(name, s);
        }
        for (auto& c : e.children()) todo.push_back(c);
    }
}

std::vector<std::string> Loading::offeredLanguages(const util::XmlElement& config) {
    auto list = split(valueOf(config, "IDIOMAS"), ',');
    // A missing or empty list arrives here as one empty string. The configured language then
    // becomes the only offer, or zh_cn if there is none, so the result is never empty.
    if (list.empty() || list.front().empty()) {
        std::string lang = valueOf(config, "LANGUAGE");
        list = {lang.empty() ? std::string("zh_cn") : lang};
    }
    return list;
}

void Loading::onConfig(const std::string& text) {
    request_.reset();
    util::XmlElement cfg;
    try {
        doc_ = util::Xml::parse(text);
        // Must come before any value is read, so that the paths copied further down are already
        // converted.
        if (ComponentSetting::ISFROMHTTPS) configConvertToHTTPS(doc_->root());
        auto all = doc_->root().descendants("config");
        if (!all.empty()) cfg = all.front();
    } catch (const std::exception& e) {
        util::trace(std::string("Loading: the configuration is not XML: ") + e.what());
    }
    // Text that does not parse and a document without a config element both end here. The message
    // is shown before the throw, which ends the method.
    if (!cfg) {
        step_ = "failed";
        showMessage(kConfigFailed);
        throw ScriptError(kErrorType, kConfigFailed);
    }
    cfg_ = cfg;
    addChild(centre_);
    placeMessage();
    if (valueOf(cfg_, "LANGUAGE").empty()) {
        // chooseLanguage and onLanguageChosen write to this element, so it has to exist before
        // either runs.
        if (!cfg_.child("LANGUAGE")) cfg_.appendChild("LANGUAGE");
        cfg_.child("LANGUAGE").setAttribute("value", "zh_cn");
    }
    // Settles the language in cfg_ first, because the lines below copy it to MaxLoading and
    // ComponentSetting.
    chooseLanguage();
    MaxLoading::lang = valueOf(cfg_, "LANGUAGE");

    const std::string site = param("site");
    const util::XmlElement node = siteNode(site);
    // A site without a node still passes here, with an empty name; setRSAKey reports it further
    // down.
    manager::ExternalInterfaceManager::instance()->setExternalInfo(
        node ? valueOf(node, "CLIENT_LOGIN_NAME") : std::string(), valueOf(cfg_, "VERSION"));
    requestPath_ = valueOf(cfg_, "REQUEST_PATH");
    siteAddress_ = node ? valueOf(node, "SITE") : std::string();
    ComponentSetting::REQUEST_PATH = requestPath_;
    ComponentSetting::TEMPLATE_PATH = valueOf(cfg_, "TEMPLATE_PATH");
    // The names are joined without a separator, so the configured path has to bring its own
    // closing slash.
    ComponentSetting::VERTION_PATH = ComponentSetting::TEMPLATE_PATH + "version.xml";
    ComponentSetting::RESOURCE_PATH = valueOf(cfg_, "ResourcePath");
    ComponentSetting::BACKUP_RESOURCE_PATH = valueOf(cfg_, "Backup_ResourcePath");
    ComponentSetting::LANGUAGE = valueOf(cfg_, "LANGUAGE");
    ComponentSetting::SITE = userInfo_->get("site").toString();
    // Drawn once per start and kept; loadBackground sends the same number with its request.
    ComponentSetting::LOGIN_RND = util::Random::global().random() * 10000;
    ComponentSetting::STEAM = param("steam") == "1";
    DisplayLoader::setIsDebug(false);
    // Replaces the address that returnHome opens, so it must follow the general assignment above.
    if (ComponentSetting::STEAM) siteAddress_ = node ? valueOf(node, "STEAMSITE") : std::string();
    MaxLoading::loadingSusliks = true;
    // On false the message is already up and the timer to leave is running, so the chain just
    // stops.
    if (!setRSAKey()) return;
    if (ask_) {
        auto weak = weakSelf<Loading>();
        // When the picker opens, the chain pauses and onLanguageChosen resumes it; loadSelectList
        // must therefore not run here as well.
        if (SmallLoading::askLanguage(languages_, [weak](const std::string& code) {
                if (auto l = weak.lock()) l->onLanguageChosen(code);
            })) {
            step_ = "picker";
            return;
        }
        // None of the picker's languages is offered: the configured one stays.
    }
    loadSelectList();
}

// Order of preference: an offered "idioma" parameter, then the stored choice, then the configured
// language. The parameter ends the matter at once, without a picker and without touching the
// store.
bool Loading::chooseLanguage() {
    languages_ = offeredLanguages(cfg_);
    auto lang = cfg_.child("LANGUAGE");
    const std::string idioma = param("idioma");
    if (!idioma.empty() && inList(languages_, idioma)) {
        lang.setAttribute("value", idioma);
        return false;
    }
    // The store is optional: if it fails, the fault is traced and the start goes on with the
    // language and the picker flag as they stand.
    try {
        auto store = SharedObject::getLocal("tavenmoor_prefs", "/");
        store->setProperty("idiomasDisponiveis", Value(joined(languages_)));
        Value stored = store->data()->get("idioma");
        // A stored choice counts only while it is still offered. With "zh_cn,pt_br" offered and
        // "en_us" stored, the picker is asked for; with a single offer the configured language
        // stays.
        if (stored.isString() && inList(languages_, stored.toString())) lang.setAttribute("value", stored.toString());
        else if (languages_.size() > 1) ask_ = true;
        // The mere presence of this parameter calls for the picker, even over a stored choice.
        // Only the value "2" also has the new choice saved.
        if (parameters() && parameters()->has("escolheIdioma") && languages_.size() > 1) {
            ask_ = true;
            save_ = param("escolheIdioma") == "2";
        }
        store->setProperty("idiomaAtual", Value(lang.attribute("value").value_or("")));
        store->flush();
    } catch (const std::exception& e) {
        util::trace(std::string("Loading: the preferences store: ") + e.what());
    }
    return ask_;
}

void Loading::onLanguageChosen(const std::string& code) {
    // onConfig has already copied the old language, so the element and both copies change
    // together.
    cfg_.child("LANGUAGE").setAttribute("value", code);
    ComponentSetting::LANGUAGE = code;
    MaxLoading::lang = code;
    // Without save_ the choice holds for this start only and the store keeps its earlier entry.
    if (save_) {
        try {
            auto store = SharedObject::getLocal("tavenmoor_prefs", "/");
            store->setProperty("idioma", Value(code));
            store->setProperty("idiomaAtual", Value(code));
            store->flush();
        } catch (const std::exception& e) {
            util::trace(std::string("Loading: the preferences store: ") + e.what());
        }
    }
    loadSelectList();
}

// The configuration's NODE of a site (none when it has none).
util::XmlElement Loading::siteNode(const std::string& site) const {
    // If several nodes carry the same site, the first one found wins.
    for (auto& n : cfg_.descendants("NODE"))
        if (n.attribute("site").value_or("") == site) return n;
    return {};
}

// False means that the failure has been shown and the way home scheduled. Success leaves rsaKey_
// filled, which loadLogin dereferences without a test.
bool Loading::setRSAKey() {
    const std::string site = param("site");
    const util::XmlElement node = siteNode(site);
    if (!node) {
        step_ = "failed";
        showMessage("Unable to find site:" + site + " ,Redirecting to login screen in 3 seconds...");
        leaveLater();
        return false;
    }
    auto key = node.child("RSAKey");
    try {
        // Thrown into the handler below, so a missing key and a malformed one are reported alike.
        if (!key) throw RsaKeyError("no RSAKey");
        rsaKey_ = CrytoUtils::generateRsaKey(key.attribute("PublicKeyModulus").value_or(""),
                                             key.attribute("publicExponent").value_or(""));
    } catch (const std::exception& e) {
        util::trace(std::string("Loading: the site's RSA key: ") + e.what());
        step_ = "failed";
        showMessage("Invalid RSA key for site:" + site + " ,Redirecting to login screen in 3 seconds...");
        leaveLater();
        return false;
    }
    // The key itself, in the form the login's RSA takes by name: the
    // modulus as its big-endian bytes and the exponent as a whole number.
    userInfo_->set("RSAkey", Value(makeRecord({{"modulus", Value(std::make_shared<ByteArray>(rsaKey_->modulus))},
                                               {"exponent", Value(static_cast<double>(rsaKey_->exponent))}})));
    return true;
}

// ---- role list and login

void Loading::loadSelectList() {
    step_ = "selectlist";
    auto vars = std::make_shared<URLVariables>();
    vars->set("username", userInfo_->get("user").toString());
    vars->set("site", userInfo_->get("site").toString());
    vars->set("rnd", numberToString(util::Random::global().random()));
    auto weak = weakSelf<Loading>();
    request_ = TextRequest::send(
        requestPath_ + "loginselectlist", "GET", vars, kMaxAnswerBytes,
        [weak](const std::string& text) {
        if (auto l = weak.lock()) l->onSelectList(text);
        },
        [weak](const std::string& why) {
        // If the object is gone there is no one to inform, so the callback returns without
        // throwing.
        auto l = weak.lock();
        if (!l) return;
        util::trace("Loading: the role list did not arrive: " + why);
        l->step_ = "failed";
        l->showMessage(kSelectListFailed);
        throw ScriptError(kErrorType, kSelectListFailed);
    });
}

void Loading::onSelectList(const std::string& text) {
    request_.reset();
    // An answer without an Item is not an error: userId stays 0 and isActive unset, which leads
    // checkLunch to character creation.
    util::XmlElement item;
    try {
        auto doc = util::Xml::parse(text);
        auto items = doc.root().descendants("Item");
        if (!items.empty()) item = items.front();
        if (item) {
            // Set only for the exact text "true"; with any other value the entry stays absent and
            // later reads as false.
            if (item.attribute("Active").value_or("") == "true") userInfo_->set("isActive", Value(true));
            userInfo_->set("userId", Value(queue::wholeOrZero(item.attribute("ID").value_or(""))));
        }
    } catch (const std::exception& e) {
        step_ = "failed";
        showMessage(kSelectListFailed);
        throw ScriptError(kErrorType, kSelectListFailed);
    }
    loadLogin();
}

void Loading::loadLogin() {
    step_ = "login";
    // Packs the temporary password drawn in init, and the userId that the role list just supplied.
    const std::string packed = queue::packLoginText(
        userInfo_->get("user").toString(), userInfo_->get("password").toString(),
        userInfo_->get("tempPassword").toString(), static_cast<std::int64_t>(userInfo_->get("userId").toNumber()));
    // The packed text, the token and p stay out of the trace channel.
    const std::string p = CrytoUtils::rsaEncry4(*rsaKey_, util::asBytes(packed));
    const std::string site = userInfo_->get("site").toString();
    const std::string p2 = userInfo_->get("p2").toString();
    auto vars = std::make_shared<URLVariables>();
    vars->set("p", p);
    vars->set("site", site);
    vars->set("playfb", userInfo_->get("playfb").toString());
    vars->set("p2", p2);
    vars->set("client", manager::DesktopManager::Instance()->isDesktop() ? "true" : "false");
    // The literal text "undefined" counts as no p2, like an empty one; any other value selects
    // "login2".
    const std::string address = requestPath_ + ((p2.empty() || p2 == "undefined") ? "login" : "login2");
    // Compares the first six characters; a shorter site name simply does not match. For a match
    // the queue gets site and p as separate arguments too, otherwise two empty texts.
    const bool q7 = site.compare(0, 6, "q7play") == 0;
    queue_ = std::make_shared<queue::LoginQueue>(address, vars, q7 ? site : std::string(), q7 ? p : std::string());
    auto weak = weakSelf<Loading>();
    // All three callbacks are set before load(), so no outcome can arrive without a receiver.
    queue_->backCall = [weak](const util::XmlElement& answer) {
        if (auto l = weak.lock()) l->onLoginComplete(answer);
    };
    queue_->errorCall = [weak](const std::string& text, int kind, std::int64_t time, int position, int total) {
        if (auto l = weak.lock()) l->showError(text, kind, time, position, total);
    };
    queue_->networkFailure = [weak](const std::string& why) {
        if (auto l = weak.lock()) l->onLoginNetworkFailure(why);
    };
    queue_->load();
}

void Loading::disposeQueueView() {
    // May be called when no queue was ever shown. The view is disposed of before the reference is
    // dropped.
    if (queueView_) queueView_->dispose();
    queueView_.reset();
}

void Loading::showError(const std::string& text, int kind, std::int64_t time, int position, int total) {
    // Kind 1 is a place in the queue, not a failure: the view is made on the first such report and
    // then only updated, and the login goes on. Any other kind ends the start.
    if (kind == 1) {
        step_ = "queue";
        if (!queueView_) queueView_ = queue::LoginQueueView::create(stage());
        queueView_->update(time, position, total);
        return;
    }
    // The panel goes first, so it never covers the message.
    disposeQueueView();
    step_ = "failed";
    // The number of tries is copied from the queue, or left as it was if there is none.
    loginTries_ = queue_ ? queue_->tries() : loginTries_;
    showMessage(queue::LoginResultValue::getTipMessageByType(text) + kRedirect);
    leaveLater();
}

void Loading::onLoginNetworkFailure(const std::string& why) {
    util::trace("Loading: a login try failed: " + why);
    // Unlike showError this path schedules no return home; it shows the message and throws.
    disposeQueueView();
    step_ = "failed";
    loginTries_ = queue_ ? queue_->tries() : loginTries_;
    showMessage(kLoginFailed);
    throw ScriptError(kErrorType, kLoginFailed);
}

// ---- start paths

void Loading::onLoginComplete(const util::XmlElement& answer) {
    disposeQueueView();
    loginTries_ = queue_ ? queue_->tries() : loginTries_;
    step_ = "checklist";
    // The login's userId replaces the one from the role list.
    userInfo_->set("userId", Value(queue::wholeOrZero(answer.attribute("userId").value_or(""))));
    const std::string host = answer.attribute("Address").value_or("");
    const std::string port = answer.attribute("Port").value_or("");
    auto sockets = cfg_.descendants("SocktPath");
    // The server named by the login is written into the first socket element, so whoever gets cfg_
    // afterwards reads it from there. A configuration without the element is left alone.
    if (!sockets.empty()) {
        sockets.front().setAttribute("value", host);
        sockets.front().setAttribute("SocketPort", port);
    }
    Security::allowDomain("*");
    Security::loadPolicyFile("xmlsocket://" + host + ":843");
    // Shown before the check list is requested, because toSmall drops progress while no small
    // screen exists.
    SmallLoading::Instance()->show(true);
    // Comes after the socket address is written, so the preload is handed the configuration with
    // the server already in it.
    LoginPreload::setup(cfg_, userInfo_, movieLoad());
    auto weak = weakSelf<Loading>();
    // The check list's completion callback leads on to checkLunch, which picks the start path.
    MD5Installer::setup(
        cfg_,
        [weak] {
        if (auto l = weak.lock()) l->checkLunch();
        },
        [](const com::quillsen::loader::data::LoaderInfoRef& info) {
        if (!info) return;
        if (auto r = downloadRatio(info->bytesLoaded, info->bytesTotal))
            toSmall(smallScreenProgress(SmallScreenStep::CheckList, *r));
    });
}

// The load record of this movie, when a loader holds it (the launcher's).
ObjectRef Loading::movieLoad() const {
    // Null when the parent is not a Loader, for instance when the movie sits directly on the
    // stage.
    auto loader = std::dynamic_pointer_cast<Loader>(parent());
    return loader ? loader->contentLoaderInfo() : nullptr;
}

void Loading::checkLunch() {
    // An account not marked active goes to character creation, and none of the steps below run for
    // it.
    if (!userInfo_->get("isActive").toBoolean()) return lunchRegister();
    step_ = "mainloading";
    auto weak = weakSelf<Loading>();
    auto progress = Function::make([](const Args& a) -> Value {
        // Half of the module loaded gives 50 + 0.5 * 50 = 75; with no known total the bar does not
        // move.
        if (auto r = ratioOf(a)) toSmall(smallScreenProgress(SmallScreenStep::FirstModule, *r));
        return Value();
    });
    // The module is loaded first and the background only from its callback, so the two progress
    // spans never run at the same time.
    auto done = Function::make([weak](const Args&) -> Value {
        if (auto l = weak.lock()) l->loadBackground();
        return Value();
    });
    LoaderManagerII::instance()->load(ComponentSetting::getUISourcePath(NormalLuncher::UIMODULE_NAME),
                                      LoaderInfo::MODULE_LOADER, 8, done, progress);
}

void Loading::loadBackground() {
    step_ = "background";
    auto weak = weakSelf<Loading>();
    auto progress = Function::make([](const Args& a) -> Value {
        if (auto r = ratioOf(a)) toSmall(smallScreenProgress(SmallScreenStep::Background, *r));
        return Value();
    });
    auto done = Function::make([weak](const Args& a) -> Value {
        auto l = weak.lock();
        if (!l) return Value();
        const Value& content = argAt(a, 1);
        // The content may be a ready Bitmap or bare BitmapData, which is wrapped. Anything else
        // leaves bg null.
        std::shared_ptr<Bitmap> bg = content.as<Bitmap>();
        if (!bg)
            if (auto data = content.as<BitmapData>()) bg = std::make_shared<Bitmap>(data);
        auto record = makeRecord({{"url", Value("asset.loading.MainLoadingBg")}});
        // The image is optional: without one the record carries only its url entry and the start
        // continues.
        if (bg) record->set("bg", Value(bg));
        l->step_ = "small-exit";
        // The small screen leaves first; its callback passes on the value that lunchNormal gives
        // to the large screen.
        SmallLoading::Instance()->exit(
            [weak](const Value& r) {
            if (auto me = weak.lock()) me->lunchNormal(r);
            },
            Value(record));
        return Value();
    });
    auto vars = std::make_shared<URLVariables>();
    // The same number that onConfig drew, so the address does not change within one start.
    vars->set("rnd", numberToString(ComponentSetting::LOGIN_RND));
    LoaderManagerII::instance()->load(ComponentSetting::RESOURCE_PATH + "background.jpg", LoaderInfo::DISPLAY_LOADER, 8,
                                      done, progress, nullptr, Value(), vars);
}

// The new-account path: character creation, then the client launch.
void Loading::lunchRegister() {
    step_ = "register";
    auto weak = weakSelf<Loading>();
    // The registration path reports back through these two functions, so step_ and the message
    // field keep working while another class is in charge.
    RegisterLuncher::Report report;
    report.step = [weak](const std::string& step) {
        if (auto l = weak.lock()) l->step_ = step;
    };
    report.message = [weak](const std::string& text) {
        if (auto l = weak.lock()) {
            l->step_ = "failed";
            l->showMessage(text);
        }
    };
    RegisterLuncher::lunch(cfg_, userInfo_, stage(), false, nullptr, std::move(report));
}

void Loading::lunchNormal(const Value& record) {
    step_ = "launch";
    auto screen = MaxLoading::Instance();
    // The background is handed over before the screen is shown.
    screen->addBgToMc(record);
    screen->show(stage());
    auto weak = weakSelf<Loading>();
    NormalLuncher::lunch(
        cfg_, userInfo_, stage(), screen,
        [weak] {
        // The last step of a successful start; a failure takes the other callback, which shows its
        // text.
        if (auto l = weak.lock()) l->step_ = "client";
        },
        [weak](const std::string& text) {
        if (auto l = weak.lock()) {
            l->step_ = "failed";
            l->showMessage(text);
        }
    });
}

// ---- registration

ClassRef Loading::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Loading>(kClassName)
        .base(Sprite::kClassName)
        .factory([](const Args&) {
            // build() needs the shared_ptr made here, so the two steps cannot be merged into the
            // constructor.
            auto l = std::make_shared<Loading>();
            l->build();
            return l;
        })
        .staticMethodRaw(
            "etapa",
            [](const Args&) {
        // The by-name readers go through current(), so they give empty text when no Loading is
        // alive.
        auto l = Loading::current();
        return Value(l ? l->step() : std::string());
            })
        .staticMethodRaw(
            "mensagem",
            [](const Args&) {
        auto l = Loading::current();
        return Value(l ? l->message() : std::string());
            })
        .registerIn(domain);
}

void registerShellClasses(const DomainRef& moduleDomain) {
    // Kept for init, which loads the later code modules into this domain. moduleDomain is
    // dereferenced on the next line and must not be null.
    movieDomain() = moduleDomain;
    ApplicationDomain& domain = *moduleDomain;
    // The frameworks this movie carries; the game client finds them here by
    // name.
    com::quillsen::registerFrameworkClasses(domain);
    CrytoUtils::declareClass(domain);
    manager::LanguageMgr::declareClass(domain);
    manager::ExternalInterfaceManager::declareClass(domain);
    manager::DesktopManager::declareClass(domain);
    manager::FilterWordManager::declareClass(domain);
    manager::AgentFilterManager::declareClass(domain);
    // The character creation screen: the sheet builds its views by these
    // names, and the game client reads the tutorial progress helper.
    register_::RegisterUIConfig::declareClass(domain);
    register_::NewbieSPHelper::declareClass(domain);
    register_::RoleItem::declareClass(domain);
    register_::ChooseView::declareClass(domain);
    register_::RoleInfoView::declareClass(domain);
    register_::InputNameView::declareClass(domain);
    register_::MainFigureView::declareClass(domain);
    queue::registerQueueAssets(domain);
    MaxLoading::declareClass(domain);
    // The new-account path, after the creation screen's classes.
    RegisterLoadingMc::declareClass(domain);
    RegisterLoading::declareClass(domain);
    MaxLoadingII::declareClass(domain);
    LoginPreload::declareClass(domain);
    RegisterLuncher::declareClass(domain);
    Loading::declareClass(domain);
}

} // namespace shell
