#pragma once
// The system pointer: hidden or shown, and the kind of cursor. The host
// reads this state each frame and applies it.
#include <cstdint>
#include <string>

namespace ambrel {

class Mouse {
public:
    static void hide();
    static void show();
    static bool visible();
    // "auto", "arrow", "button", "hand", "ibeam"; other values raise ArgumentError.
    static const std::string& cursor();
    static void setCursor(const std::string& c);
    // Grows on every change, so a host applies only changes.
    static std::uint64_t version();
    // Shown, "auto" (test isolation).
    static void reset();
};

} // namespace ambrel
