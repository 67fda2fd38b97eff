#pragma once
// The trace channel captured with the virtual time of the frame each line
// was traced in, noted as the frame ends. On a held clock (HeldClock) that is
// the time of everything the frame did, so the gap between two traced events
// is virtual time alone, however long a loaded machine took over the frames.
#include "platform/core/Runtime.h"
#include "platform/util/Trace.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ambrel::testsupport {

class TimedTrace {
public:
    struct Line {
        double atMs;
        std::string text;
    };

    TimedTrace() : hook_(Runtime::instance().addHook(Runtime::Hook::Render, [this] { note(); })) {}
    ~TimedTrace() { Runtime::instance().removeHook(hook_); }
    TimedTrace(const TimedTrace&) = delete;
    TimedTrace& operator=(const TimedTrace&) = delete;

    // Every line so far (one traced outside a frame takes the time it is read at).
    const std::vector<Line>& lines() {
        note();
        return lines_;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (const auto& l : lines()) out.push_back(l.text);
        return out;
    }
    // The times of the lines that begin with `prefix` and end with `suffix`.
    std::vector<double> timesOf(const std::string& prefix, const std::string& suffix = "") {
        std::vector<double> out;
        for (const auto& l : lines())
            if (l.text.rfind(prefix, 0) == 0 && l.text.size() >= prefix.size() + suffix.size() &&
                l.text.compare(l.text.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(l.atMs);
        return out;
    }

private:
    void note() {
        const auto all = capture_.lines();
        const double now = Runtime::instance().nowMs();
        for (std::size_t i = lines_.size(); i < all.size(); ++i) lines_.push_back({now, all[i]});
    }

    util::TraceCapture capture_;
    std::vector<Line> lines_;
    std::uint64_t hook_;
};

} // namespace ambrel::testsupport
