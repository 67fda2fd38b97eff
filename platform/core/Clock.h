#pragma once
// Time sources. The frame loop reads one injectable clock: the real one, or a
// virtual one that tests move by hand and that the accelerated mode moves
// with real time and jumps forward whenever nothing but timers is pending.
#include <chrono>
#include <cstdint>
#include <memory>

namespace ambrel {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since the clock started.
    virtual double nowMs() = 0;
    // Milliseconds since 1970.
    virtual double wallMs() = 0;
    // Whether the loop may jump over idle gaps.
    virtual bool virtualTime() const { return false; }
    // Whether the clock moves with real time by itself. The loop moves a
    // clock that does not over the real time it spends waiting for work.
    virtual bool followsRealTime() const { return true; }
    // Moves virtual time forward (ignored by the real clock).
    virtual void advance(double /*ms*/) {}
};

class RealClock : public Clock {
public:
    RealClock();
    double nowMs() override;
    double wallMs() override;

private:
    std::chrono::steady_clock::time_point start_;
};

// Virtual time. With followRealTime it also runs at the speed of real time
// (the accelerated mode); otherwise it only moves when told to.
//
// A test may hold the accelerated clock still over a stretch it times
// (setFollowRealTime(false)) and let it go again afterwards: the reading goes
// on from where it was. While held, everything one frame does happens at one
// instant, and time moves only by advance() and the loop's waits for pending
// work, so what the test reads is the virtual time of the event itself, not
// of the moment a loaded machine got round to looking.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(bool followRealTime = false, double wallStartMs = 1.7e12);
    double nowMs() override;
    double wallMs() override;
    bool virtualTime() const override { return true; }
    bool followsRealTime() const override { return follow_; }
    void setFollowRealTime(bool follow);
    void advance(double ms) override;
    void advanceTo(double ms) {
        if (ms > nowMs()) advance(ms - nowMs());
    }

private:
    bool follow_;
    double offset_ = 0;
    double wallStart_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace ambrel
