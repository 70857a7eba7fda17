#pragma once
// A benchmark frame drawn over the 2D overlay: cleared, alpha-blended, and finished, so the rasteriser's
// work is inside the time.

#include <GL/gl.h>

#include "device_api/RenderDevice.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"

namespace bench {

inline void BeginOverlay() {
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Begin2D(0, 0);
    SetBlendingString("sa 1-sa");
}

inline void EndOverlay() {
    End2D();
    glFinish();
}

}  // namespace bench
