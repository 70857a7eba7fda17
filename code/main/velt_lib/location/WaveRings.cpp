/*
 * Slides, fades and draws textured rectangles that run from a start point toward an end point.
 * AddRing stores a ring with its full-size corners; Update then advances its progress, derives
 * alpha from that and builds from both the shifted, scaled rectangle that Render draws. While the
 * waves bit is clear both do nothing, so the rings keep their progress and go on from there later.
 */
#include "location/WaveRings.h"

#include <cmath>

#include "foundation/Angles.h"
#include "foundation/FrameClock.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "objects/Object3D.h"

namespace {
constexpr uint32_t kWavesBit = 2;  // fxDetailFlags
constexpr float kMaxAlpha = 0.6f;
}  // namespace

void WaveRing::Init(const Vector3& startPoint, const Vector3& endPoint, float ringSpeed, float squareSize) {
    start = startPoint;
    end = endPoint;
    speed = ringSpeed;
    progress = 0;
    alpha = 0;
    // A rectangle centred on the start, 0.8 of a square deep along the travel and a square wide across it.
    const float heading = HeadingBetween(start, end);
    const float depth = 0.8f * squareSize;
    const Vector3 front = PointOnCircleXZ(start, heading, depth / 2);
    const Vector3 ahead = PointOnCircleXZ(front, heading, squareSize / 2);
    // Corners 0 and 1 form the front edge, 2 and 3 the back one. For a square of 10 the depth is
    // 8, so the front edge lies 4 ahead of the start.
    corners[0] = RotateAroundY(ahead, -90, front);
    corners[1] = PointOnCircleXZ(corners[0], heading + 90, squareSize);
    corners[2] = PointOnCircleXZ(corners[1], heading + 180, depth);
    corners[3] = PointOnCircleXZ(corners[2], heading + 270, squareSize);
    UpdateCorners();
}

void WaveRing::UpdateCorners() {
    const Vector3 shift = (end - start) * progress;
    const float scale = Scale();
    for (int i = 0; i < 4; ++i) drawCorners[i] = start + (corners[i] - start) * scale + shift;
}

bool WaveRing::Update(float frameTime) {
    // A ring slows as it grows more opaque: the factor on its speed is 0.9 at alpha 0 and 0.3 at
    // the peak of 0.6.
    progress += (0.9f - alpha) * speed * frameTime;
    // The fade test reads last frame's alpha: a wave that has faded out after its peak is over.
    if ((progress > 0.66f && alpha < 0.003f) || progress > 1) return false;
    // Alpha rises from 0 to 0.6 at progress 1/3 (d and t 0.5, c 0) and is back at 0 at progress
    // 2/3 (t 1, c 1).
    const float d = progress * 1.5f;
    const float t = d <= 1 ? d : (1.5f - d) * 0.5f;
    const float c = std::cos((t + 1) * 3.14159265f);
    alpha = (c < 0 ? 1 + c : 1 - c) * kMaxAlpha;
    UpdateCorners();
    return true;
}

uint32_t WaveRing::DrawAlpha(uint32_t colourAlpha) const {
    // The 0.6 counts twice, here and within alpha: a colour alpha of 255 at the peak gives 255 x
    // 0.6 x 0.6, cut to 91.
    return static_cast<uint32_t>(static_cast<float>(colourAlpha) * alpha * kMaxAlpha);
}

void WaveRing::Draw(uint32_t colour) const {
    const uint32_t argb = DrawAlpha(colour >> 24) << 24 | (colour & 0x00FFFFFF);
    const uint32_t colours[4] = {argb, argb, argb, argb};
    static constexpr float kUv[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    DrawQuadColorsUv(drawCorners[0], drawCorners[1], drawCorners[2], drawCorners[3], colours, kUv);
}

WaveRings::~WaveRings() { Free(); }

void WaveRings::AddRing(const Vector3& start, const Vector3& end, float size, float squareSize) {
    WaveRing ring;
    ring.Init(start, end, size * kSizeScale, squareSize);
    rings.push_back(ring);
}

void WaveRings::Update() {
    if (!(fxDetailFlags & kWavesBit)) return;
    const auto frameTime = static_cast<float>(frameClock.actFrameTime);
    std::erase_if(rings, [frameTime](WaveRing& ring) { return !ring.Update(frameTime); });
}

void WaveRings::Render(uint32_t highlight) {
    if (!(fxDetailFlags & kWavesBit) || !renderDevice) return;
    if (!pTexture && !texture.empty()) {
        pTexture = textureCache.Get(0, texture.c_str());
        LoadPendingTextures();
    }
    if (!pTexture || !pTexture->texture) return;
    renderDevice->SetTexture(0, pTexture->texture);
    for (const WaveRing& ring : rings) ring.Draw(highlight);
}

void WaveRings::Free() {
    Clear();
    if (pTexture) textureCache.Release(pTexture);
    pTexture = nullptr;
}
