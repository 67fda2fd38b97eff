/*
 * Keeps one process-wide pointer state that the static methods read and change. Each real change
 * also raises a counter, so a host can compare it with the last value it applied and skip
 * unchanged frames.
 */
#include "platform/display/Mouse.h"

#include "platform/core/Errors.h"

namespace ambrel {

namespace {

struct MouseState {
    bool visible = true;
    std::string cursor = "auto";
    std::uint64_t version = 0;
};

MouseState& state() {
    static MouseState s;
    return s;
}

} // namespace

void Mouse::hide() {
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
    // Checked before anything is stored, so a rejected name leaves cursor and version as they
    // were.
    if (c != "auto" && c != "arrow" && c != "button" && c != "hand" && c != "ibeam")
        throw ArgumentError("Error #2008: Parameter cursor must be one of the accepted values.", 2008);
    if (c == state().cursor) return;
    state().cursor = c;
    ++state().version;
}

std::uint64_t Mouse::version() { return state().version; }

void Mouse::reset() {
    state().visible = true;
    state().cursor = "auto";
    ++state().version;
}

} // namespace ambrel
