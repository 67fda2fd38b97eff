#include "platform/host/HeadlessHost.h"

#include "platform/core/Runtime.h"

#include <limits>

namespace ambrel {

HeadlessHost::HeadlessHost(const HostOptions& options) : Host(options) {
    // Nothing is drawn until pixels are asked for, except for the start-up
    // bench, which times the first frame as a window would show it (and,
    // like a window, has its screen's surface from the start).
    if (firstFrameProbed()) ensureSurface();
    if (firstFrameProbed())
        probeHook_ = Runtime::instance().addHook(Runtime::Hook::Render, [this] {
            renderNow();
            noteFrameShown();
            Runtime::instance().removeHook(probeHook_);
            probeHook_ = 0;
        });
}

HeadlessHost::~HeadlessHost() {
    if (probeHook_) Runtime::instance().removeHook(probeHook_);
}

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
