/*
 * Maps the mouse through the background's margins before picking on a plane, and pans by shifting
 * a viewport whose far sides are derived from its origin.
 */
#include "collision/EditorView.h"

#include <algorithm>

#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"

namespace {

constexpr int kKeyUp = 140, kKeyDown = 141, kKeyLeft = 142, kKeyRight = 143;

}  // namespace

void MouseImagePoint(const InputFrame& input, int* x, int* y) { background.ScreenToImage(input.X(), input.Y(), x, y); }

Vector3 MousePlanePoint(const InputFrame& input, float height) {
    int x, y;
    MouseImagePoint(input, &x, &y);
    Vector3 point;
    PickPlanePoint(&point, x, y, height);
    return point;
}

void PanView(Background* view, int step, const InputFrame& input) {
    if (!view || !renderDevice) return;
    Camera& c = view->cs;
    if (input.KeyDown(kKeyLeft)) c.viewLeft -= step;
    if (input.KeyDown(kKeyRight)) c.viewLeft += step;
    if (input.KeyDown(kKeyUp)) c.viewTop -= step;
    if (input.KeyDown(kKeyDown)) c.viewTop += step;
    // Right and bottom are worked out from the moved origin on each call, even with no key held,
    // so the size follows the device and cannot drift.
    c.viewRight = c.viewLeft + renderDevice->width;
    c.viewBottom = c.viewTop + renderDevice->height - backgroundBottomMargin;
    c.Apply(renderDevice);
}
