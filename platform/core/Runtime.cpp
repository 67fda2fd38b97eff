#include "platform/core/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace ambrel {

void FramePump::wait(double maxMs) {
    // Sleeps 2 ms at most, so the caller soon gets to look at its sources again; zero or less
    // returns at once.
    if (maxMs > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::min(maxMs, 2.0)));
}

Runtime& Runtime::instance() {
    static Runtime rt;
    return rt;
}

namespace {
// Kept outside the instance so that alive() can be called before the runtime is built and after it
// is destroyed, without creating it.
bool runtimeAlive = false;
}

Runtime::Runtime() : clock_(std::make_shared<RealClock>()) { runtimeAlive = true; }

Runtime::~Runtime() { runtimeAlive = false; }

bool Runtime::alive() { return runtimeAlive; }

void Runtime::setClock(std::shared_ptr<Clock> clock) { clock_ = std::move(clock); }

int Runtime::getTimer() { return static_cast<int>(std::floor(clock_->nowMs())); }

void Runtime::setFrameRate(double fps) {
    // Zero, negative, NaN and infinite rates leave the old rate in place; others are clamped, so
    // 5000 becomes 1000.
    if (std::isfinite(fps) && fps > 0) frameRate_ = std::clamp(fps, 0.01, 1000.0);
}

std::uint64_t Runtime::addHook(Hook where, std::function<void()> fn) {
    auto id = nextHookId_++;
    hooks_.push_back({id, where, std::move(fn)});
    return id;
}

void Runtime::removeHook(std::uint64_t id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [&](const HookEntry& h) { return h.id == id; }),
                 hooks_.end());
}

void Runtime::addPump(FramePump* pump) {
    if (std::find(pumps_.begin(), pumps_.end(), pump) == pumps_.end()) pumps_.push_back(pump);
}

void Runtime::removePump(FramePump* pump) {
    pumps_.erase(std::remove(pumps_.begin(), pumps_.end(), pump), pumps_.end());
}

// The task keeps the poster's context, so it is skipped if that context has stopped by the time it
// runs.
void Runtime::post(std::function<void()> fn) { tasks_.push_back({ExecutionContext::current(), std::move(fn)}); }

void Runtime::postFromThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(threadTasksMutex_);
    threadTasks_.push_back(std::move(fn));
}

void Runtime::scheduleTimer(const TimerRef& t) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) timers_.push_back(t);
}

void Runtime::unscheduleTimer(Timer* t) {
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [&](const TimerRef& r) { return r.get() == t; }),
                  timers_.end());
}

std::optional<double> Runtime::nextTimerDue() const {
    std::optional<double> best;
    // The result can lie in the past when a timer is overdue, so callers compare it with the clock
    // before advancing.
    for (auto& t : timers_)
        if (t->running() && (!best || t->dueMs() < *best)) best = t->dueMs();
    return best;
}

FramePump* Runtime::busyPump() const {
    FramePump* behind = nullptr;
    for (auto* p : pumps_) {
        if (!p->busy()) continue;
        if (!p->background()) return p;
        if (!behind) behind = p;
    }
    return behind;
}

bool Runtime::busy() const { return !tasks_.empty() || busyPump(); }

void Runtime::runTimers() {
    // One reading serves the whole pass, so time spent in handlers does not make further timers
    // due in the same frame.
    double now = clock_->nowMs();
    std::vector<TimerRef> due;
    for (auto& t : timers_)
        if (t->running() && t->dueMs() <= now) due.push_back(t);
    std::sort(due.begin(), due.end(), [](const TimerRef& a, const TimerRef& b) {
        // Earliest due first, then by order() on a tie: at time 100, a timer due at 60 fires
        // before one due at 90.
        return a->dueMs() != b->dueMs() ? a->dueMs() < b->dueMs() : a->order() < b->order();
    });
    for (auto& t : due) {
        // An earlier handler may have stopped (or restarted) this timer.
        if (!t->running() || t->dueMs() > now) continue;
        t->fire(now);
    }
}

void Runtime::runPumpsAndTasks() {
    {
        std::vector<std::function<void()>> fromThreads;
        {
            std::lock_guard<std::mutex> lock(threadTasksMutex_);
            // Swapping keeps the lock short, and no task runs while it is held, so a task can
            // itself call postFromThread().
            fromThreads.swap(threadTasks_);
        }
        for (auto& fn : fromThreads) post(std::move(fn));
    }
    auto pumps = pumps_;
    for (auto* p : pumps) {
        try {
            p->poll();
        } catch (...) {
            ExecutionContext::root()->reportUncaught(std::current_exception());
        }
    }
    // Tasks posted while these run land in the emptied queue and wait for the next frame, so a
    // task that reposts itself cannot hold up this one.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    for (auto& t : tasks) t.ctx->invoke(t.fn);
}

void Runtime::watchBroadcast(EventDispatcher* d) {
    if (std::find(broadcasters_.begin(), broadcasters_.end(), d) == broadcasters_.end()) broadcasters_.push_back(d);
}

void Runtime::unwatchBroadcast(EventDispatcher* d) {
    broadcasters_.erase(std::remove(broadcasters_.begin(), broadcasters_.end(), d), broadcasters_.end());
}

void Runtime::broadcast(const std::string& type) {
    struct Item {
        DispatcherRef target;
        EventDispatcher::EntryRef entry;
    };
    std::vector<Item> items;
    auto watched = broadcasters_;
    for (auto* raw : watched) {
        // An object still being constructed (or already going) is not owned
        // yet: it hears the next notice.
        auto d = std::static_pointer_cast<EventDispatcher>(raw->weak_from_this().lock());
        if (!d) continue;
        // Holding the dispatcher and the entry by shared pointer keeps both alive even if an
        // earlier listener drops them.
        for (auto& e : d->snapshot(type, false)) items.push_back({d, e});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        // Listeners are ordered across all dispatchers, not one object at a time: priority 5 runs
        // before 0, and at equal priority seq 3 runs before seq 8.
        return a.entry->priority != b.entry->priority ? a.entry->priority > b.entry->priority
                                                      : a.entry->seq < b.entry->seq;
    });
    for (auto& it : items) {
        // An earlier listener in this same broadcast may have removed this one.
        if (it.entry->removed) continue;
        // A fresh event for each listener, so nothing one of them sets on it reaches the next.
        auto ev = std::make_shared<Event>(type);
        ev->setTarget(it.target);
        ev->markDispatched();
        it.target->invoke({it.entry}, *ev, Event::AtTarget);
    }
}

void Runtime::runFrame() {
    ++frameCount_;
    auto runHooks = [&](Hook where) {
        // Copied so that hooks can add or remove hooks; such a change takes effect the next time
        // that stage runs.
        std::vector<std::function<void()>> fns;
        for (auto& h : hooks_)
            if (h.where == where) fns.push_back(h.fn);
        for (auto& fn : fns) {
            try {
                fn();
            } catch (...) {
                ExecutionContext::root()->reportUncaught(std::current_exception());
            }
        }
    };
    runHooks(Hook::Input);
    runTimers();
    runPumpsAndTasks();
    runHooks(Hook::BeforeEnterFrame);
    broadcast(Event::ENTER_FRAME);
    runHooks(Hook::AfterEnterFrame);
    broadcast(Event::EXIT_FRAME);
    runHooks(Hook::Render);
}

void Runtime::advance(double ms) {
    auto& c = *clock_;
    double end = c.nowMs() + std::max(0.0, ms);
    for (;;) {
        // The clock stops at each due time in turn. Advancing 100 ms from 0 with a timer due every
        // 40 ms gives frames at 40 and 80, then a last one at 100. The loop ends only when no
        // running timer is due by the end.
        auto next = nextTimerDue();
        if (next && *next <= end) {
            if (*next > c.nowMs()) c.advance(*next - c.nowMs());
            runFrame();
            continue;
        }
        break;
    }
    if (end > c.nowMs()) c.advance(end - c.nowMs());
    runFrame();
}

bool Runtime::runUntil(const std::function<bool()>& done, double maxVirtualMs, double maxRealMs) {
    auto realStart = std::chrono::steady_clock::now();
    double virtStart = clock_->nowMs();
    auto realElapsed = [&] {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - realStart).count();
    };
    while (!done()) {
        if (exitRequested_) return done();
        if (realElapsed() > maxRealMs || clock_->nowMs() - virtStart > maxVirtualMs) return done();
        runFrame();
        if (done()) return true;
        if (clock_->virtualTime()) {
            if (busy()) {
                // Pending work (a request in flight, however quiet) runs on
                // real time: let the sources wait a little. A clock that
                // follows real time has already moved by the wait; one that
                // does not is moved by as much, but never past the next
                // timer, which so fires exactly when due however long the
                // wait took. Only timers are ever jumped to.
                auto t0 = std::chrono::steady_clock::now();
                if (auto* p = busyPump()) p->wait(2.0);
                if (!clock_->followsRealTime()) {
                    double waited =
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                    double by = std::max(waited, 1.0);
                    double now = clock_->nowMs();
                    if (auto next = nextTimerDue(); next && *next > now) by = std::min(by, *next - now);
                    clock_->advance(by);
                }
            } else if (auto next = nextTimerDue()) {
                double now = clock_->nowMs();
                if (*next > now) clock_->advance(*next - now);
            } else {
                // Nothing pending at all: frames go by at the frame rate,
                // with a moment of real time for threads that post work.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                clock_->advance(1000.0 / frameRate_);
            }
        } else {
            if (auto* p = busyPump()) p->wait(2.0);
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

void Runtime::requestExit(int code) {
    // Only recorded here: the current frame finishes, and runUntil() notices before starting
    // another.
    exitRequested_ = true;
    exitCode_ = code;
}

void Runtime::resetForTests(std::shared_ptr<Clock> clock) {
    // stop() takes the timer out of timers_, so walk a copy.
    auto running = std::move(timers_);
    timers_.clear();
    for (auto& t : running) t->stop();
    tasks_.clear();
    // The dispatchers are told before the list is dropped, so their own record of being watched
    // does not outlive it.
    for (auto* d : broadcasters_) d->forgetBroadcastWatch();
    broadcasters_.clear();
    hooks_.clear();
    exitRequested_ = false;
    exitCode_ = 0;
    frameCount_ = 0;
    frameRate_ = kDefaultFrameRate;
    clock_ = clock ? std::move(clock) : std::make_shared<RealClock>();
}

} // namespace ambrel
