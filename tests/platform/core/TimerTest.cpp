/*
 * Tests Timer on a virtual clock, so long waits pass without real delay. Advancing the Runtime
 * moves time and runs the frames in which due timers fire, while moving the clock alone lets
 * several timers fall due before one frame. The later cases tie timers to the ExecutionContext
 * they are started in: stopping a context stops its timers and those of the contexts below it.
 */
#include "platform/core/Timer.h"
#include "platform/core/Runtime.h"

#include "support/PlatformTest.h"

#include <gtest/gtest.h>

using namespace ambrel;

namespace {
struct TimerTest : testsupport::PlatformTest {};
} // namespace

TEST_F(TimerTest, RepeatCountFiresThenCompletes) {
    auto t = std::make_shared<Timer>(100, 3);
    std::vector<std::string> log;
    t->addEventListener(TimerEvent::TIMER,
                        listener([&](Event&) { log.push_back("timer" + std::to_string(t->currentCount())); }));
    t->addEventListener(TimerEvent::TIMER_COMPLETE, listener([&](Event&) { log.push_back("complete"); }));
    t->start();
    // One millisecond short of the first firing, so nothing may be logged yet.
    Runtime::instance().advance(99);
    EXPECT_TRUE(log.empty());
    // Far more time than the three firings need; the repeat count ends the timer at 3, and
    // completion comes after the last firing.
    Runtime::instance().advance(1000);
    EXPECT_EQ(log, (std::vector<std::string>{"timer1", "timer2", "timer3", "complete"}));
    EXPECT_FALSE(t->running());
}

TEST_F(TimerTest, AStoppedTimerWhoseFiringWasDueDoesNotFire) {
    auto first = std::make_shared<Timer>(100, 1);
    auto second = std::make_shared<Timer>(100, 1);
    int secondFired = 0;
    // The first timer is started first and fires first, so it can stop the second after that one
    // has fallen due but before it has fired.
    first->addEventListener(TimerEvent::TIMER, listener([&](Event&) { second->stop(); }));
    second->addEventListener(TimerEvent::TIMER, listener([&](Event&) { ++secondFired; }));
    first->start();
    second->start();
    clock->advance(150); // both due in the same frame
    Runtime::instance().runFrame();
    EXPECT_EQ(secondFired, 0);
    Runtime::instance().advance(1000);
    EXPECT_EQ(secondFired, 0);
}

TEST_F(TimerTest, ResetRestartsTheCount) {
    auto t = std::make_shared<Timer>(10, 2);
    int fired = 0;
    t->addEventListener(TimerEvent::TIMER, listener([&](Event&) { ++fired; }));
    t->start();
    Runtime::instance().advance(10);
    // One of the two firings is used up by now. Reset clears the count, so the restart gives two
    // more and the total is 3; without it only one would remain.
    t->reset();
    EXPECT_EQ(t->currentCount(), 0);
    t->start();
    Runtime::instance().advance(100);
    EXPECT_EQ(fired, 3);
}

TEST_F(TimerTest, NegativeDelayIsARangeError) { EXPECT_THROW(Timer(-1), RangeError); }

TEST_F(TimerTest, TheClockJumpsToTheNextTimerWhenNothingElseIsPending) {
    bool done = false;
    auto t = Timer::once(180000, [&] { done = true; });
    double before = Runtime::instance().nowMs();
    EXPECT_TRUE(Runtime::instance().runUntil([&] { return done; }, 200000, 5000));
    EXPECT_GE(Runtime::instance().nowMs() - before, 180000);
    // Allows less than a second of overshoot, since the timer fires in a frame and not at an exact
    // instant.
    EXPECT_LT(Runtime::instance().nowMs() - before, 180000 + 1000);
}

TEST_F(TimerTest, AStoppedContextStopsItsTimers) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    int fired = 0;
    std::shared_ptr<Timer> t;
    {
        ExecutionContext::Scope scope(movie);
        t = std::make_shared<Timer>(100);
        t->addEventListener(TimerEvent::TIMER, listener([&](Event&) { ++fired; }));
        t->start();
    }
    Runtime::instance().advance(100);
    // The first 100 ms gave one firing. Stopping the movie also ends the timer itself, though the
    // test still holds a reference to it.
    movie->stop();
    EXPECT_FALSE(t->running());
    Runtime::instance().advance(1000);
    EXPECT_EQ(fired, 1);
}

// A movie's callback may stop its own movie and go on running: a timer it
// starts afterwards belongs to a context whose stop work has already run.
TEST_F(TimerTest, ATimerStartedByCodeOfAStoppedContextNeverFires) {
    auto movie = std::make_shared<ExecutionContext>("movie", ExecutionContext::root());
    auto t = std::make_shared<Timer>(100);
    int fired = 0;
    // Added outside the movie, so the listener stays valid after the stop; only the timer's own
    // tie to the stopped context can keep it from firing.
    t->addEventListener(TimerEvent::TIMER, listener([&](Event&) { ++fired; })); // the application's listener
    movie->invoke([&] {
        movie->stop();
        t->start();
    });
    Runtime::instance().advance(1000);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(t->running());
}

TEST_F(TimerTest, PostedWorkRunsInALaterFrameNotInsideTheCaller) {
    int ran = 0;
    // Posting only queues the work, so the counter stays 0 until a frame runs.
    Runtime::instance().post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    Runtime::instance().runFrame();
    EXPECT_EQ(ran, 1);
}

TEST_F(TimerTest, StoppingAContextStopsTheWorkOfContextsBelowIt) {
    auto outer = std::make_shared<ExecutionContext>("outer", ExecutionContext::root());
    auto inner = std::make_shared<ExecutionContext>("inner", outer);
    int stopped = 0;
    inner->onStop([&] { ++stopped; });
    std::shared_ptr<Timer> t;
    {
        ExecutionContext::Scope scope(inner);
        t = std::make_shared<Timer>(100);
        t->start();
    }
    // Only the outer context is stopped, yet the inner one runs its stop callback once, loses its
    // timer and is no longer alive.
    outer->stop();
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(t->running());
    EXPECT_FALSE(inner->alive());
}
