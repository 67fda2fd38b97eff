/*
 * Keeps one pointer state for the whole process and a version number that moves when that state
 * does. Hiding also registers the running movie's context, whose stop hook calls back into show
 * and setCursor, so a movie's end restores the pointer through the same path as an explicit call.
 */
#include "platform/display/Mouse.h"

#include "platform/core/Errors.h"
#include "platform/core/ExecutionContext.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ambrel {

namespace {

struct MouseState {
    bool visible = true;
    std::string cursor = "auto";
    std::uint64_t version = 0;
    // Contexts of movies that hid the pointer: each gives it back when it stops.
    std::vector<std::weak_ptr<ExecutionContext>> hiders;
};

MouseState& state() {
    static MouseState s;
    return s;
}

} // namespace

namespace {
// A movie that hides the pointer and is then unloaded cannot show it again:
// its context's end does (shown, "auto").
void showWhenStopped() {
    auto ctx = ExecutionContext::current();
    // With no context, or in the root one, no hook is registered.
    if (!ctx || ctx == ExecutionContext::root()) return;
    auto& hiders = state().hiders;
    hiders.erase(std::remove_if(hiders.begin(), hiders.end(), [](const auto& w) { return w.expired(); }),
                 hiders.end());
    // One hook per context is enough, however often its movie hides the pointer.
    for (const auto& w : hiders)
        if (w.lock() == ctx) return;
    hiders.push_back(ctx);
    // The hook holds its context weakly, so storing it there cannot keep the context alive.
    std::weak_ptr<ExecutionContext> weak = ctx;
    ctx->onStop([weak] {
        auto& list = state().hiders;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const auto& w) { return w.expired() || w.lock() == weak.lock(); }),
                   list.end());
        Mouse::show();
        Mouse::setCursor("auto");
    });
}
} // namespace

void Mouse::hide() {
    // Runs before the early return, so a movie that hides an already hidden pointer is registered
    // too.
    showWhenStopped();
    if (!state().visible) return;
    state().visible = false;
    ++state().version;
}

void Mouse::show() {
    if (state().visible) return;
    state().visible = true;
    ++state().version;
}

bool Mouse::visible() { return state().visible; }

const std::string& Mouse::cursor() { return state().cursor; }

void Mouse::setCursor(const std::string& c) {
    if (c != "auto" && c != "arrow" && c != "button" && c != "hand" && c != "ibeam")
        throw ArgumentError("Error #2008: Parameter cursor must be one of the accepted values.", 2008);
    // Setting the same cursor again leaves the version alone.
    if (c == state().cursor) return;
    state().cursor = c;
    ++state().version;
}

std::uint64_t Mouse::version() { return state().version; }

void Mouse::reset() {
    state().hiders.clear();
    state().visible = true;
    state().cursor = "auto";
    ++state().version;
}

} // namespace ambrel
