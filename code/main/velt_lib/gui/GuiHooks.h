#pragma once
// What the GUI asks of the game above it; filled by the application.

struct GuiHooks {
    // Whether a game is being played (a window then keeps the mouse from the game when it blocks input).
    bool (*isPlaying)() = nullptr;
};
extern GuiHooks guiHooks;
