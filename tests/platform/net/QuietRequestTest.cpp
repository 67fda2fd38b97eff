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
    bool timedOut = false;
    auto limit = Timer::once(5000, [&] { timedOut = true; });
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
    EXPECT_LT(Runtime::instance().nowMs() - start, 5000);
    limit->stop();
}
