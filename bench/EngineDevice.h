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

}  // namespace bench
