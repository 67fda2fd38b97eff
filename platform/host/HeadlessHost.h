#pragma once
// A host without a window: the same loop on the runtime's (injectable)
// clock, input from scripts and tests, rendering only when pixels are asked for.
#include "platform/host/Host.h"

#include <cstdint>

namespace ambrel {

class HeadlessHost : public Host {
public:
    explicit HeadlessHost(const HostOptions& options = {});
    ~HeadlessHost() override;

    bool isWindow() const override { return false; }
    int run() override;

private:
    std::uint64_t probeHook_ = 0;
};

} // namespace ambrel
