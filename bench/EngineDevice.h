#pragma once
// The engine's own render device for a benchmark scene: a window of the size and the display mode set as
// the engine sets it. False when any of it could not be had (no display driver, no device).

#include <string>

#include "device_api/RenderDevice.h"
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

}  // namespace bench
