// The accelerated clock (runUntil on a virtual clock) jumps straight to the
// next timer when nothing else is pending: long waits cost a few frames, not
// one frame per frame interval. Held still over a stretch a test times, it
// moves only when told to, and pending work never carries it past a timer.
#include "platform/core/Runtime.h"
#include "platform/core/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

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

namespace {

// Work that stays pending, each wait for it taking 30 ms of real time or
// more: longer than the gaps a test leaves between its timers.
class SlowWork : public FramePump {
public:
    SlowWork() { Runtime::instance().addPump(this); }
    ~SlowWork() override { Runtime::instance().removePump(this); }
    void poll() override {}
    bool busy() const override { return true; }
    void wait(double) override { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }
};

} // namespace

TEST(AcceleratedClock, AHeldClockStandsStillAndFollowsAgainFromWhereItStood) {
    auto clock = std::make_shared<VirtualClock>(true);
    Runtime::instance().resetForTests(clock);
    clock->advance(5000);
    clock->setFollowRealTime(false);
    const double held = clock->nowMs();
    EXPECT_GE(held, 5000);
    EXPECT_FALSE(clock->followsRealTime());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Runtime::instance().runFrame();
    EXPECT_EQ(clock->nowMs(), held) << "no real time counts while held";
    clock->advance(250);
    EXPECT_EQ(clock->nowMs(), held + 250);

    clock->setFollowRealTime(true);
    const double released = clock->nowMs();
    EXPECT_GE(released, held + 250) << "the reading goes on from where it stood";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(clock->nowMs(), released + 20);
    Runtime::instance().resetForTests(nullptr);
}

// Pending work moves a clock that does not follow real time by the time the
// loop waited for it, but a timer due within the wait fires at its due time,
// not at the end of a wait that a loaded machine made long.
TEST(AcceleratedClock, OnAHeldClockPendingWorkNeverCarriesATimerPastItsDueTime) {
    auto clock = std::make_shared<VirtualClock>(false);
    Runtime::instance().resetForTests(clock);
    std::vector<double> firedAt;
    auto first = Timer::once(100, [&] { firedAt.push_back(clock->nowMs()); });
    auto second = Timer::once(145, [&] { firedAt.push_back(clock->nowMs()); });
    SlowWork work;
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return firedAt.size() == 2; }, 10000, 20000));
    ASSERT_EQ(firedAt.size(), 2u);
    // (to the rounding of the clock's sums)
    EXPECT_NEAR(firedAt[0], 100, 1e-9);
    EXPECT_NEAR(firedAt[1], 145, 1e-9);
    Runtime::instance().resetForTests(nullptr);
}

namespace {

// A pump that counts the waits it was given.
class CountedWork : public FramePump {
public:
    CountedWork(bool background, int& busyFor) : background_(background), busyFor_(busyFor) {
        Runtime::instance().addPump(this);
    }
    ~CountedWork() override { Runtime::instance().removePump(this); }
    void poll() override {}
    bool busy() const override { return busyFor_ > 0; }
    void wait(double) override {
        ++waits;
        --busyFor_;
    }
    bool background() const override { return background_; }
    int waits = 0;

private:
    bool background_;
    int& busyFor_;
};

} // namespace

// A source whose work runs on a thread of its own is waited on only when no
// other source is busy, whatever the order they were added in: the loop does
// not sleep on a disk write while a network answer may be on its way.
TEST(AcceleratedClock, AnIdleLoopWaitsOnABackgroundSourceOnlyWhenNothingElseIsBusy) {
    Runtime::instance().resetForTests(std::make_shared<RealClock>());
    int behindBusy = 1000, networkBusy = 3;
    CountedWork behind(true, behindBusy);
    CountedWork network(false, networkBusy);
    const auto start = Runtime::instance().frameCount();
    ASSERT_TRUE(Runtime::instance().runUntil([&] { return Runtime::instance().frameCount() - start >= 6; }, 1e9,
                                             20000));
    EXPECT_EQ(network.waits, 3);
    EXPECT_EQ(behind.waits, 2);
    Runtime::instance().resetForTests(nullptr);
}
