#pragma once
// The page-script bridge: what the shell and the game client say to a
// hosting page (version, title, desktop wrapper, sound switch, navigation).
// Each operation has two forms: with a host page (ExternalInterface
// available) it calls the page, without one (a device) it does nothing or
// the device's equivalent. The game client reaches both singletons by name.
//
// Page data is never code: arguments travel as values; the three script
// texts are fixed, and the one value inserted into a script, the top
// window's address, is a JSON string literal (`scriptLiteral`). Only
// absolute http(s) addresses leave the process.
#include "platform/core/EventDispatcher.h"

#include <memory>
#include <string>

namespace ambrel {
class ApplicationDomain;
}

namespace manager {

class ExternalInterfaceManager : public ambrel::EventDispatcher {
public:
    static constexpr const char* kClassName = "manager.ExternalInterfaceManager";
    static constexpr const char* SOUND_OFF = "SOUND_OFF";
    static constexpr const char* SOUND_ON = "SOUND_ON";
    // The fixed script texts.
    static constexpr const char* kUserAgentScript = "function(){return navigator.userAgent;}";
    static constexpr const char* kReloadScript = "function(){window.top.location.reload();}";
    static constexpr std::size_t kMaxBrowserTypeChars = 1000;
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static std::shared_ptr<ExternalInterfaceManager> instance();
    static void resetForTests(); // a fresh code domain's singletons (both)

    void setup();
    void isSafeFlash();
    void setSelfAdapting();
    void setExternalInfo(const std::string& title, const std::string& version);
    void returnHome();
    void syncDesktopTime(double seconds);
    std::string getBrowerType();
    void refreshWebSite();
    void setFirstLeave(const std::string& site, const std::string& user);
    void setEnterGameEvent(const std::string& site, const std::string& user);
    void AASRegisterPath(const std::string& address);
    void existGame(const std::string& address, bool inNewWindow);
    void leaveToLoginPath(const std::string& address);
    void navigateToStore(const std::string& title, const std::string& path);
    void setFavorite(const std::string& site, const std::string& name);
    void initNews(const std::string& index);

    // The script that sets the top window's address.
    static std::string topAddressScript(const std::string& address);
    // A JSON string literal safe inside any script or markup: `"`, `'`, `\`,
    // `<`, `>`, `&`, control characters, U+2028, U+2029 and every non-ASCII
    // character as \u escapes (surrogate pairs past U+FFFF).
    static std::string scriptLiteral(const std::string& text);
    // An absolute http(s) address as the platform's URL parser reads it.
    static bool webAddress(const std::string& address);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    void setTopAddress(const std::string& address);
    void openAddress(const std::string& address, const char* window);
};

class DesktopManager : public ambrel::Object {
public:
    static constexpr const char* kClassName = "manager.DesktopManager";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static std::shared_ptr<DesktopManager> Instance();

    void checkIsDesktop();
    bool isDesktop() const { return type_ > 0; }
    int desktopType() const { return type_; }
    // Callers ask only on a desktop wrapper; without a page the platform's
    // call raises.
    void backToLogin();

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }

private:
    int type_ = 0;
};

} // namespace manager
