#pragma once
// TE_SHOCKWAVE: a flat ring of 30 segments round the local z axis, each carrying its frame's texture once
// across, the texture scrolling along (u) and across (v) the ring with game time. The definition fixes its
// radius and width; the editor enlarges it through the scale in steps of 10.5.

#include <string>

#include "location_objects/terrain_effects/TerrainEffect.h"

struct Vertex3D;

class TeShockWave : public TerrainEffect {
public:
    static constexpr int kSegments = 30;
    static constexpr int kVertices = kSegments * 6;
    static constexpr float kScaleStep = 10.5f;

    TeShockWave();

    // Reads the definition; a missing file is fatal. Scale 10, the box of the ring's radius, 0.2 deep.
    bool Load(const char* file) override;

    // The ring, in the transparent passes only when it is transparent; nothing textured without frames.
    void Render(int pass, uint32_t tint) override;
    // Fills the ring's 180 vertices for game time t with the four colours (left top, right top, right
    // bottom, left bottom): per segment inner, outer, next inner, outer, next outer, next inner.
    void FillRing(Vertex3D* out, const uint32_t colours[4], double t) const;

    TeAnimFrames frames;
    float moveDown = 0, moveSide = 0;
    float outerRadius = 0;  // "size"
    float thickness = 0;
    float defaultFrameTime = 0;

protected:
    TerrainEffect* NewOfSameClass() const override { return new TeShockWave; }
    void CopyClassBody(const TerrainEffect& other) override;
    void Animate(float dt) override;
    Vector3 ScaleSteps() const override { return {kScaleStep, kScaleStep, kScaleStep}; }
};
