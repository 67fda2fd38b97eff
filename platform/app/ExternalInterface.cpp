/*
 * Keeps one process-wide record of the page's two host halves, the callbacks by name and the
 * fscommand hook, and routes calls both ways through it. Outgoing calls go to the script half,
 * where a standard exception becomes a trace line and an empty Value. Incoming calls look the name
 * up, check that the registering context still lives and run the function inside that context's
 * scope. Registering needs one of the two halves to be set first.
 */
#include "platform/app/ExternalInterface.h"

#include "platform/core/Errors.h"
#include "platform/core/ExecutionContext.h"
#include "platform/util/Trace.h"

#include <map>

namespace ambrel {

namespace {

struct Registered {
    // Weak, so a registration does not keep its context alive.
    std::weak_ptr<ExecutionContext> context;
    ExternalInterface::Callback fn;
    std::uint64_t serial = 0;
};

struct Bridge {
    std::shared_ptr<ExternalInterface::ScriptHost> scripts;
    std::shared_ptr<ExternalInterface::CallbackHost> callbacks;
    std::map<std::string, Registered> registered;
    std::uint64_t nextSerial = 1;
    FscommandHook fscommand;
};

Bridge& bridge() {
    static Bridge b;
    return b;
}

[[noreturn]] void noPage() { throw ScriptError("Error", "no host page"); }

} // namespace

bool ExternalInterface::available() { return bridge().scripts != nullptr; }

bool ExternalInterface::callbacksOffered() { return bridge().scripts || bridge().callbacks; }

Value ExternalInterface::call(const std::string& name, const std::vector<Value>& args) {
    // A reference of its own keeps the host alive even if the call replaces or resets it.
    auto host = bridge().scripts;
    if (!host) noPage();
    try {
        return host->call(name, args);
    } catch (const std::exception& e) {
        util::trace("ExternalInterface: page call " + name + " failed: " + e.what());
        return Value();
    }
}

void ExternalInterface::addCallback(const std::string& name, Callback fn) {
    if (!callbacksOffered()) noPage();
    auto ctx = ExecutionContext::current();
    // Context A registers "x" as serial 1, then B registers "x" as serial 2: when A stops, its
    // handler finds 2 instead of 1 and leaves B's function in place.
    const std::uint64_t serial = bridge().nextSerial++;
    bridge().registered[name] = Registered{ctx, std::move(fn), serial};
    // A stopped context's callbacks go with it (unless the name was taken
    // again by another registration in the meantime).
    if (ctx && ctx != ExecutionContext::root()) {
        ctx->onStop([name, serial] {
            auto& reg = bridge().registered;
            auto it = reg.find(name);
            if (it != reg.end() && it->second.serial == serial) reg.erase(it);
        });
    }
    // Told last, when the entry is already stored, so the host can look the name up from inside
    // this notice.
    if (bridge().callbacks) bridge().callbacks->registered(name);
}

std::optional<Value> ExternalInterface::invokeCallback(const std::string& name, const std::vector<Value>& args) {
    auto& reg = bridge().registered;
    auto it = reg.find(name);
    if (it == reg.end()) return std::nullopt;
    auto ctx = it->second.context.lock();
    if (!ctx || !ctx->alive()) {
        reg.erase(it);
        return std::nullopt;
    }
    // A copy: the callback may register or replace itself.
    auto fn = it->second.fn;
    ExecutionContext::Scope scope(ctx);
    return fn(args);
}

bool ExternalInterface::hasCallback(const std::string& name) {
    auto& reg = bridge().registered;
    auto it = reg.find(name);
    if (it == reg.end()) return false;
    auto ctx = it->second.context.lock();
    return ctx && ctx->alive();
}

void ExternalInterface::setScriptHost(std::shared_ptr<ScriptHost> host) { bridge().scripts = std::move(host); }

void ExternalInterface::setCallbackHost(std::shared_ptr<CallbackHost> host) { bridge().callbacks = std::move(host); }

void ExternalInterface::reset() { bridge() = Bridge{}; }

void fscommand(const std::string& command, const std::string& args) {
    if (auto& hook = bridge().fscommand) hook(command, args);
}

void setFscommandHook(FscommandHook hook) { bridge().fscommand = std::move(hook); }

} // namespace ambrel
