/*
 * Holds one shared application object that links hosts and code. Hosts push focus and closing in
 * through the notify calls, which become events; code pushes the idle mode and exit out, through a
 * handler and the runtime.
 */
#include "platform/app/NativeApplication.h"

#include "platform/core/Runtime.h"

namespace ambrel {

const std::shared_ptr<NativeApplication>& NativeApplication::nativeApplication() {
    static auto app = std::make_shared<NativeApplication>();
    return app;
}

void NativeApplication::setSystemIdleMode(const std::string& mode) {
    // Checked before anything is stored, so a rejected text leaves the old mode in force.
    if (mode != SystemIdleMode::NORMAL && mode != SystemIdleMode::KEEP_AWAKE)
        throw ArgumentError("Parameter systemIdleMode must be one of the accepted values.", 2008);
    idleMode_ = mode;
    if (idleHandler_) idleHandler_(mode == SystemIdleMode::KEEP_AWAKE);
}

void NativeApplication::setIdleModeHandler(std::function<void(bool)> handler) {
    idleHandler_ = std::move(handler);
    // Reports the current mode at once, so a handler installed after the mode was set still learns
    // it.
    if (idleHandler_) idleHandler_(idleMode_ == SystemIdleMode::KEEP_AWAKE);
}

void NativeApplication::exit(int code) { Runtime::instance().requestExit(code); }

util::XmlElement NativeApplication::applicationDescriptor() const { return ApplicationDescriptor::read().root(); }

void NativeApplication::notifyActivated() {
    if (active_) return;
    // Set before the broadcast, so a listener that asks active() sees the new state.
    active_ = true;
    Runtime::instance().broadcast(Event::ACTIVATE);
}

void NativeApplication::notifyDeactivated() {
    if (!active_) return;
    active_ = false;
    Runtime::instance().broadcast(Event::DEACTIVATE);
}

bool NativeApplication::notifyExiting() { return dispatchEvent(std::make_shared<Event>(Event::EXITING, false, true)); }

void NativeApplication::resetForTests() {
    removeAllListeners();
    idleMode_ = SystemIdleMode::NORMAL;
    idleHandler_ = nullptr;
    active_ = true;
}

} // namespace ambrel
