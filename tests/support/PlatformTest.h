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

#include <memory>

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
