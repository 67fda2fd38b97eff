#include "platform/host/HeadlessHost.h"

#include "platform/core/Runtime.h"

#include <limits>

namespace ambrel {

HeadlessHost::HeadlessHost(const HostOptions& options) : Host(options) {}
HeadlessHost::~HeadlessHost() = default;

int HeadlessHost::run() {
    auto& rt = Runtime::instance();
    auto start = rt.frameCount();
    int limit = options_.frames;
    constexpr double forever = std::numeric_limits<double>::infinity();
    auto done = [&] {
        return rt.exitRequested() || (limit > 0 && rt.frameCount() - start >= static_cast<std::uint64_t>(limit));
    };
    // Virtual time may jump over idle gaps; real time runs at the frame rate.
    if (rt.clock().virtualTime()) rt.runUntil(done, forever, forever);
    else
        while (!done()) step(1);
    writeScreenshotIfAsked();
    return rt.exitCode();
}

} // namespace ambrel
