/*
 * Loads the HTTP module at most once per process and shares the outcome between threads. The state
 * moves from Closed to Opening and ends as Open or Failed; whoever moves it out of Closed does the
 * loading, on a background thread or on the caller's own. Others that need the module wait on the
 * condition variable. Both end states are final, so a failed load is not tried again.
 */
#include "platform/net/HttpModule.h"

#include "platform/util/Module.h"

#include <dlfcn.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace ambrel {

namespace {

struct Opening {
    enum class State { Closed, Opening, Open, Failed };
    std::mutex mutex;
    std::condition_variable done;
    State state = State::Closed;
    HttpModule* module = nullptr;
    std::string error;
    std::thread thread;

    // A run that ends while the module is still being opened waits for it:
    // the loader must not be mapping libraries while the process unwinds.
    ~Opening() {
        if (thread.joinable()) thread.join();
    }

    // Called with state Opening, without the lock held.
    void open() {
        HttpModule* opened = nullptr;
        std::string why;
        // RTLD_NOW makes an unresolved symbol fail here, with a reason, instead of at a later
        // call.
        if (void* handle = ::dlopen(util::besidePlatformLibrary(kHttpModuleName).c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (auto entry = reinterpret_cast<HttpModuleEntry>(::dlsym(handle, kHttpModuleEntry))) {
                opened = entry(&why);
                if (!opened && why.empty()) why = "it did not start";
                if (!opened) why = "the HTTP module did not start: " + why;
            } else {
                why = std::string("the HTTP module has no ") + kHttpModuleEntry;
            }
        } else {
            const char* e = ::dlerror();
            why = std::string("cannot load the HTTP module: ") + (e ? e : kHttpModuleName);
        }
        // Locked only for publishing, so error() and openInBackground() do not block during a slow
        // load.
        std::lock_guard lock(mutex);
        module = opened;
        error = why;
        state = opened ? State::Open : State::Failed;
        done.notify_all();
    }
};

Opening& opening() {
    static Opening o;
    return o;
}

} // namespace

void HttpModule::openInBackground() {
    auto& o = opening();
    std::lock_guard lock(o.mutex);
    if (o.state != Opening::State::Closed) return;
    // Set before the thread runs, so a get() that comes first waits instead of loading a second
    // time.
    o.state = Opening::State::Opening;
    o.thread = std::thread([&o] { o.open(); });
}

HttpModule* HttpModule::get() {
    auto& o = opening();
    std::unique_lock lock(o.mutex);
    if (o.state == Opening::State::Closed) {
        o.state = Opening::State::Opening;
        // open() takes this mutex itself; keeping it locked here would deadlock.
        lock.unlock();
        o.open();
        lock.lock();
    }
    o.done.wait(lock, [&] { return o.state == Opening::State::Open || o.state == Opening::State::Failed; });
    return o.module;
}

std::string HttpModule::error() {
    auto& o = opening();
    std::lock_guard lock(o.mutex);
    return o.error;
}

} // namespace ambrel
