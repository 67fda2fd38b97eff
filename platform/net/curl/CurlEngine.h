#pragma once
// The HTTP module's engine: one libcurl multi handle polled by the frame
// loop.
#include "platform/net/HttpEngine.h"
#include "platform/net/curl/HttpTransfer.h"

#include <curl/curl.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

namespace ambrel {

class CurlEngine final : public HttpEngine {
public:
    CurlEngine();
    ~CurlEngine() override;

    const HttpSettings& settings() const override { return settings_; }
    void configure(const HttpSettings& settings) override;
    std::uint64_t start(const HttpRequest& request, HttpHandlers handlers) override;
    void cancel(std::uint64_t id) override;
    std::size_t inFlight() const override { return entries_.size(); }

    void poll() override;
    // A request in flight or something to hand over. A quiet server holds
    // the accelerated clock to real time like a busy one: the clock cannot
    // tell a slow answer from none (tests move past a scripted hang with
    // Runtime::advance).
    bool busy() const override;
    void wait(double maxMs) override;

private:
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
