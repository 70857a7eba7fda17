#pragma once
// Wave emitters along the shores of a location's water: a point with the direction the waves run in,
// standing at a terrain vertex or at a position of its own, linked to the next emitter along the shore.
// At every fixed step an emitter in view may spawn a ring somewhere between itself and the next one.

#include <cstdint>

#include "base/Math3D.h"

class TerrainSite;
class TerrainVertex;

class WaveEmitter {
public:
    // The side the waves come from: 0 from -x, 1 from -z, 2 from +x, 3 from +z; the direction follows. Any
    // other side leaves the direction zero and the side as it was.
    void SetSide(int newSide);
    // The visibility box: the position +- 2 square sizes on every axis.
    void UpdateBox();
    // Moves the emitter's own position (an emitter standing at a vertex stays with the vertex).
    void Move(const Vector3& offset);
    // The vertex's position when the emitter stands at one, else its own.
    Vector3 Position() const;
    // Tested against the view on most steps: every second step while out of view, four steps in five while
    // in view; on the others the last answer stands.
    bool IsVisible();
    // May spawn one ring on the location's wave rings: about one step in chance + 1, when waves are on,
    // the emitter is in view and has a next emitter.
    void Step(int chance);
    // The editor's lines: the direction, and the link to the next emitter.
    void DrawDebug();

    TerrainVertex* pVertex = nullptr;
    WaveEmitter* pNext = nullptr;
    uint8_t side = 0;
    Vector3 direction;
    Vector3 ownPosition;
    uint8_t visible = 0;
    Vector3 boxMin, boxMax;
    TerrainSite* pLocation = nullptr;
};
