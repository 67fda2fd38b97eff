#pragma once
// The running application as code sees it: lifecycle notices ("activate",
// "deactivate", "exiting"), keep-awake, exit and the descriptor. The hosts
// report focus changes and the wish to close through the notify calls.
#include "platform/app/ApplicationDescriptor.h"
#include "platform/core/EventDispatcher.h"

#include <functional>
#include <memory>
#include <string>

namespace ambrel {

struct SystemIdleMode {
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* KEEP_AWAKE = "keepAwake";
};

class NativeApplication : public EventDispatcher {
public:
    static const std::shared_ptr<NativeApplication>& nativeApplication();

    // "normal" or "keepAwake"; other texts raise ArgumentError.
    const std::string& systemIdleMode() const { return idleMode_; }
    void setSystemIdleMode(const std::string& mode);
    // The window host installs this to inhibit the screensaver while awake.
    void setIdleModeHandler(std::function<void(bool keepAwake)> handler);

    // Asks the frame loop to end with this code.
    void exit(int code = 0);

    // Parsed "app:/application.xml"; throws IOError when unreadable.
    util::XmlElement applicationDescriptor() const;

    // --- for the hosts ---
    // Sends "activate" / "deactivate" to every listener (this object's and
    // display objects'), once per change.
    void notifyActivated();
    void notifyDeactivated();
    bool active() const { return active_; }
    // Sends the cancelable "exiting" notice. Its handlers run synchronously
    // (so they can still finish file writes); true when nobody cancelled it,
    // and then the host should end the process.
    bool notifyExiting();

    // Back to the start state (tests).
    void resetForTests();

protected:
    std::string nativeClassName() const override { return "flash.desktop::NativeApplication"; }

private:
    std::string idleMode_ = SystemIdleMode::NORMAL;
    std::function<void(bool)> idleHandler_;
    bool active_ = true;
};

} // namespace ambrel
