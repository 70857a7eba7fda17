/*
 * Converts points between world and screen, picks points on a horizontal plane, finds the screen
 * rectangle of a box, switches the device in and out of 2D drawing and applies material blend
 * states. The conversions go through camera coordinates and have the device bring its matrices up
 * to date before reading them. Begin2D and End2D form a pair around 2D drawing. ApplyBlendState
 * relies on renderStateWord matching the states last sent to the device.
 */
#include "graphics/Projection.h"

#include "foundation/Angles.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Material.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"

Matrix4x3 identityMatrix = Matrix4x3::Identity();
// Holds a scale only between Begin2D and End2D; End2D puts it back to its default value.
Pixels2D pixelsPer2DUnit;

namespace {

Vector3 Transform(const Matrix4x3& m, const Vector3& p) {
    Vector3 r = p;
    Matrix4x3::TransformPoint(m, r);
    return r;
}

// Camera coordinates to screen x, y (and depth) with the device's mapping.
Vector3 MapToScreen(const RenderDevice& d, const Vector3& c) {
    const ScreenMapping& s = d.screen;
    Vector3 out;
    if (d.parallel == 0) {
        // The camera looks along negative z, so w is positive for points in front of it; z must
        // not be 0. The point (2, 1, -4) has w = 0.25 and gives x = 0.5 * scaleX + offsetX.
        float w = -1 / c.z;
        out.x = c.x * w * s.scaleX + s.offsetX;
        out.y = c.y * w * s.scaleY + s.offsetY;
    } else {
        out.x = c.x * s.scaleX + s.offsetX;
        out.y = c.y * s.scaleY + s.offsetY;
    }
    // Depth is linear in camera z and is not divided by w, so ScreenToWorld can recover z before
    // it knows anything else.
    out.z = c.z * s.scaleZ + s.offsetZ;
    return out;
}

}  // namespace

Vector3* WorldToScreen(const Vector3* world, Vector3* out) {
    RenderDevice* d = renderDevice;
    d->UpdateWorldToScreen();
    *out = MapToScreen(*d, Transform(d->worldToCamera, *world));
    return out;
}

Vector3* ScreenToWorld(const Vector3* screen, Vector3* out) {
    RenderDevice* d = renderDevice;
    d->UpdateScreenToWorld();
    const ScreenMapping& s = d->screen;
    Vector3 c;
    // z comes first because undoing the perspective division of x and y needs it: 0.5 at z = -4
    // goes back to 0.5 * 4 = 2.
    c.z = (screen->z - s.offsetZ) / s.scaleZ;
    c.x = (screen->x - s.offsetX) / s.scaleX;
    c.y = (screen->y - s.offsetY) / s.scaleY;
    if (d->parallel == 0) {
        c.x *= -c.z;
        c.y *= -c.z;
    }
    *out = Transform(d->cameraToWorld, c);
    return out;
}

Vector3* PickPlanePoint(Vector3* out, int x, int y, float height) {
    // The unprojected points have to be in world space, so the world matrix is made the identity;
    // it stays so after the return.
    renderDevice->SetWorldMatrix(&identityMatrix);
    Vector3 nearScreen{static_cast<float>(x), static_cast<float>(y), 0};
    Vector3 farScreen{static_cast<float>(x), static_cast<float>(y), 1};
    Vector3 nearPoint, farPoint;
    ScreenToWorld(&nearScreen, &nearPoint);
    ScreenToWorld(&farScreen, &farPoint);
    float span = nearPoint.y - farPoint.y;
    // With the near point at y = 10, the far one at -30 and height 0, t is 10 / 40 = 0.25. t is
    // not clamped, so a plane outside the depth range gives a point on the extended line. A level
    // ray has no span and answers with the near point's x and z.
    float t = span != 0 ? (nearPoint.y - height) / span : 0;
    out->Set(nearPoint.x + (farPoint.x - nearPoint.x) * t, height, nearPoint.z + (farPoint.z - nearPoint.z) * t);
    return out;
}

Vector3* BoxCorners(const Vector3* min, const Vector3* max, Vector3 corners[8], bool toCamera) {
    if (toCamera) renderDevice->UpdateWorldToScreen();
    return BoxCornersTransformed(min, max, toCamera ? &renderDevice->worldToCamera : nullptr, corners, toCamera);
}

ScreenRect* BoxToScreenRect(const Vector3* min, const Vector3* max, ScreenRect* rect, Vector3 corners[8],
                            bool toCamera) {
    // The corners are mapped as camera coordinates below whatever toCamera says. When it is false
    // nothing here refreshes the device, so its screen mapping must be current already.
    BoxCorners(min, max, corners, toCamera);
    int32_t minX = 1073741824, minY = 1073741824, maxX = -1073741824, maxY = -1073741824;
    for (int i = 0; i < 8; ++i) {
        Vector3 p = MapToScreen(*renderDevice, corners[i]);
        // The conversion cuts towards zero, so 10.9 becomes 10 and -0.5 becomes 0. The rectangle
        // is not clipped to the screen.
        auto x = static_cast<int32_t>(p.x), y = static_cast<int32_t>(p.y);
        if (x < minX) minX = x;
        if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        if (y > maxY) maxY = y;
    }
    *rect = {minX, minY, maxX, maxY};
    return rect;
}

ScreenRect* BoxScreenRect(const Vector3* min, const Vector3* max, ScreenRect* rect) {
    Vector3 corners[8];
    return BoxToScreenRect(min, max, rect, corners, true);
}

void Begin2D(float width, float height) {
    RenderDevice* d = renderDevice;
    if (width == 0.0f) width = static_cast<float>(d->width);
    if (height == 0.0f) height = static_cast<float>(d->height);
    identityMatrix = Matrix4x3::Identity();
    Vector3 eye{0, 0, 1};
    // The extents are centred on the view position set below, so coordinates run from 0: a width
    // of 640 spans -320..320 around x = 320, which is 0..640.
    d->SetProjection(true, -width / 2, -height / 2, width / 2, height / 2, 0.01f, -1.01f, &eye);
    Vector3 position{width / 2, height / 2, 0}, direction{0, 0, 1}, up{0, 1, 0};
    d->SetView(&position, &direction, &up);
    d->SetWorldMatrix(&identityMatrix);
    // Without depth writes and with a test that lets everything pass, later 2D drawing covers
    // earlier drawing.
    d->SetRenderState(kRsZWriteEnable, 0);
    d->SetRenderState(kRsZFunc, kCmpAlways);
    d->SetTexture(0, 0);
    background.ResetViewport();
    pixelsPer2DUnit = {};
    if (width > 0 && height > 0)
        pixelsPer2DUnit = {static_cast<float>(d->width) / width, static_cast<float>(d->height) / height};
}

// Sets fixed depth states rather than saved ones, so Begin2D and End2D pairs do not nest. The
// world matrix is left as it is.
void End2D() {
    pixelsPer2DUnit = {};
    RenderDevice* d = renderDevice;
    d->SetRenderState(kRsZWriteEnable, 1);
    d->SetRenderState(kRsZFunc, kCmpLessEqual);
    background.ApplyMarginViewport();
    background.UpdateMarginCamera();
    background.cs.Apply(d);
}

void ApplyBlendState(const Material* pMaterial, uint32_t stateWord, bool forceAlpha, const TextureEntry* pTexture) {
    if (!pTexture && pMaterial) pTexture = pMaterial->texture;
    uint32_t word = stateWord;
    // The caller's word wins, then the material's flags, then the default. With neither a word nor
    // a material it returns before the texture is set, even if one was passed.
    if (word == 0) {
        if (!pMaterial) return;
        word = pMaterial->flags;
    }
    if (word == 0) word = kDefaultRenderStateWord;
    if (forceAlpha) word = (word & ~kStateFactors) | (kBlendSrcAlpha << 20) | (kBlendInvSrcAlpha << 16) | kStateBlend;
    RenderDevice* d = renderDevice;
    // Only the states whose bits differ are sent. Code that changes these device states elsewhere
    // has to keep renderStateWord in step, or a needed change is skipped here.
    if (word != renderStateWord) {
        uint32_t changed = word ^ renderStateWord;
        if (changed & 0x00F00000u) d->SetRenderState(kRsSrcBlend, (word >> 20) & 0xF);
        if (changed & 0x000F0000u) d->SetRenderState(kRsDestBlend, (word >> 16) & 0xF);
        if (changed & kStateBlend) d->SetRenderState(kRsAlphaBlendEnable, (word & kStateBlend) ? 1 : 0);
        if (changed & kStateTwoSided)
            d->SetRenderState(kRsCullMode, (word & kStateTwoSided) ? kCullNone : kCullClockwise);
        renderStateWord = word;
    }
    // Set even when the word is unchanged, since materials with equal states can have different
    // textures.
    d->SetTexture(0, pTexture ? pTexture->texture : 0);
}
