/*
 * Checks the services an application gets from the platform: its descriptor, the exit and
 * activation notices, the idle mode and the facts about the device and process. The tests play the
 * host's part by calling the notify methods and setting the idle handler themselves, then look at
 * what listeners and handlers received. The application object and the runtime are reached through
 * static accessors, so the listeners and exit requests made here act on shared state.
 */
#include "platform/app/ApplicationDescriptor.h"
#include "platform/app/Capabilities.h"
#include "platform/app/NativeApplication.h"
#include "platform/app/ProcessMemory.h"
#include "platform/core/Errors.h"
#include "platform/core/Runtime.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace ambrel;

namespace {
struct AppServicesTest : testsupport::PlatformTest {};
} // namespace

TEST_F(AppServicesTest, DescriptorIsReadInItsOwnNamespace) {
    auto d = ApplicationDescriptor::parse("<application xmlns=\"urn:ambrel:application:1\">"
                                          "<id>br.tavenmoor</id><versionNumber>3.1.4</versionNumber>"
                                          "<initialWindow><renderMode>cpu</renderMode></initialWindow></application>");
    EXPECT_EQ(d.versionNumber(), "3.1.4");
    EXPECT_EQ(d.renderMode(), "cpu");

    // Same names in another namespace are not the descriptor's.
    auto foreign = ApplicationDescriptor::parse(
        "<a:application xmlns:a=\"urn:ambrel:application:1\" xmlns:o=\"urn:other\">"
        "<o:versionNumber>9</o:versionNumber><a:versionNumber>1.0</a:versionNumber>"
        "<a:initialWindow><o:renderMode>direct</o:renderMode></a:initialWindow></a:application>");
    // The foreign versionNumber comes first in the document, so a reader that matched local names
    // alone would return "9".
    EXPECT_EQ(foreign.versionNumber(), "1.0");
    // The only renderMode belongs to the other namespace, so it counts as absent, and an absent
    // value reads as an empty string and not as an error.
    EXPECT_EQ(foreign.renderMode(), "");

    // Malformed text and a file that does not exist raise the same error type, so a caller can
    // handle both in one place.
    EXPECT_THROW(ApplicationDescriptor::parse("<application><broken"), IOError);
    EXPECT_THROW(ApplicationDescriptor::read("/nonexistent/application.xml"), IOError);
}

TEST_F(AppServicesTest, ExitingCanBeCancelledAndHandlersRunBeforeItReturns) {
    auto app = NativeApplication::nativeApplication();
    char path[] = "/tmp/ambrel-exiting-XXXXXX";
    // mkstemp writes the chosen name over the X's, which is why path is a writable array and not a
    // string literal.
    int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    bool cancel = false;
    // Captures cancel by reference, so one listener serves both passes. The stream is a temporary
    // that closes at the end of its statement, so the text is in the file before notifyExiting
    // returns.
    app->addEventListener(Event::EXITING, listener<Event>([&](Event& e) {
                              std::ofstream(path) << "fechado";
                              if (cancel) e.preventDefault();
                          }));
    cancel = true;
    EXPECT_FALSE(app->notifyExiting());
    cancel = false;
    EXPECT_TRUE(app->notifyExiting());
    std::ifstream in(path);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "fechado");
    std::filesystem::remove(path);

    // The call records the request and the code and then returns; the process goes on to the
    // checks below.
    app->exit(3);
    EXPECT_TRUE(Runtime::instance().exitRequested());
    EXPECT_EQ(Runtime::instance().exitCode(), 3);
}

TEST_F(AppServicesTest, ActivationNoticesGoOutOncePerChange) {
    auto app = NativeApplication::nativeApplication();
    // This dispatcher is never notified directly; it hears of the change because activation events
    // are broadcast beyond the application object.
    auto other = std::make_shared<EventDispatcher>();
    std::vector<std::string> seen;
    app->addEventListener(Event::ACTIVATE, listener<Event>([&](Event&) { seen.push_back("app+"); }));
    app->addEventListener(Event::DEACTIVATE, listener<Event>([&](Event&) { seen.push_back("app-"); }));
    other->addEventListener(Event::DEACTIVATE, listener<Event>([&](Event&) { seen.push_back("other-"); }));
    app->notifyDeactivated();
    // The application is already inactive, so the second notice adds nothing: three calls give two
    // changes, and "app-" and "other-" appear once each.
    app->notifyDeactivated();
    app->notifyActivated();
    EXPECT_EQ(seen, (std::vector<std::string>{"app-", "other-", "app+"}));
}

TEST_F(AppServicesTest, KeepAwakeIsStoredAndHandedToTheHost) {
    auto app = NativeApplication::nativeApplication();
    std::vector<bool> host;
    // Setting the handler reports the current mode at once, which is the leading false in the list
    // below. The rejected "sleepy" adds no entry and leaves the stored mode alone.
    app->setIdleModeHandler([&](bool awake) { host.push_back(awake); });
    app->setSystemIdleMode(SystemIdleMode::KEEP_AWAKE);
    EXPECT_EQ(app->systemIdleMode(), "keepAwake");
    EXPECT_THROW(app->setSystemIdleMode("sleepy"), ArgumentError);
    EXPECT_EQ(app->systemIdleMode(), "keepAwake");
    EXPECT_EQ(host, (std::vector<bool>{false, true}));
}

TEST_F(AppServicesTest, CapabilitiesAndMemoryDescribeThisProcess) {
    Capabilities::setScreen(2340, 1080, 394);
    EXPECT_EQ(Capabilities::screenResolutionX(), 2340);
    EXPECT_EQ(Capabilities::screenResolutionY(), 1080);
    EXPECT_EQ(Capabilities::screenDPI(), 394);
    EXPECT_EQ(Capabilities::os().rfind("Linux ", 0), 0u);
    EXPECT_FALSE(Capabilities::cpuArchitecture().empty());
    EXPECT_EQ(Capabilities::version().substr(0, 4), "AND ");
    // A megabyte touched shows up in the resident figure.
    auto before = ProcessMemory::residentBytes();
    EXPECT_GT(before, 0u);
    // Filling with ones writes to the whole block, so the system has to back it with real memory.
    // It holds 67,108,864 bytes and the check asks for growth of more than 33,554,432, which
    // leaves room for other memory being released meanwhile.
    std::vector<char> block(64 << 20, 1);
    EXPECT_GT(ProcessMemory::residentBytes(), before + (32u << 20));
    // Reading a byte back keeps the block in use, so the optimizer has no ground to drop the fill.
    EXPECT_EQ(block[12345], 1);
}
