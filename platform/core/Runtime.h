#pragma once
// The one-threaded frame loop. Each frame: input, timers that are due,
// network / file / loader work (the pumps) and posted tasks, the enter-frame
// notice, the exit-frame notice, then rendering. Frame notices reach every
// listening object in one global order (priority descending, then order of
// adding). Hosts (window, headless, tests) drive frames; the clock is
// injectable.
#include "platform/core/Clock.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/ExecutionContext.h"
#include "platform/core/Timer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

// A source of work polled once a frame (the HTTP engine, async files, the
// movie loader). busy() tells the accelerated clock not to jump; wait() lets
// an idle loop sleep on the source's own descriptors.
class FramePump {
public:
    virtual ~FramePump() = default;
    virtual void poll() = 0;
    virtual bool busy() const { return false; }
    virtual void wait(double maxMs);
    // Its work runs on a thread of its own and the frames only collect the
    // results: an idle loop waits on it only when no other source is busy,
    // since answers of the others could come first.
    virtual bool background() const { return false; }
};

class Runtime {
public:
    static Runtime& instance();

    Clock& clock() { return *clock_; }
    const std::shared_ptr<Clock>& clockRef() const { return clock_; }
    void setClock(std::shared_ptr<Clock> clock);
    // Milliseconds since the runtime started (whole number, like getTimer()).
    int getTimer();
    double nowMs() { return clock_->nowMs(); }
    double wallMs() { return clock_->wallMs(); }

    static constexpr double kDefaultFrameRate = 24;
    double frameRate() const { return frameRate_; }
    void setFrameRate(double fps);
    std::uint64_t frameCount() const { return frameCount_; }

    // --- hooks of the frame ---
    enum class Hook { Input, BeforeEnterFrame, AfterEnterFrame, Render };
    std::uint64_t addHook(Hook where, std::function<void()> fn);
    void removeHook(std::uint64_t id);

    void addPump(FramePump* pump);
    void removePump(FramePump* pump);

    // Runs fn in the pump phase of a later frame (never inside the caller),
    // as code of the current context.
    void post(std::function<void()> fn);
    // Same, callable from any thread.
    void postFromThread(std::function<void()> fn);

    // Runs one frame.
    void runFrame();

    // Test / headless driving. advance() moves a virtual clock forward,
    // running a frame at every timer due on the way and one at the end.
    void advance(double ms);
    // Runs frames until done() or the limits pass; with a virtual clock,
    // time follows real time while work is pending (a request in flight
    // counts however quiet it is; a clock that does not follow real time by
    // itself is moved by each wait, never past the next timer) and jumps to
    // the next timer when nothing but timers is pending.
    bool runUntil(const std::function<bool()>& done, double maxVirtualMs = 600000, double maxRealMs = 60000);

    bool busy() const;
    std::optional<double> nextTimerDue() const;

    // --- timers (used by Timer) ---
    void scheduleTimer(const TimerRef& t);
    void unscheduleTimer(Timer* t);

    // --- frame notices (used by EventDispatcher) ---
    // Dispatchers register themselves (also from their constructor) and
    // leave in their destructor.
    void watchBroadcast(EventDispatcher* d);
    void unwatchBroadcast(EventDispatcher* d);
    // False once the process-wide runtime has been destroyed at exit.
    static bool alive();
    void broadcast(const std::string& type);

    // --- lifecycle ---
    void requestExit(int code);
    bool exitRequested() const { return exitRequested_; }
    int exitCode() const { return exitCode_; }

    // Drops timers, tasks, frame watchers and hooks, puts the frame rate
    // back and installs a clock: a clean slate for each test.
    void resetForTests(std::shared_ptr<Clock> clock);

    ~Runtime();

private:
    Runtime();
    void runTimers();
    FramePump* busyPump() const;
    void runPumpsAndTasks();

    std::shared_ptr<Clock> clock_;
    double frameRate_ = kDefaultFrameRate;
    std::uint64_t frameCount_ = 0;
    struct HookEntry {
        std::uint64_t id;
        Hook where;
        std::function<void()> fn;
    };
    std::vector<HookEntry> hooks_;
    std::uint64_t nextHookId_ = 1;
    std::vector<FramePump*> pumps_;
    struct Task {
        ContextRef ctx;
        std::function<void()> fn;
    };
    std::vector<Task> tasks_;
    std::mutex threadTasksMutex_;
    std::vector<std::function<void()>> threadTasks_;
    std::vector<TimerRef> timers_;
    std::vector<EventDispatcher*> broadcasters_;
    bool exitRequested_ = false;
    int exitCode_ = 0;
};

// The millisecond clock of the runtime.
inline int getTimer() { return Runtime::instance().getTimer(); }

} // namespace ambrel
