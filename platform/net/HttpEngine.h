#pragma once
// The process's HTTP client: one libcurl multi handle driven by the frame
// loop (no threads of our own). Each frame it moves every transfer on and
// then hands over, in order, what arrived: the final answer's status and
// headers, progress, then the outcome. Nothing is handed over from inside
// start(), and nothing of a cancelled transfer, also when it was already
// queued.
#include "platform/core/Runtime.h"
#include "platform/net/HttpSettings.h"
#include "platform/net/HttpTransfer.h"

#include <curl/curl.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace ambrel {

struct HttpHandlers {
    std::function<void(const HttpResponseHead&)> onHead;
    std::function<void(std::uint64_t loaded, std::uint64_t total)> onProgress;
    std::function<void(HttpResult&)> onFinish;
};

class HttpEngine : public FramePump {
public:
    // Made (and registered with the frame loop) on first use.
    static HttpEngine& instance();
    // False once the process's engine has been destroyed at exit.
    static bool alive();
    ~HttpEngine() override;
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    const HttpSettings& settings() const { return settings_; }
    // Applies to requests started from now on.
    void configure(const HttpSettings& settings);

    // Starts a request; its handlers run in later frames. Returns its id.
    std::uint64_t start(const HttpRequest& request, HttpHandlers handlers);
    // Ends a request; none of its handlers runs afterwards. Unknown ids are
    // ignored.
    void cancel(std::uint64_t id);
    // Requests whose outcome has not been handed over yet.
    std::size_t inFlight() const { return entries_.size(); }

    // Bytes of answers the engine's transfers hold now, and the most held at
    // once since resetPeakBytesHeld().
    static std::uint64_t bytesHeld() { return HttpTransfer::bytesHeld(); }
    static std::uint64_t peakBytesHeld() { return HttpTransfer::peakBytesHeld(); }
    static void resetPeakBytesHeld() { HttpTransfer::resetPeak(); }

    void poll() override;
    // A request in flight or something to hand over. A quiet server holds
    // the accelerated clock to real time like a busy one: the clock cannot
    // tell a slow answer from none (tests move past a scripted hang with
    // Runtime::advance).
    bool busy() const override;
    void wait(double maxMs) override;

private:
    HttpEngine();

    struct Entry {
        std::unique_ptr<HttpTransfer> transfer;
        HttpHandlers handlers;
        bool attached = false;
        bool finished = false;
        bool headQueued = false;
        std::uint64_t reportedBytes = 0;
    };
    struct Delivery {
        enum class Kind { Head, Progress, Finish };
        std::uint64_t id = 0;
        Kind kind = Kind::Head;
        HttpResponseHead head;
        std::uint64_t loaded = 0;
        std::uint64_t total = 0;
        HttpResult result;
    };

    void collect();
    void queueNews(std::uint64_t id, Entry& e);
    void queueFinish(std::uint64_t id, Entry& e, HttpResult result);
    void detach(Entry& e);
    void deliver();

    CURLM* multi_ = nullptr;
    HttpSettings settings_;
    std::map<std::uint64_t, Entry> entries_;
    std::deque<Delivery> queue_;
    std::uint64_t nextId_ = 1;
    bool polling_ = false;
};

} // namespace ambrel
