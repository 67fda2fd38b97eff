/*
 * Registers two singletons for script use: one whose operations return without acting, apart from
 * a single browser jump, and one that answers fixed desktop questions. Each declareClass publishes
 * the static accessor that native code calls too, so both sides reach the same object. The names
 * given to the builder are the contract with callers that look these classes up by name.
 */
#include "shell/manager/ExternalInterfaceManager.h"

#include "platform/app/Browser.h"
#include "platform/core/ClassDef.h"

namespace manager {

using namespace ambrel;

std::shared_ptr<ExternalInterfaceManager> ExternalInterfaceManager::instance() {
    static auto one = std::make_shared<ExternalInterfaceManager>();
    return one;
}

void ExternalInterfaceManager::leaveToLoginPath(const std::string& address) {
    // An address the browser refuses is dropped without any report to the caller.
    if (Browser::allowed(address)) Browser::open(address);
}

std::shared_ptr<DesktopManager> DesktopManager::Instance() {
    static auto one = std::make_shared<DesktopManager>();
    return one;
}

ClassRef ExternalInterfaceManager::declareClass(ApplicationDomain& domain) {
    using E = ExternalInterfaceManager;
    // One shared body that ignores its arguments and returns an empty Value. Some names below,
    // such as navigateToStore, have no C++ member and exist just through this registration, so
    // removing a line removes the operation for scripts.
    auto nothing = [](E&, const Args&) { return Value(); };
    return ClassBuilder<E>(kClassName)
        .base(EventDispatcher::kClassName)
        .staticProperty("instance", &E::instance)
        .methodRaw("setup", nothing)
        .methodRaw("isSafeFlash", nothing)
        .methodRaw("setSelfAdapting", nothing)
        .methodRaw("setExternalInfo", nothing)
        .methodRaw("returnHome", nothing)
        .methodRaw("refreshWebSite", nothing)
        .methodRaw("syncDesktopTime", nothing)
        .methodRaw("setFirstLeave", nothing)
        .methodRaw("setEnterGameEvent", nothing)
        .methodRaw("navigateToStore", nothing)
        .methodRaw("setFavorite", nothing)
        .methodRaw("existGame", nothing)
        .methodRaw("AASRegisterPath", nothing)
        .methodRaw("initNews", nothing)
        .method("leaveToLoginPath", &E::leaveToLoginPath)
        .registerIn(domain);
}

ClassRef DesktopManager::declareClass(ApplicationDomain& domain) {
    using D = DesktopManager;
    return ClassBuilder<D>(kClassName)
        .staticProperty("Instance", &D::Instance)
        .methodRaw("checkIsDesktop", [](D&, const Args&) { return Value(); })
        .property("isDesktop", &D::isDesktop)
        .property("desktopType", &D::desktopType)
        .registerIn(domain);
}

} // namespace manager
