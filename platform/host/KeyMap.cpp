/*
 * Translates SDL key symbols with two independent, stateless lookups: one names the key, the other
 * the character it carries. Contiguous runs of symbols are mapped by offset and the rest case by
 * case, with 0 for no match.
 */
#include "platform/host/KeyMap.h"

#include <SDL.h>

namespace ambrel {

unsigned runtimeKeyCode(std::int32_t k) {
    // SDL's letter symbols are lower-case ASCII, while key codes use upper case: SDLK_b gives 66
    // whether or not shift is held.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<unsigned>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<unsigned>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return 112u + static_cast<unsigned>(k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return 97u + static_cast<unsigned>(k - SDLK_KP_1);
    switch (k) {
    // SDL places keypad 0 after keypad 9, so it falls outside the range above, which covers 97 to
    // 105.
    case SDLK_KP_0: return 96;
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return 13;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 16;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 17;
    case SDLK_LALT:
    case SDLK_RALT: return 18;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_KP_MULTIPLY: return 106;
    case SDLK_KP_PLUS: return 107;
    case SDLK_KP_MINUS: return 109;
    case SDLK_KP_PERIOD: return 110;
    case SDLK_KP_DIVIDE: return 111;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    case SDLK_AC_BACK: return 0x01000016;
    case SDLK_MENU: return 0x01000012;
    default: return 0;
    }
}

unsigned runtimeCharCode(std::int32_t k, bool shift) {
    switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return 13;
    case SDLK_ESCAPE: return 27;
    case SDLK_DELETE: return 127;
    default: break;
    }
    // Must come before the printable range, which also contains the letters and would ignore
    // shift.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<unsigned>((shift ? 'A' : 'a') + (k - SDLK_a));
    // Shift does not alter digits or punctuation: SDLK_1 stays 49. Arrow and keypad digit symbols
    // lie above this range and give 0.
    if (k >= 32 && k < 127) return static_cast<unsigned>(k);
    return 0;
}

} // namespace ambrel
