#pragma once
// The page-script bridge in its form without a hosting page: an application
// on a device has none (ExternalInterface.available is false), so every
// operation the shell calls returns at once and the desktop question is no.
// The game client reaches both singletons by name.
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
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static std::shared_ptr<ExternalInterfaceManager> instance();

    void setup() {}
    void isSafeFlash() {}
    void setSelfAdapting() {}
    void setExternalInfo(const std::string&, const std::string&) {}
    void returnHome() {}
    void refreshWebSite() {}
    void syncDesktopTime(double) {}
    // Leaving to the login page without a page: the system browser, for an
    // http(s) address only.
    void leaveToLoginPath(const std::string& address);

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

class DesktopManager : public ambrel::Object {
public:
    static constexpr const char* kClassName = "manager.DesktopManager";
    static ambrel::ClassRef declareClass(ambrel::ApplicationDomain& domain);

    static std::shared_ptr<DesktopManager> Instance();

    void checkIsDesktop() {}
    bool isDesktop() const { return false; }
    int desktopType() const { return 0; }

protected:
    std::string nativeClassName() const override { return ambrel::toReportedName(kClassName); }
};

} // namespace manager
