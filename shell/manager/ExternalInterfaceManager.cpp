/*
 * Connects the game with the web page around it: page functions are called by name, and callbacks
 * are offered for the page to call back. Most calls do nothing when no page is available.
 * Addresses the game wants to leave to or open pass webAddress first, then go either into a small
 * script for the top window or to navigateToURL. DesktopManager records whether the page reports a
 * desktop shell, and the leaving and favourite methods choose their way by that answer, so
 * checkIsDesktop has to run before them.
 */
#include "shell/manager/ExternalInterfaceManager.h"

#include "shell/manager/LanguageMgr.h"

#include "platform/app/Browser.h"
#include "platform/app/Capabilities.h"
#include "platform/app/ExternalInterface.h"
#include "platform/app/Security.h"
#include "platform/core/ClassDef.h"
#include "platform/core/Errors.h"
#include "platform/core/Event.h"
#include "platform/net/URLRequest.h"
#include "platform/net/UrlPolicy.h"
#include "platform/util/Text.h"
#include "platform/util/Trace.h"
#include "platform/util/Utf8.h"

#include <cstdio>

namespace manager {

using namespace ambrel;

namespace {

bool page() { return ExternalInterface::available(); }

Value call(const std::string& name, std::vector<Value> args = {}) { return ExternalInterface::call(name, args); }

// A refused registration is only traced, so one failure does not stop the callbacks after it.
void offer(const std::string& name, ExternalInterface::Callback fn) {
    try {
        ExternalInterface::addCallback(name, std::move(fn));
    } catch (const std::exception& e) {
        util::trace("[page] callback " + name + " not registered: " + e.what());
    }
}

void appendEscape(std::string& out, unsigned unit) {
    char buf[8];
    // The mask keeps the output at four hex digits: six characters and the end mark, which fit the
    // eight bytes.
    std::snprintf(buf, sizeof buf, "\\u%04x", unit & 0xFFFF);
    out += buf;
}

} // namespace

namespace {
std::shared_ptr<ExternalInterfaceManager>& managerSlot() {
    static std::shared_ptr<ExternalInterfaceManager> one;
    return one;
}
std::shared_ptr<DesktopManager>& desktopSlot() {
    static std::shared_ptr<DesktopManager> one;
    return one;
}
} // namespace

std::shared_ptr<ExternalInterfaceManager> ExternalInterfaceManager::instance() {
    auto& one = managerSlot();
    if (!one) one = std::make_shared<ExternalInterfaceManager>();
    return one;
}

void ExternalInterfaceManager::resetForTests() {
    managerSlot() = nullptr;
    desktopSlot() = nullptr;
}

std::string ExternalInterfaceManager::scriptLiteral(const std::string& text) {
    std::string out = "\"";
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        // The loop moves on by this count, so it must be above zero even for broken bytes.
        const std::size_t n = util::decodeUtf8(text, i, cp);
        i += n;
        // Broken bytes become U+FFFD and are written as an escape like other non-ASCII characters.
        if (cp == util::kIllFormed) cp = util::kReplacementChar;
        const bool plain =
            cp >= 0x20 && cp < 0x7F && cp != '"' && cp != '\'' && cp != '\\' && cp != '<' && cp != '>' && cp != '&';
        if (plain) {
            out += static_cast<char>(cp);
        } else if (cp >= 0x10000) {
            const char32_t v = cp - 0x10000;
            appendEscape(out, 0xD800 + static_cast<unsigned>(v >> 10));
            appendEscape(out, 0xDC00 + static_cast<unsigned>(v & 0x3FF));
        } else {
            appendEscape(out, static_cast<unsigned>(cp));
        }
    }
    return out + "\"";
}

std::string ExternalInterfaceManager::topAddressScript(const std::string& address) {
    // The page is handed function source instead of a name; the address enters it only as an
    // escaped literal.
    return "function(){window.top.location.href=" + scriptLiteral(address) + ";}";
}

bool ExternalInterfaceManager::webAddress(const std::string& address) {
    return UrlPolicy::transport(address) != UrlPolicy::Transport::None;
}

void ExternalInterfaceManager::setTopAddress(const std::string& address) {
    // Checked here as well as in existGame, because leaveToLoginPath comes here directly.
    if (!webAddress(address)) {
        util::trace("[page] refused to send the page to an address that is not http(s)");
        return;
    }
    call(topAddressScript(address));
}

void ExternalInterfaceManager::openAddress(const std::string& address, const char* window) {
    if (!webAddress(address)) {
        util::trace("[page] refused to open an address that is not http(s)");
        return;
    }
    // Only a SecurityError is caught and traced; other errors reach the caller.
    try {
        navigateToURL(URLRequest(address), window);
    } catch (const SecurityError& e) {
        util::trace(std::string("[page] the address was not opened: ") + e.what());
    }
}

void ExternalInterfaceManager::setup() {
    if (!page()) return;
    // The page may hold these callbacks for as long as it lives. A weak pointer keeps them from
    // holding the manager too, and once it is gone they just return an empty value.
    std::weak_ptr<ExternalInterfaceManager> weak = instance();
    offer("SetSoundOff", [weak](const std::vector<Value>&) {
        if (auto self = weak.lock()) self->dispatchEvent(std::make_shared<Event>(SOUND_OFF));
        return Value();
    });
    offer("SetSoundOn", [weak](const std::vector<Value>&) {
        if (auto self = weak.lock()) self->dispatchEvent(std::make_shared<Event>(SOUND_ON));
        return Value();
    });
    offer("PopSetPanel", [](const std::vector<Value>&) {
        Security::showSettings();
        return Value();
    });
}

void ExternalInterfaceManager::isSafeFlash() {
    if (!page()) return;
    // The second blank-separated word of "AND 50,0,0,0".
    const std::string v = Capabilities::version();
    std::string second;
    const auto first = v.find(' ');
    // In the example the blank is at 3 and the word starts at 4; no further blank follows, so
    // substr runs to the end and gives "50,0,0,0". Several blanks in a row are skipped, and a
    // version without a blank sends an empty string.
    if (first != std::string::npos) {
        const auto start = v.find_first_not_of(' ', first);
        if (start != std::string::npos) second = v.substr(start, v.find(' ', start) - start);
    }
    call("isSafeFlash", {Value(second)});
}

void ExternalInterfaceManager::setSelfAdapting() {
    if (page()) call("setSelfAdapting");
}

void ExternalInterfaceManager::setExternalInfo(const std::string& title, const std::string& version) {
    if (!page()) return;
    call("SetTitleText", {Value(title)});
    call("SetVerText", {Value(version)});
}

void ExternalInterfaceManager::returnHome() {
    if (page()) call("setAllowLeave");
}

void ExternalInterfaceManager::syncDesktopTime(double seconds) {
    // Sent as text, not as a number.
    if (page()) call("SyncDesktopTimer", {Value(numberToString(seconds))});
}

std::string ExternalInterfaceManager::getBrowerType() {
    // Plain text, never evaluated: undefined and null are empty.
    const Value v = call(kUserAgentScript);
    if (v.isNullish()) return {};
    // The answer comes from the page and can have any length, so it is cut to a fixed number of
    // characters.
    return util::firstChars(v.toString(), kMaxBrowserTypeChars);
}

void ExternalInterfaceManager::refreshWebSite() {
    if (page()) call(kReloadScript);
}

void ExternalInterfaceManager::setFirstLeave(const std::string& site, const std::string& user) {
    if (!page()) return;
    call("ostra909.sendevent", {Value("playercreated"), Value(site), Value(user)});
    call("setFirstLeave");
}

void ExternalInterfaceManager::setEnterGameEvent(const std::string& site, const std::string& user) {
    if (page()) call("ostra909.sendevent", {Value("entergame"), Value(site), Value(user)});
}

void ExternalInterfaceManager::AASRegisterPath(const std::string& address) {
    if (page()) openAddress(address, "_blank");
}

void ExternalInterfaceManager::existGame(const std::string& address, bool inNewWindow) {
    if (!page()) return;
    // Checked before anything is sent; otherwise a desktop shell would get ExitGameToLogin
    // although setTopAddress then refuses the address.
    if (!webAddress(address)) {
        util::trace("[page] refused to leave to an address that is not http(s)");
        return;
    }
    const bool desktop = DesktopManager::Instance()->isDesktop();
    if (inNewWindow) {
        // A desktop shell opens the address itself through its page function; a plain browser page
        // goes through navigateToURL.
        if (desktop) call("navigateToURL", {Value(address)});
        else openAddress(address, "_self");
        return;
    }
    // Comes first because setTopAddress sends the page away. The desktop shell gets this notice in
    // addition to the new address.
    if (desktop) call("ExitGameToLogin");
    setTopAddress(address);
}

void ExternalInterfaceManager::leaveToLoginPath(const std::string& address) {
    // Unlike existGame this also works without a page, by opening the address directly. In a
    // desktop shell the address is not used at all: WindowReturn does the leaving.
    if (!page()) {
        openAddress(address, "_self");
        return;
    }
    if (DesktopManager::Instance()->isDesktop()) DesktopManager::Instance()->backToLogin();
    else setTopAddress(address);
}

void ExternalInterfaceManager::navigateToStore(const std::string& title, const std::string& path) {
    if (!page()) return;
    call("addfavorite", {Value(util::trim(path)), Value(title)});
    call("addToFavorite", {Value(std::string())});
}

void ExternalInterfaceManager::setFavorite(const std::string& site, const std::string& name) {
    // The page test comes first, so without a page no DesktopManager is created.
    if (page() && !DesktopManager::Instance()->isDesktop()) call("addfavorite", {Value(site), Value(name)});
}

void ExternalInterfaceManager::initNews(const std::string& index) {
    // One argument carries both texts with "|" between them; the index is joined straight onto the
    // content.
    fscommand("initNews", LanguageMgr::GetTranslation("manager.ExternalInterfaceManager.newsTitle") + "|" +
                              LanguageMgr::GetTranslation("manager.ExternalInterfaceManager.newsContent") + index);
}

std::shared_ptr<DesktopManager> DesktopManager::Instance() {
    auto& one = desktopSlot();
    if (!one) one = std::make_shared<DesktopManager>();
    return one;
}

void DesktopManager::checkIsDesktop() {
    if (!page()) return;
    std::weak_ptr<DesktopManager> weak = Instance();
    // Offered before IsDesktop is called, as the page may answer from within that call. Without an
    // answer type_ keeps its value, so silence leaves the shell undetected.
    offer("SetIsDesktop", [weak](const std::vector<Value>&) {
        if (auto self = weak.lock()) self->type_ = 1;
        return Value();
    });
    call("IsDesktop");
}

// Does not test for a page itself; leaveToLoginPath does so before coming here.
void DesktopManager::backToLogin() { call("WindowReturn"); }

ClassRef ExternalInterfaceManager::declareClass(ApplicationDomain& domain) {
    using E = ExternalInterfaceManager;
    // The names given here are those by which loaded code finds the methods, so renaming a C++
    // method must leave the string as it is. initNews is bound raw to turn whatever value it gets
    // into text first.
    return ClassBuilder<E>(kClassName)
        .base(EventDispatcher::kClassName)
        .staticConstant("SOUND_OFF", Value(SOUND_OFF))
        .staticConstant("SOUND_ON", Value(SOUND_ON))
        .staticProperty("instance", &E::instance)
        .method("setup", &E::setup)
        .method("isSafeFlash", &E::isSafeFlash)
        .method("setSelfAdapting", &E::setSelfAdapting)
        .method("setExternalInfo", &E::setExternalInfo)
        .method("returnHome", &E::returnHome)
        .method("syncDesktopTime", &E::syncDesktopTime)
        .method("getBrowerType", &E::getBrowerType)
        .method("refreshWebSite", &E::refreshWebSite)
        .method("setFirstLeave", &E::setFirstLeave)
        .method("setEnterGameEvent", &E::setEnterGameEvent)
        .method("AASRegisterPath", &E::AASRegisterPath)
        .method("existGame", &E::existGame)
        .method("leaveToLoginPath", &E::leaveToLoginPath)
        .method("navigateToStore", &E::navigateToStore)
        .method("setFavorite", &E::setFavorite)
        .methodRaw(
            "initNews",
            [](E& e, const Args& a) {
        e.initNews(argAt(a, 0).toString());
        return Value();
            })
        .registerIn(domain);
}

ClassRef DesktopManager::declareClass(ApplicationDomain& domain) {
    using D = DesktopManager;
    // The properties have getters only: code using them by name can read the desktop state but not
    // set it.
    return ClassBuilder<D>(kClassName)
        .staticProperty("Instance", &D::Instance)
        .method("checkIsDesktop", &D::checkIsDesktop)
        .property("isDesktop", &D::isDesktop)
        .property("desktopType", &D::desktopType)
        .method("backToLogin", &D::backToLogin)
        .registerIn(domain);
}

} // namespace manager
