#pragma once
// The bridge to a hosting page. An application on a device has no page:
// `available` is false, `call` raises Error "no host page", and so does
// `addCallback` unless a host for callbacks alone is set (the test bridge's
// loopback port). A host has two halves: one runs the application's script
// calls, the other takes the callbacks the application offers and calls them
// when the page asks.
//
// A callback runs as code of the context that registered it; when that
// context stops its callbacks are dropped, and registering a name again
// replaces the earlier function.
#include "platform/core/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ambrel {

class ExternalInterface {
public:
    using Callback = std::function<Value(const std::vector<Value>& args)>;

    // The half that runs script calls: `name` is a page function's name or a
    // script text of the application's own (never joined with page data);
    // the arguments travel as values.
    class ScriptHost {
    public:
        virtual ~ScriptHost() = default;
        virtual Value call(const std::string& name, const std::vector<Value>& args) = 0;
    };
    // The half that takes callbacks; told of each registration.
    class CallbackHost {
    public:
        virtual ~CallbackHost() = default;
        virtual void registered(const std::string& name) { (void)name; }
    };

    static bool available();
    // A page function that is missing or fails gives undefined.
    static Value call(const std::string& name, const std::vector<Value>& args = {});
    static void addCallback(const std::string& name, Callback fn);

    // --- for the hosts ---
    // The registered callback's answer, run in its context; none when the
    // name is not registered or its context has stopped. What the callback
    // raises reaches the host.
    static std::optional<Value> invokeCallback(const std::string& name, const std::vector<Value>& args);
    static bool hasCallback(const std::string& name);
    static void setScriptHost(std::shared_ptr<ScriptHost> host);
    static void setCallbackHost(std::shared_ptr<CallbackHost> host);
    static bool callbacksOffered();
    static void reset(); // no page, no callbacks (tests)
};

// A command to the application's container. The Linux container takes no
// commands: it is ignored; a test hook sees it.
void fscommand(const std::string& command, const std::string& args = "");
using FscommandHook = std::function<void(const std::string& command, const std::string& args)>;
void setFscommandHook(FscommandHook hook);

} // namespace ambrel
