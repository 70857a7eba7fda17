#pragma once
// What the game API's functions ask of the shell above them. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up; a test may fill one for its fixture. A null hook does nothing.

struct DisplayBindingHooks {
    // The shell's render pass at once: the frame cleared, the game drawn, a requested screenshot taken and the
    // console over it; then presented when present is true. Filled by app.
    void (*renderFrame)(bool present) = nullptr;
};
extern DisplayBindingHooks displayBindingHooks;
