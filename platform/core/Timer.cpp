/*
 * Runs a repeating countdown on the runtime's frame loop. Starting stamps a due time and an order
 * number, ties the timer to the current execution context and hands it to the runtime; stopping
 * undoes both ties. Firing counts, moves the due time on and only then dispatches, so listeners
 * see the updated state and may stop or restart the timer.
 */
#include "platform/core/Timer.h"

#include "platform/core/ClassDef.h"
#include "platform/core/Runtime.h"

#include <cmath>

namespace ambrel {

namespace {
std::uint64_t nextOrder = 1;
}

Timer::Timer(double delayMs, int repeatCount) : delay_(0), repeatCount_(repeatCount < 0 ? 0 : repeatCount) {
    setDelay(delayMs);
}

Timer::~Timer() {
    if (context_ && stopToken_) context_->cancelOnStop(stopToken_);
}

void Timer::setDelay(double ms) {
    if (!std::isfinite(ms) || ms < 0) throw RangeError("Timer delay out of range.", 2066);
    delay_ = ms;
    // A running timer counts the new delay from now; time already waited is dropped.
    if (running_) due_ = Runtime::instance().nowMs() + delay_;
}

void Timer::setRepeatCount(int n) {
    repeatCount_ = n < 0 ? 0 : n;
    // Lowering the count to one already reached stops the timer without a timerComplete.
    if (running_ && repeatCount_ > 0 && currentCount_ >= repeatCount_) stop();
}

void Timer::start() {
    if (running_) return;
    auto& rt = Runtime::instance();
    running_ = true;
    due_ = rt.nowMs() + delay_;
    order_ = nextOrder++;
    context_ = ExecutionContext::current();
    // Held weakly, so the context's stop callback does not keep the timer alive.
    auto weak = weakSelf<Timer>();
    stopToken_ = context_->onStop([weak] {
        if (auto t = weak.lock()) {
            // Cleared first, so stop() does not cancel the callback that is just running.
            t->stopToken_ = 0;
            t->stop();
            t->removeAllListeners();
        }
    });
    rt.scheduleTimer(self<Timer>());
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    if (context_ && stopToken_) context_->cancelOnStop(stopToken_);
    stopToken_ = 0;
    Runtime::instance().unscheduleTimer(this);
}

void Timer::reset() {
    stop();
    currentCount_ = 0;
}

void Timer::fire(double nowMs) {
    auto keep = self<Timer>();
    if (context_ && !context_->alive()) {
        stop();
        return;
    }
    ++currentCount_;
    double next = due_ + delay_;
    // A late frame fires once, not once per missed interval: with delay 10 and due 100, firing at
    // 105 sets 110, but firing at 135 sets 145. With delay 0 the due time still moves 0.001 ms
    // past nowMs.
    due_ = next <= nowMs ? nowMs + std::max(delay_, 0.001) : next;
    dispatchEvent(std::make_shared<TimerEvent>(TimerEvent::TIMER));
    // Read again after the dispatch, since a listener may have stopped the timer or changed its
    // count.
    if (running_ && repeatCount_ > 0 && currentCount_ >= repeatCount_) {
        stop();
        dispatchEvent(std::make_shared<TimerEvent>(TimerEvent::TIMER_COMPLETE));
    }
}

std::shared_ptr<Timer> Timer::once(double ms, std::function<void()> fn) {
    auto t = std::make_shared<Timer>(ms, 1);
    t->addEventListener(TimerEvent::TIMER, Function::make(std::move(fn)));
    t->start();
    return t;
}

ClassRef Timer::declareClass(ApplicationDomain& domain) {
    return ClassBuilder<Timer>(kClassName)
        .base(EventDispatcher::kClassName)
        .factory(
            [](const Args& a) {
        return std::make_shared<Timer>(argAt(a, 0).toNumber(), a.size() > 1 ? argAt(a, 1).toInt32() : 0);
            },
            2)
        .property("delay", &Timer::delay, &Timer::setDelay)
        .property("repeatCount", &Timer::repeatCount, &Timer::setRepeatCount)
        .property("currentCount", &Timer::currentCount)
        .property("running", &Timer::running)
        .method("start", &Timer::start)
        .method("stop", &Timer::stop)
        .method("reset", &Timer::reset)
        .registerIn(domain);
}

} // namespace ambrel
