// The accelerated clock (runUntil on a virtual clock) jumps straight to the
// next timer when nothing else is pending: long waits cost a few frames, not
// one frame per frame interval.
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

using namespace ambrel;

TEST(AcceleratedClock, WaitingForTimersTakesAFewFramesNotOnePerInterval) {
    Runtime::instance().resetForTests(std::make_shared<VirtualClock>(true));
    std::vector<double> firedAt;
    // Taken before the timers start: the clock follows real time meanwhile.
    double start = Runtime::instance().nowMs();
    auto first = Timer::once(180000, [&] { firedAt.push_back(Runtime::instance().nowMs()); });
    auto second = Timer::once(360000, [&] { firedAt.push_back(Runtime::instance().nowMs()); });
    std::uint64_t framesBefore = Runtime::instance().frameCount();

    ASSERT_TRUE(Runtime::instance().runUntil([&] { return firedAt.size() == 2; }, 400000, 10000));
    // Stepping frame by frame at 24 per second would run 8640 frames.
    EXPECT_LE(Runtime::instance().frameCount() - framesBefore, 6u);
    ASSERT_EQ(firedAt.size(), 2u);
    EXPECT_GT(firedAt[0] - start, 180000 - 1);
    EXPECT_LT(firedAt[0] - start, 181000);
    EXPECT_GT(firedAt[1] - start, 360000 - 1);
    EXPECT_LT(firedAt[1] - start, 361000);
    Runtime::instance().resetForTests(nullptr);
}
