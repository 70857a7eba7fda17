#pragma once
// Render-device bring-up as the shell calls it. First form: no device exists yet, so nothing is drawn
// and the frame is not presented; the device comes with the graphics port.

class RenderDevice;
extern RenderDevice* renderDevice;

void SetDisplayMode(void* window, bool fullscreen);
void ShutdownRenderDevice();
