#include "collision/EditorView.h"

#include <algorithm>

#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"

namespace {

constexpr int kKeyUp = 140, kKeyDown = 141, kKeyLeft = 142, kKeyRight = 143;

// One axis of the margin mapping: the inset span of inner pixels from its start onto full pixels.
int InsetToFull(int value, int start, int inner, int full) {
    if (inner <= 0) return std::clamp(value, 0, full);
    float mapped = static_cast<float>(value - start) / static_cast<float>(inner) * static_cast<float>(full);
    return static_cast<int>(std::clamp(mapped, 0.0f, static_cast<float>(full)));
}

}  // namespace

void MouseImagePoint(int* x, int* y) {
    *x = mouse.x;
    *y = mouse.y;
    const Background& b = background;
    if (!renderDevice || !b.marginsActive || (b.marginHorizontal == 0 && b.marginVertical == 0)) return;
    const int width = renderDevice->width, height = renderDevice->height;
    *x = InsetToFull(*x, b.marginLeft, width - b.marginHorizontal, width);
    *y = InsetToFull(*y, b.marginTop, height - b.marginVertical, height);
}

Vector3 MousePlanePoint(float height) {
    int x, y;
    MouseImagePoint(&x, &y);
    Vector3 point;
    PickPlanePoint(&point, x, y, height);
    return point;
}

void PanView(Background* view, int step) {
    if (!view || !renderDevice) return;
    Camera& c = view->cs;
    if (keyboard.IsDown(kKeyLeft)) c.viewLeft -= step;
    if (keyboard.IsDown(kKeyRight)) c.viewLeft += step;
    if (keyboard.IsDown(kKeyUp)) c.viewTop -= step;
    if (keyboard.IsDown(kKeyDown)) c.viewTop += step;
    c.viewRight = c.viewLeft + renderDevice->width;
    c.viewBottom = c.viewTop + renderDevice->height - backgroundBottomMargin;
    c.Apply(renderDevice);
}
