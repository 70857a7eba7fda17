/*
 * Builders that zero a whole SDL_Event, then fill in its type and the fields a test chooses, so
 * the timestamp, window id and device id stay 0.
 */
#pragma once
// SDL events built by tests, handed to the engine the way the window delivers them.

#include <SDL2/SDL.h>

#include <cstring>

namespace synthetic {

inline SDL_Event Key(bool down, SDL_Scancode scancode, Uint16 mod = 0, bool repeat = false) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    // The key symbol, keysym.sym, stays 0 (SDLK_UNKNOWN); only the scancode tells which key it is.
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

inline SDL_Event Text(const char* utf8) {
    SDL_Event e = {};
    e.type = SDL_TEXTINPUT;
    // At most 31 of the 32 bytes are copied, so the zeroed last one ends a longer text, perhaps
    // inside a UTF-8 character.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

inline SDL_Event Motion(int x, int y, Uint32 state = 0) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    // The relative motion, xrel and yrel, stays 0 wherever the pointer goes.
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

inline SDL_Event Button(bool down, Uint8 button, int x, int y, Uint8 clicks = 1) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

inline SDL_Event Wheel(int dy, bool flipped = false, int dx = 0) {
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.x = dx;
    e.wheel.y = dy;
    // Flipping sets only this flag; dx and dy keep their signs.
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

}  // namespace synthetic
