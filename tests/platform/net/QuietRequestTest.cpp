// A request in flight holds the accelerated clock to real time, however
// quiet the server: a time-out timer must not be jumped to while an answer
// may still come.
#include "NetTestSupport.h"
#include "platform/core/Timer.h"
#include "support/HostileServer.h"

using namespace ambrel;
using namespace ambrel::nettest;
using ambrel::testing::HostileServer;

namespace {
class QuietRequestTest : public NetTest {};
} // namespace

TEST_F(QuietRequestTest, ASlowAnswerArrivesBeforeATimeOutThatRealTimeHasNotReached) {
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>(true));
    HostileServer slow;
    slow.answer(HostileServer::slow(std::chrono::milliseconds(1500), R"({"ok":true})"));
    // A limit far past the server's hold: only a clock that jumps over the
    // request reaches it, not a loaded machine's slow frames.
    bool timedOut = false;
    auto limit = Timer::once(15000, [&] { timedOut = true; });
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    double start = Runtime::instance().nowMs();
    loader->load(request(slow.url("/api")));

    ASSERT_TRUE(Runtime::instance().runUntil([&] { return rec.finished || timedOut; }, 60000, 20000));
    EXPECT_FALSE(timedOut) << "virtual time jumped over a quiet request";
    EXPECT_EQ(rec.last(), "complete");
    EXPECT_EQ(dataText(*loader), R"({"ok":true})");
    // Virtual time went by about as real time did (frames' own work aside).
    EXPECT_GE(Runtime::instance().nowMs() - start, 1000);
    EXPECT_LT(Runtime::instance().nowMs() - start, 15000);
    limit->stop();
}

// The clock follows real time by itself; the loop must not add the time it
// spent waiting for the answer on top (a clock that runs twice as fast ends a
// 20 s sign-in limit after 10 s of a person's time). Virtual time over the
// wait is at least the server's hold and at most the real time the wait took,
// with a margin for the frames before the request goes out; a doubled clock
// shows about twice the real time.
TEST_F(QuietRequestTest, ARequestInFlightMovesTheAcceleratedClockAtRealSpeed) {
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>(true));
    constexpr double kHoldMs = 1500;
    constexpr double kMarginMs = 250;
    HostileServer slow;
    slow.answer(HostileServer::slow(std::chrono::milliseconds(static_cast<int>(kHoldMs)), R"({"ok":true})"));
    auto loader = std::make_shared<URLLoader>();
    Recorder rec(loader);
    auto realStart = std::chrono::steady_clock::now();
    double start = Runtime::instance().nowMs();
    loader->load(request(slow.url("/api")));

    ASSERT_TRUE(Runtime::instance().runUntil([&] { return rec.finished; }, 60000, 20000));
    double virtualMs = Runtime::instance().nowMs() - start;
    double realMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart).count();
    EXPECT_EQ(rec.last(), "complete");
    EXPECT_GE(virtualMs, kHoldMs);
    EXPECT_LE(virtualMs, realMs + kMarginMs) << "virtual " << virtualMs << " ms over " << realMs << " ms of real time";
}
