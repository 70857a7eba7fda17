#pragma once
// What graphics asks of the libraries above it. Only app/EngineHooks.cpp (InstallEngineHooks) fills
// these, at start-up; a test may fill one for its fixture. A hook left null is skipped. What graphics
// does to its own parts (the texture cache, the fonts, the lights, the gamma, the background's tiles) it
// calls directly.

class CameraLocation;
class RenderDevice;
struct Vector3;

// What a display-mode set or change asks of the libraries above graphics.
struct DisplayModeHooks {
    // The game's load screen: "data\bitmap\load_screen", 2 frames, "C_DrawTextWait". Filled by app.
    void (*showLoadScreen)() = nullptr;
    // The current location, when one is loaded, follows the new mode. Filled by location once it does.
    void (*locationModeChanged)() = nullptr;
    // The pause is not frame time. Filled by app (its frame timer).
    void (*requestTimerReset)() = nullptr;
    // The game's present, so a change starts on an even frame. Filled by gameflow.
    void (*presentFrame)(bool flag) = nullptr;
};
extern DisplayModeHooks displayModeHooks;

// What the texture cache asks.
struct TextureCacheHooks {
    // True while a script task runs. The cache then frees nothing (a task may give a texture back and
    // take it again within its step); Purge removes what is left once per frame. Filled by script.
    bool (*isScriptTaskRunning)() = nullptr;
};
extern TextureCacheHooks textureCacheHooks;

// What the background asks.
struct BackgroundHooks {
    // "trn": that location becomes the current one. Filled by location once it loads by name.
    void (*reloadLocation)(const char* path) = nullptr;
    // The margins leave a view (or none) to draw into. Filled by location once it draws into a view.
    void (*enableLocation)(bool enable) = nullptr;
    // A full-screen bitmap replaces the scene. Filled by script (its full-screen bitmap).
    bool (*fullscreenBitmapShown)() = nullptr;
};
extern BackgroundHooks backgroundHooks;

// What the background's tile passes around the 3D scene (graphics/DrawHelpers.h) ask.
struct BackgroundPassHooks {
    // The particles' vertex buffers. Filled by effects once its particles exist.
    void (*fillParticleBuffers)() = nullptr;
};
extern BackgroundPassHooks backgroundPassHooks;

// What the standard camera needs of the layers above graphics that is not its own location's.
struct StandardCameraHooks {
    // Null while no location is loaded. Filled by location once it is a camera's location.
    CameraLocation* (*currentLocation)() = nullptr;
};
extern StandardCameraHooks standardCameraHooks;

// What the immediate drawing (graphics/DebugDraw.h) asks.
struct DrawingHooks {
    // The game camera's eye, for quads that turn to face it; false while no location is loaded, and the
    // upright quads then draw nothing. Filled by location once its camera exists.
    bool (*gameCameraEye)(Vector3* out) = nullptr;
};
extern DrawingHooks drawingHooks;
