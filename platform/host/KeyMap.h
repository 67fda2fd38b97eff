#pragma once
// SDL key symbols to the runtime's key and character codes.
#include <cstdint>

namespace ambrel {

// 0 for keys the runtime has no code for.
unsigned runtimeKeyCode(std::int32_t sdlKeycode);
// The character a key press carries (0 for none): Enter 13, Backspace 8,
// Escape 27, Tab 9, printable ASCII (letters upper case with shift).
unsigned runtimeCharCode(std::int32_t sdlKeycode, bool shift);

} // namespace ambrel
