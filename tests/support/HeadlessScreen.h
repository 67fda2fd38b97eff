#pragma once
// The headless host the screen tests draw on: no window, screen and stage
// both 1000 x 600, so that a test's coordinates are the stage's pixels.
#include "platform/host/HeadlessHost.h"
#include "platform/host/HostOptions.h"

#include <memory>

namespace ambrel::testsupport {

inline std::unique_ptr<HeadlessHost> headlessScreen() {
    HostOptions o;
    o.headless = true;
    o.screenWidth = o.stageWidth = 1000;
    o.screenHeight = o.stageHeight = 600;
    return std::make_unique<HeadlessHost>(o);
}

} // namespace ambrel::testsupport
