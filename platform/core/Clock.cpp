#include "platform/core/Clock.h"

namespace ambrel {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

double RealClock::nowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
}

double RealClock::wallMs() {
    return static_cast<double>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

VirtualClock::VirtualClock(bool followRealTime, double wallStartMs)
    : follow_(followRealTime), wallStart_(wallStartMs), start_(std::chrono::steady_clock::now()) {}

double VirtualClock::nowMs() {
    double real =
        follow_ ? std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count() : 0.0;
    return real + offset_;
}

// Derived from virtual time, so both move together: start 1000 plus 250 ms advanced gives 1250
// when not following real time.
double VirtualClock::wallMs() { return wallStart_ + nowMs(); }

void VirtualClock::setFollowRealTime(bool follow) {
    if (follow == follow_) return;
    // The real time followed so far becomes part of the offset (or the
    // count of real time starts now), so the reading does not jump.
    offset_ = nowMs();
    start_ = std::chrono::steady_clock::now();
    follow_ = follow;
}

void VirtualClock::advance(double ms) {
    if (ms > 0) offset_ += ms;
}

} // namespace ambrel
