#pragma once
// A fresh process for each test. The platform keeps process-wide state (the
// frame loop and its clock, the stores' instances, the storage and package
// roots, registries and handlers that tests replace); a test that leaves any
// of it changed would otherwise pass or fail by the order tests run in.
//
// FreshPlatform puts all of it back as a new process has it when it is made
// and again when it goes. Made first in an object (PlatformTest does so for a
// fixture), it brackets every member built after it: a TempStorage member
// sets its folders after the reset and is gone before the reset at the end.
#include "platform/app/Browser.h"
#include "platform/app/ExtensionRegistry.h"
#include "platform/app/ExternalInterface.h"
#include "platform/app/Security.h"
#include "platform/app/NativeApplication.h"
#include "platform/core/ApplicationDomain.h"
#include "platform/core/Clock.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Runtime.h"
#include "platform/display/Mouse.h"
#include "platform/display/Stage3D.h"
#include "platform/fs/Paths.h"
#include "platform/fs/SharedObject.h"
#include "platform/movie/CodeTrust.h"
#include "platform/net/HttpEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace ambrel::testsupport {

inline void resetPlatformState(std::shared_ptr<Clock> clock) {
    // Timers, tasks, frame watchers and hooks go first: what they would run
    // may still reach the registries below.
    Runtime::instance().resetForTests(std::move(clock));
    HttpEngine::instance().configure(HttpSettings{});
    SharedObject::forgetAllForTests();
    SharedObject::setSizeLimit(SharedObject::kDefaultSizeLimitBytes);
    Paths::setStorageDirectory({});
    Paths::setApplicationDirectory({});
    CodeTrust::application().resetToDefault();
    // A new process's own domain holds nothing until a host registers the
    // platform's classes in it.
    ApplicationDomain::current()->clear();
    ExecutionContext::root()->setErrorSink(nullptr);
    setProcessErrorHandler(nullptr);
    ExtensionRegistry::clear();
    Browser::setHandler(nullptr);
    NativeApplication::nativeApplication()->resetForTests();
    Mouse::reset();
    ExternalInterface::reset();
    Security::reset();
    Stage3D::clearScript();
}

class FreshPlatform {
public:
    explicit FreshPlatform(std::shared_ptr<Clock> clock = std::make_shared<VirtualClock>()) {
        resetPlatformState(std::move(clock));
    }
    ~FreshPlatform() { resetPlatformState(std::make_shared<VirtualClock>()); }
    FreshPlatform(const FreshPlatform&) = delete;
    FreshPlatform& operator=(const FreshPlatform&) = delete;
};

// Holds a clock that follows real time (the accelerated one) still while
// alive, then lets it follow again. A test holds the clock over the stretch
// it times: each event then happens at the virtual time of its frame, and
// time moves only by Runtime::advance, by the host's frames and by the loop's
// waits for pending work (which end at the next timer's due time), so what
// the test measures does not grow with the machine's load.
class HeldClock {
public:
    explicit HeldClock(VirtualClock& clock) : clock_(clock), followed_(clock.followsRealTime()) {
        clock_.setFollowRealTime(false);
    }
    ~HeldClock() { clock_.setFollowRealTime(followed_); }
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

private:
    VirtualClock& clock_;
    bool followed_;
};

// Runs frames until done(), on a held or hand-moved clock, without moving
// it: the servers' work takes no virtual time, so no time-out of the client
// comes nearer while a loaded machine serves it. False when done() is still
// false after realMs of real time (a hang, not a slow machine).
inline bool runFramesUntil(const std::function<bool()>& done, double realMs = 90000) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(realMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        Runtime::instance().runFrame();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The base of every test that touches the platform's process-wide state.
// The clock is virtual: it moves only when the test moves it, or with real
// time (and jumps over idle gaps) for a fixture made with the accelerated one.
class PlatformTest : public ::testing::Test {
protected:
    explicit PlatformTest(std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>())
        : clock(clock), fresh_(clock) {}

    std::shared_ptr<VirtualClock> clock;

private:
    FreshPlatform fresh_;
};

} // namespace ambrel::testsupport
