#pragma once
// One request with limits and one ending: a URLLoader with a cap on the
// answer's body, a time-out for silence (restarted when the answer's head
// comes in and at every progress of its bytes), a time-out for the whole
// request, and exactly one outcome, whichever comes first: "complete",
// "ioError", "securityError" or "requestTimeout". Before it come
// "httpResponseStatus" (the final answer's status and headers) and
// "progress". Everything arrives in a later frame than load(), as code of the
// context that called load().
//
// Unlike a URLLoader, the request lives only as long as this object: dropping
// it (or cancel()) ends the transfer and its timers, and no listener runs
// afterwards, also for an event that was already on its way. Its time-outs
// are timers of the runtime's clock, and its transfer is one of the HTTP
// engine, so the accelerated clock does not jump over them while the request
// is in flight, however quiet its server (tests move over a scripted hang
// with Runtime::advance). The engine's own idle limit (HttpSettings) still
// applies beside these.
#include "platform/core/Event.h"
#include "platform/core/EventDispatcher.h"
#include "platform/core/Timer.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ambrel {

class HTTPStatusEvent;
class ProgressEvent;

// The outcome of a LimitedRequest that ran out of time.
class RequestTimeoutEvent : public Event {
public:
    static constexpr const char* REQUEST_TIMEOUT = "requestTimeout";
    // idle: no byte came for idleTimeoutMs; else timeoutMs went by.
    RequestTimeoutEvent(bool idle, double limitMs) : Event(REQUEST_TIMEOUT), idle(idle), limitMs(limitMs) {}
    bool idle;
    double limitMs;
    std::shared_ptr<Event> clone() const override { return std::make_shared<RequestTimeoutEvent>(idle, limitMs); }

protected:
    std::string nativeClassName() const override { return "ambrel.net::RequestTimeoutEvent"; }
};

class LimitedRequest : public EventDispatcher {
public:
    LimitedRequest() = default;
    // Ends a request in flight without an outcome.
    ~LimitedRequest() override;

    // Read at load(). "text", "binary" or "variables", as URLLoader's.
    std::string dataFormat = URLLoaderDataFormat::TEXT;
    // Most bytes the answer's body may have; past it the outcome is an
    // ioError and nothing of the body is kept.
    std::uint64_t maxBodyBytes = HttpRequest::kDefaultMaxBodyBytes;
    // Longest silence of the request; unset: none of its own.
    std::optional<double> idleTimeoutMs;
    // Longest time from load() to the outcome; unset: none.
    std::optional<double> timeoutMs;

    // Ends any request in flight (without its outcome) and starts this one.
    // Throws as URLLoader::load does (TypeError, ArgumentError), and
    // RangeError for a negative or non-finite limit; then nothing started.
    // From code whose context has stopped it starts nothing.
    void load(const URLRequestRef& request);
    // Ends the request without an outcome. Nothing of it arrives afterwards.
    void cancel();

    // Started and not yet ended (by its outcome or cancel()).
    bool inFlight() const { return inFlight_; }
    // The body as URLLoader leaves it: of a "complete", or of an "ioError"
    // for a status >= 400 (the server's explanation); else undefined.
    const Value& data() const;
    // The final answer's status and headers; 0 and none before its head.
    int status() const { return status_; }
    const std::vector<std::pair<std::string, std::string>>& responseHeaders() const { return headers_; }
    double bytesLoaded() const { return loader_ ? loader_->bytesLoaded : 0; }
    double bytesTotal() const { return loader_ ? loader_->bytesTotal : 0; }

protected:
    std::string nativeClassName() const override { return "ambrel.net::LimitedRequest"; }

private:
    void onHead(HTTPStatusEvent& e);
    void onProgress(ProgressEvent& e);
    void onEnd(Event& e);
    void onIdle();
    void onTimeout();
    // The request is over: no timer runs, the loader is closed and the
    // context no longer ends it.
    void finish();
    void stopTimers();
    TimerRef startTimer(double ms, void (LimitedRequest::*fired)());

    URLLoaderRef loader_;
    TimerRef idle_;
    TimerRef overall_;
    bool inFlight_ = false;
    ContextRef context_;
    std::uint64_t stopToken_ = 0;
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
};

using LimitedRequestRef = std::shared_ptr<LimitedRequest>;

} // namespace ambrel
