/*
 * Picks the process's engine: the HTTP module's own when that module opens, otherwise a local one
 * that fails every request. The local one only queues in start() and delivers from poll(), so no
 * handler runs inside the call that started it. The liveness flag and the byte counts are shared
 * by the whole process and have no lock.
 */
#include "platform/net/HttpEngine.h"

#include "platform/core/ExecutionContext.h"
#include "platform/net/HttpModule.h"

#include <algorithm>
#include <map>
#include <vector>

namespace ambrel {

namespace {

// True even before an engine exists; once cleared, it is never set again.
bool engineAlive = true;
std::uint64_t heldBytes = 0;
std::uint64_t peakHeldBytes = 0;

// The engine of a process whose HTTP module cannot be opened: every request
// fails, in a later frame like any outcome, with the reason.
class UnavailableEngine final : public HttpEngine {
public:
    UnavailableEngine() { Runtime::instance().addPump(this); }
    ~UnavailableEngine() override {
        // pending_ is destroyed only after this body, and objects its handlers captured may go
        // with it; alive() must already be false for them.
        markDestroyed();
        Runtime::instance().removePump(this);
    }

    const HttpSettings& settings() const override { return settings_; }
    void configure(const HttpSettings& settings) override { settings_ = settings; }
    std::uint64_t start(const HttpRequest&, HttpHandlers handlers) override {
        auto id = nextId_++;
        pending_[id] = std::move(handlers.onFinish);
        return id;
    }
    void cancel(std::uint64_t id) override { pending_.erase(id); }
    std::size_t inFlight() const override { return pending_.size(); }

    void poll() override {
        // Only what was started before the first handler ran.
        std::vector<std::uint64_t> ids;
        for (auto& [id, fn] : pending_) ids.push_back(id);
        for (auto id : ids) {
            auto it = pending_.find(id);
            if (it == pending_.end()) continue; // cancelled by an earlier handler
            auto fn = std::move(it->second);
            // Removed before it runs, so the handler may change the map. With 1 and 2 pending, if
            // 1's handler cancels 2 and starts 3, then 2 is skipped and 3 waits for the next
            // poll().
            pending_.erase(it);
            HttpResult r;
            r.kind = HttpResult::Kind::IoError;
            r.errorID = 2032;
            r.message = "Error #2032: Stream Error. (" + HttpModule::error() + ")";
            try {
                if (fn) fn(r);
            } catch (...) {
                ExecutionContext::root()->reportUncaught(std::current_exception());
            }
        }
    }
    bool busy() const override { return !pending_.empty(); }
    void wait(double) override {}

private:
    HttpSettings settings_;
    std::map<std::uint64_t, std::function<void(HttpResult&)>> pending_;
    std::uint64_t nextId_ = 1;
};

} // namespace

HttpEngine& HttpEngine::instance() {
    if (auto* module = HttpModule::get()) return module->engine();
    static UnavailableEngine unavailable;
    return unavailable;
}

HttpEngine::~HttpEngine() { engineAlive = false; }

bool HttpEngine::alive() { return engineAlive; }

void HttpEngine::markDestroyed() { engineAlive = false; }

std::uint64_t HttpEngine::bytesHeld() { return heldBytes; }

std::uint64_t HttpEngine::peakBytesHeld() { return peakHeldBytes; }

void HttpEngine::resetPeakBytesHeld() { peakHeldBytes = heldBytes; }

void HttpEngine::countBytesHeld(std::uint64_t before, std::uint64_t now) {
    // With 100 held, a transfer going from 30 to 50 makes it 120.
    heldBytes = heldBytes - before + now;
    peakHeldBytes = std::max(peakHeldBytes, heldBytes);
}

} // namespace ambrel
