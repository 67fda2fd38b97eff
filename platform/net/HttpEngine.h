#pragma once
// The process's HTTP client, driven by the frame loop (no threads of its
// own). Each frame it moves every transfer on and then hands over, in order,
// what arrived: the final answer's status and headers, progress, then the
// outcome. Nothing is handed over from inside start(), and nothing of a
// cancelled transfer, also when it was already queued.
//
// The engine that talks to the network lives in the HTTP module
// (HttpModule.h), so that a program loads libcurl and the libraries it pulls
// in only when it opens that module, not before main. Without a usable
// module every request fails with an ioError that says why.
#include "platform/core/Runtime.h"
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResult.h"
#include "platform/net/HttpSettings.h"

#include <cstdint>
#include <functional>

namespace ambrel {

struct HttpHandlers {
    std::function<void(const HttpResponseHead&)> onHead;
    std::function<void(std::uint64_t loaded, std::uint64_t total)> onProgress;
    std::function<void(HttpResult&)> onFinish;
};

class HttpEngine : public FramePump {
public:
    // Made (and registered with the frame loop) on first use; opens the HTTP
    // module if nothing has opened it yet.
    static HttpEngine& instance();
    // False once the process's engine has been destroyed at exit.
    static bool alive();
    ~HttpEngine() override;
    HttpEngine(const HttpEngine&) = delete;
    HttpEngine& operator=(const HttpEngine&) = delete;

    virtual const HttpSettings& settings() const = 0;
    // Applies to requests started from now on.
    virtual void configure(const HttpSettings& settings) = 0;

    // Starts a request; its handlers run in later frames. Returns its id.
    virtual std::uint64_t start(const HttpRequest& request, HttpHandlers handlers) = 0;
    // Ends a request; none of its handlers runs afterwards. Unknown ids are
    // ignored.
    virtual void cancel(std::uint64_t id) = 0;
    // Requests whose outcome has not been handed over yet.
    virtual std::size_t inFlight() const = 0;

    // Bytes of answers the engine's transfers hold now, and the most held at
    // once since resetPeakBytesHeld().
    static std::uint64_t bytesHeld();
    static std::uint64_t peakBytesHeld();
    static void resetPeakBytesHeld();
    // A transfer's held bytes went from `before` to `now`.
    static void countBytesHeld(std::uint64_t before, std::uint64_t now);

protected:
    HttpEngine() = default;
    // Called first by a concrete engine's destructor: from then on alive()
    // is false.
    static void markDestroyed();
};

} // namespace ambrel
