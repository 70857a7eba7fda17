/*
 * Spawns wave rings along a shore from a chain of emitters linked by pNext. Step places a ring at
 * a random point between an emitter and its successor, moving in a blend of their directions, so
 * the last emitter of a chain makes none. Rings appear only while the emitter's bounding box is in
 * view, and that box must be refreshed whenever the position changes.
 */
#include "location/WaveEmitter.h"

#include <algorithm>

#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "location/LocationWater.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"
#include "location/TerrainVertex.h"
#include "objects/Object3D.h"

namespace {

// fxDetailFlags: wave emitters and rings.
constexpr uint32_t kWaveDetail = 2;

}  // namespace

// An unknown side leaves the direction zero and the stored side unchanged.
void WaveEmitter::SetSide(int newSide) {
    direction = {0, 0, 0};
    switch (newSide) {
    case 0: direction.x = -1; break;
    case 1: direction.z = -1; break;
    case 2: direction.x = 1; break;
    case 3: direction.z = 1; break;
    default: return;
    }
    side = static_cast<uint8_t>(newSide);
}

// A vertex, when attached, overrides the emitter's own position.
Vector3 WaveEmitter::Position() const { return pVertex ? pVertex->position : ownPosition; }

void WaveEmitter::UpdateBox() {
    // The box reaches two squares each way: with squares of 4 it is a cube of 16 around the
    // emitter.
    const float reach = 2 * (pLocation ? pLocation->Grid().RectSizeX() : TerrainGrid::kDefaultRectSize);
    const Vector3 p = Position();
    boxMin = {p.x - reach, p.y - reach, p.z - reach};
    boxMax = {p.x + reach, p.y + reach, p.z + reach};
}

// Shifts only the own position, so an emitter attached to a vertex stays where that vertex is.
void WaveEmitter::Move(const Vector3& offset) {
    ownPosition = ownPosition + offset;
    UpdateBox();
}

bool WaveEmitter::IsVisible() {
    const int divisor = visible ? 5 : 2;
    // On these frames the stored answer is reused without a box test: every fifth frame while
    // visible, every second while hidden.
    if (frameClock.frameCount % divisor == 0) return visible != 0;
    bool inView = false;
    if (renderDevice) {
        // The box is in world coordinates, whatever object was transformed last.
        renderDevice->SetWorldMatrix(&identityMatrix);
        inView = renderDevice->TestBox(&boxMin, &boxMax, 0) != 0;
    }
    visible = inView ? 1 : 0;
    return inView;
}

void WaveEmitter::Step(int chance) {
    if (!(fxDetailFlags & kWaveDetail) || !pLocation) return;
    if (!IsVisible() || !pNext) return;
    if (RandomInt(0, chance) != 0) return;
    const float t = static_cast<float>(RandomInt(1, 9)) / 10.0f;
    const Vector3 from = Position();
    const Vector3 to = pNext->Position();
    const Vector3 p = from + (to - from) * t;
    // Along the shore the direction turns from this emitter's toward the next one's.
    const float o = (t - 0.5f) * 0.5f + 0.5f;
    Vector3 d = pNext->direction * o + direction * (1 - o);
    // Opposite directions cancel half-way: the ring then runs along this emitter's own.
    if (d.Length() > 0)
        d.Normalize();
    else
        d = direction;
    const float rectSize = pLocation->Grid().RectSizeX();
    // With squares of 10 the ring runs from 3 behind the point to 9 ahead of it.
    const Vector3 end = p + d * (rectSize * 0.9f);
    Vector3 start = p - d * (rectSize * 0.3f);
    start.y += (RandomFloat(0.01f, 0.12f) + 0.3f) * pLocation->Grid().HeightStep();
    pLocation->Water().waveRings.AddRing(start, end, RandomFloat(17, 29), pLocation->RectSizeX());
}

void WaveEmitter::DrawDebug() {
    if (!pLocation) return;
    pLocation->ApplyObjectLighting(nullptr);
    if (renderDevice) renderDevice->SetTexture(0, 0);
    const float raise = 0.3f * pLocation->Grid().HeightStep();
    Vector3 from = Position();
    Vector3 to = from + direction * 10;
    // Set before from is raised, so that the raise is not added twice.
    to.y = from.y + raise;
    from.y += raise;
    if (pNext) {
        DrawLine3D(&from, &to, PackColor(1, 0, 1, 1));
        Vector3 next = pNext->Position();
        // Keeps the connecting line level at this emitter's height.
        next.y = from.y;
        DrawLine3D(&from, &next, PackColor(0.6f, 0, 0.6f, 1));
    } else {
        DrawLine3D(&from, &to, PackColor(1, 0, 0.5f, 1));
    }
}
