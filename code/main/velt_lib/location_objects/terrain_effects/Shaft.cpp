/*
 * Draws a sunbeam from six fixed vertices, which Load builds once and the frame turns toward the
 * light. Animate works out a brightness and a texture offset, and Render applies both to a copy of
 * the vertices at each draw, leaving the stored ones unchanged. The texture is a counted
 * reference, so loading, copying and destruction all go through ReleaseTexture.
 */
#include "location_objects/terrain_effects/Shaft.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "foundation/Log.h"
#include "foundation/Random.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "objects/Object3D.h"

namespace {

// The rotation about x by pi: the tip (0, 0, height) lies behind the position, against the direction.
Matrix3x3 HalfTurnAboutX() {
    Matrix3x3 p;
    p.m[0][0] = 1;
    p.m[1][1] = -1;
    p.m[2][2] = -1;
    return p;
}

}  // namespace

Shaft::Shaft() : TerrainEffect("SHAFT", kTeClassShaft) {
    blended = true;
    castShadow = false;
    // Animate ignores its time argument and counts calls, so the pulse keeps an even pace only
    // when called at a fixed rate.
    updateRate = TeUpdateRate::kPerStep;
    frame.preRotation = HalfTurnAboutX();
}

Shaft::~Shaft() { ReleaseTexture(); }

void Shaft::ReleaseTexture() {
    if (texture) textureCache.Release(texture);
    texture = nullptr;
}

Vector3 Shaft::SunDirection() const { return Owner() ? Owner()->LightDir() : Location::DefaultLightDir(); }

bool Shaft::Load(const char* file) {
    ReleaseTexture();
    ReadDefinition(file, [this](const char* key, ParconCursor& values) {
        if (std::strcmp(key, "img") == 0) {
            TextureEntry* entry = textureCache.Get(0, values.NextString(true, ""));
            // The old texture is let go after the new one is taken, so naming the same image twice
            // does not drop its last reference in between.
            ReleaseTexture();
            texture = entry;
        } else if (std::strcmp(key, "height") == 0) {
            height = static_cast<float>(values.NextInt(true, 0));
        } else if (std::strcmp(key, "telight") == 0) {
            ReadCommonKey(key, values);
        }
    });
    LoadPendingTextures();
    if (!texture && appLog) appLog->Printf("%s: the shaft names no img; it is drawn untextured\n", file);
    frame.SetBox({-1, -1, 0}, {1, 1, height});
    frame.scale = {20, 10, 20};
    frame.direction = SunDirection();
    frame.up = {0, 1, 0};
    SetPosition({0, 0, 0});
    // This also invalidates the frame, whose scale and axes were written directly just above.
    StartPulse();
    // Points 0 and 3 are the shared tip; Render picks them by these indices to give them the tip
    // colour, so the order must stay.
    const Vector3 points[6] = {{0, 0, height}, {0, -1, 0}, {0, 1, 0}, {0, 0, height}, {-1, 0, 0}, {1, 0, 0}};
    static constexpr float kUv[6][2] = {{0, 0}, {0.1f, 0}, {1, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 6; ++i)
        vertices[i] = {points[i].x, points[i].y, points[i].z, 0, 0, 0, 0xFFFFFFFF, kUv[i][0], kUv[i][1]};
    AimAtSun();
    return true;
}

void Shaft::StartPulse() {
    pulseLimit = static_cast<float>(RandomInt(20, 60));
    pulseCounter = pulseLimit;
    pulseStep = 1;
    intensity = 0.2f;
    scroll = 0;
    frame.Invalidate();
}

// The elevation is the angle between the light direction and the horizontal plane, in degrees:
// (0.6, -0.8, 0) gives atan(-0.8 / 0.6), about -53. A vertical direction has no horizontal length
// to divide by, so it is set to 90 or -90 by the sign of y.
void Shaft::AimAtSun() {
    const Vector3 sun = SunDirection();
    SetDirection(sun);
    const float r = std::sqrt(sun.x * sun.x + sun.z * sun.z);
    float elevation = 0;
    if (std::fabs(r) < 1e-7f)
        elevation = sun.y < 0 ? -90.0f : 90.0f;
    else if (sun.y != 0)
        elevation = std::atan(sun.y / r) * 180.0f / kPi;
    SetAngleUp(elevation);
}

// The skip flag holds back only the aiming; the base refresh is told not to skip.
void Shaft::Refresh(int keepLighting, const LocationState* state, bool skip) {
    if (!skip && loadedDefinition && Owner()) AimAtSun();
    // Its placement is refreshed on entering again too.
    TerrainEffect::Refresh(keepLighting, state, false);
}

void Shaft::Animate(float /*dt*/) {
    if (!(fxDetailFlags & kDetailTerrainEffects)) return;
    // The turn is made one count past either end. With a limit of 40 the counter goes 41, 40, down
    // to -1, then 0 and up again, and the clamp below keeps the -1 from giving a negative
    // intensity. The peak is 41 x 0.008, about 0.33.
    if (pulseCounter < 0 || pulseCounter > pulseLimit) pulseStep = -pulseStep;
    pulseCounter += pulseStep;
    intensity = std::clamp(pulseCounter * kIntensityPerCount, 0.0f, 1.0f);
    // The offset is computed from the game time rather than summed up, so missed steps do not make
    // it lag. A limit of 40 moves the texture by 0.02 per unit of game time.
    scroll = static_cast<float>(frameClock.gameTime / 25.0 * pulseLimit / 80.0);
}

void Shaft::Render(int pass, uint32_t tint) {
    if (!renderDevice || !loadedDefinition || !DetailGate()) return;
    renderDevice->SetTexture(0, texture ? texture->texture : 0);
    if (tint != 0) {
        colour = tint;
    } else {
        const float f = static_cast<float>(alpha) / 255.0f;
        const Location* where = Owner();
        if (common.telight && where) {
            auto byte = [](float c) { return static_cast<uint32_t>(std::clamp(c, 0.0f, 1.0f) * 255.0f); };
            const Vector3 light = where->LightColor();
            // The object's alpha and the pulse multiply: alpha 255 at intensity 0.2 gives about 51
            // at the tip.
            const auto a = static_cast<uint32_t>(255.0f * f * intensity);
            colour = a << 24 | byte(light.x) << 16 | byte(light.y) << 8 | byte(light.z);
        } else {
            colour = static_cast<uint32_t>(f * intensity * 255.0f) << 24 | 0x00FFFFFF;
        }
    }
    if (transparent && pass != 1 && pass != 2) return;
    SetTwoSidedCulling(true);
    renderDevice->SetWorldMatrix(&frame.GetWorldMatrix());
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 6));
    if (!v) return;  // a refused lock skips the draw
    // The bases take the tip's colour but a fixed alpha, so they do not pulse, and at the low end
    // of the pulse the tip is fainter than they are.
    const uint32_t base = (colour & 0x00FFFFFF) | kBaseAlpha << 24;
    for (int i = 0; i < 6; ++i) {
        v[i] = vertices[i];
        v[i].color = i == 0 || i == 3 ? colour : base;
        v[i].v += scroll;
    }
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first), 6);
}

// The vertices are copied because the copy does not run Load, and the pulse starts afresh with a
// random limit of its own.
void Shaft::CopyClassBody(const TerrainEffect& other) {
    const auto& source = static_cast<const Shaft&>(other);
    TerrainEffect::CopyClassBody(other);
    height = source.height;
    if (source.texture != texture) {
        ReleaseTexture();
        // Asking the cache for the same entry again takes one more reference of it.
        texture = source.texture ? textureCache.Get(source.texture->kind, source.texture->name) : nullptr;
    }
    std::copy(source.vertices, source.vertices + 6, vertices);
    StartPulse();
}
