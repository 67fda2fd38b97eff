#pragma once
// The channel on which a loaded movie's uncaught errors arrive
// (UncaughtErrorEvent "uncaughtError").
#include "platform/core/EventDispatcher.h"

namespace ambrel {

class UncaughtErrorEvents : public EventDispatcher {
protected:
    std::string nativeClassName() const override { return "flash.events::UncaughtErrorEvents"; }
};

} // namespace ambrel
