#pragma once
// What the GUI asks of the game above it; filled by the application.

class GameObject;

struct GuiHooks {
    // Whether a game is being played (a window then keeps the mouse from the game when it blocks input).
    bool (*isPlaying)() = nullptr;
    // The hero being played; null when there is none.
    GameObject* (*getHero)() = nullptr;
};
extern GuiHooks guiHooks;
