#include "graphics/Background.h"

#include "graphics/DisplayMode.h"

Background background;
int32_t backgroundBottomMargin = 0;
uint8_t old2dMode = 0;

void Background::ResetViewport() {
    if (!renderDevice) return;
    Viewport full{0,    0,   static_cast<uint32_t>(renderDevice->width), static_cast<uint32_t>(renderDevice->height),
                  0.0f, 1.0f};
    renderDevice->SetViewport(&full);
}

void Background::ApplyMarginViewport() {
    if (!renderDevice || !marginsActive) return;
    RenderDevice* d = renderDevice;
    Viewport inner{static_cast<uint32_t>(marginLeft),
                   static_cast<uint32_t>(marginTop),
                   static_cast<uint32_t>(d->width - marginHorizontal),
                   static_cast<uint32_t>(d->height - marginVertical),
                   0.0f,
                   1.0f};
    d->SetViewport(&inner);
    // Picking and projection work in full-screen coordinates; the inset only moves the picture.
    float w = static_cast<float>(d->width), h = static_cast<float>(d->height);
    d->screen.scaleX = w / 2;
    d->screen.offsetX = w / 2;
    d->screen.scaleY = -h / 2;
    d->screen.offsetY = h / 2;
}

void Background::UpdateMarginCamera() {
    if (!renderDevice || !marginsActive || renderDevice->height == 0 || renderDevice->viewport.width == 0) return;
    cs.fov = static_cast<float>(renderDevice->viewport.width) * 45.0f / static_cast<float>(renderDevice->height);
    cs.aspect = static_cast<float>(renderDevice->viewport.height) / static_cast<float>(renderDevice->viewport.width);
}
