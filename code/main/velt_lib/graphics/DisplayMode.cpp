#include "graphics/DisplayMode.h"

RenderDevice* renderDevice = nullptr;

void SetDisplayMode(void*, bool) {}

void ShutdownRenderDevice() {}
