#pragma once
// The engine's own render device for a benchmark scene: a window of the size and the display mode set as
// the engine sets it. False when any of it could not be had (no display driver, no device).

#include <memory>
#include <string>

#include "app/AppShell.h"
#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "graphics/DisplayMode.h"
#include "platform/window/Window.h"

namespace bench {

inline bool OpenEngineDevice(int width, int height) {
    std::string error;
    if (!platform::InitVideo(&error)) return false;
    PrepareDeviceWindow();
    void* window = platform::CreateNativeWindow("bench", false, 0, 0, width, height);
    if (!window) return false;
    SetDisplayMode(window, false);
    return renderDevice && renderDevice->width == width && renderDevice->height == height;
}

// The whole program brought up as "veltrane -window" in a window of the size, from the current folder's
// data: false when the window or the device could not be had.
inline bool StartProgram(int width, int height, std::unique_ptr<Resources>& resources) {
    std::string error;
    if (!platform::InitVideo(&error)) return false;
    PrepareDeviceWindow();
    void* window = platform::CreateNativeWindow("bench", false, 0, 0, width, height);
    if (!window) return false;
    mainWindow = window;
    static const char* words[] = {"veltrane", "-window"};
    SetCommandLine(2, words);
    AppInit(window, false, resources);
    return renderDevice != nullptr;
}

// The camera of the ground benchmarks: from above a grid's near edge, looking down across it at a slant (the
// view's direction points back at the eye), 90 degrees wide; the world matrix the identity.
inline void SlantedGroundCamera() {
    const float zNear = 3, w = 2 * zNear;
    Vector3 lens{0, 0, zNear};
    renderDevice->SetProjection(false, -w / 2, -w / 2, w / 2, w / 2, 0, zNear - 8000, &lens);
    Vector3 eye{0, 1400, -2400}, direction{0, 1400, -1400}, up{0, 1, 0};
    renderDevice->SetView(&eye, &direction, &up);
    renderDevice->SetWorldMatrix(nullptr);
}

}  // namespace bench
