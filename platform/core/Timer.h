#pragma once
// A timer: fires "timer" every `delay` ms, `repeatCount` times (0: forever),
// then "timerComplete". A stopped timer never fires, also when its firing was
// already due in the current frame. A running timer is kept alive by the
// frame loop; it stops when the code that started it is unloaded.
#include "platform/core/EventDispatcher.h"

namespace ambrel {

class TimerEvent : public Event {
public:
    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMER_COMPLETE = "timerComplete";
    using Event::Event;
    std::shared_ptr<Event> clone() const override {
        return std::make_shared<TimerEvent>(type(), bubbles(), cancelable());
    }

protected:
    std::string nativeClassName() const override { return "flash.events::TimerEvent"; }
};

class Timer : public EventDispatcher {
public:
    // The name code reaches this class by; declareClass (in Timer.cpp) says
    // what it sees of it.
    static constexpr const char* kClassName = "flash.utils.Timer";
    static ClassRef declareClass(ApplicationDomain& domain);

    explicit Timer(double delayMs, int repeatCount = 0);
    ~Timer() override;

    double delay() const { return delay_; }
    void setDelay(double ms); // RangeError for negative or non-finite
    int repeatCount() const { return repeatCount_; }
    void setRepeatCount(int n);
    int currentCount() const { return currentCount_; }
    bool running() const { return running_; }

    void start();
    void stop();
    void reset();

    // --- frame loop ---
    double dueMs() const { return due_; }
    std::uint64_t order() const { return order_; }
    void fire(double nowMs);

    // A one-shot timer calling fn after ms (a convenience for platform code).
    static std::shared_ptr<Timer> once(double ms, std::function<void()> fn);

protected:
    std::string nativeClassName() const override { return toReportedName(kClassName); }

private:
    double delay_;
    int repeatCount_;
    int currentCount_ = 0;
    bool running_ = false;
    double due_ = 0;
    std::uint64_t order_ = 0;
    ContextRef context_;
    std::uint64_t stopToken_ = 0;
};

using TimerRef = std::shared_ptr<Timer>;

} // namespace ambrel
