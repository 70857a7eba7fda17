#include "objects/ObjectOnScreen.h"

#include <algorithm>

#include "device_api/RenderDevice.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "objects/Object3D.h"

namespace {

// A projected coordinate in whole pixels, kept within int; no number gives 0.
int ScreenCoordinate(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f));
}

}  // namespace

void ObjectOnScreen::Update() {
    if (!renderDevice) {
        // Nothing to be seen on: the world transform is not formed until something asks for it, and with
        // nothing to test the box against the bounds are not fetched either.
        if (object.model) object.UpdateAnimFrame();
        SetOff();
        return;
    }
    UpdateOnDevice();
}

void ObjectOnScreen::UpdateOnDevice() {
    Vector3 min, max;
    object.GetBounds(&min, &max);
    Matrix4x3 world;
    const bool hasWorld = object.GetWorldMatrix(&world);
    // Without a model the bounds are world points: they are tested under no transform.
    renderDevice->SetWorldMatrix(hasWorld ? &world : &identityMatrix);
    if (hasWorld) object.UpdateAnimFrame();
    shown = TestBox(min, max) ? 1 : 0;
    if (!shown) return;
    object.box.SetFromBounds(min, max, hasWorld ? &world : nullptr);
    // The point at 0.85 of the box's height, projected under the world transform already in place: the
    // same point as the world corners give, without setting the device's transform once more.
    const float t = 0.85f;
    const Vector3 lower{(min.x + max.x) * 0.5f, min.y, (min.z + max.z) * 0.5f};
    const Vector3 aim{lower.x, min.y + (max.y - min.y) * t, lower.z};
    Vector3 projected;
    WorldToScreen(&aim, &projected);
    int sx = ScreenCoordinate(projected.x), sy = ScreenCoordinate(projected.y);
    background.ImageToScreen(sx, sy, &sx, &sy);
    screenX = sx;
    point.x = static_cast<float>(sx);
    screenY = (renderDevice ? renderDevice->height : 0) - sy;
    point.y = static_cast<float>(screenY);
    timeOff = 0;
}

bool ObjectOnScreen::TestBox(const Vector3& min, const Vector3& max) {
    // The box of a model is in model space; the device tests it under the world matrix just set.
    const bool visible = renderDevice && renderDevice->TestBox(&min, &max, 0) != 0;
    if (visible) {
        ScreenRect rect;
        BoxScreenRect(&min, &max, &rect);
        object.screenRect[0] = rect.left;
        object.screenRect[1] = rect.top;
        object.screenRect[2] = rect.right;
        object.screenRect[3] = rect.bottom;
    } else {
        SetOff();
    }
    return visible;
}

void ObjectOnScreen::SetOff() {
    shown = 0;
    object.screenRect[0] = object.screenRect[1] = 10000000;
    object.screenRect[2] = object.screenRect[3] = 1000000;
}
