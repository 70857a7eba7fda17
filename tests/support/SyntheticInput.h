#pragma once
// Synthetic SDL events handed to the engine's keyboard and mouse the way the window delivers them.

#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "platform/window/Window.h"
#include "support/SyntheticEvents.h"

namespace synthetic {

// As the window's message handler passes an input event on.
inline void Feed(const SDL_Event& event, Keyboard& keys = keyboard, Mouse& pointer = mouse) {
    platform::WindowMessage message;
    message.kind = platform::WindowMessageKind::kInput;
    message.nativeEvent = &event;
    keys.HandleMessage(message);
    pointer.HandleMessage(message);
}

inline void Press(SDL_Scancode scancode, Keyboard& keys = keyboard, Uint16 mod = 0) {
    Feed(Key(true, scancode, mod), keys);
    Feed(Key(false, scancode, mod), keys);
}

}  // namespace synthetic
