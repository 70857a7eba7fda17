#pragma once
// SHAFT: a shaft of light falling from the sun onto a spot: two crossed textured triangles whose common tip
// lies back toward the sun and whose bases spread around the position. The tip carries the shaft's colour,
// the bases fade to almost nothing; the shaft follows the location's sun, pulses slowly in brightness and
// lets its texture creep along its length.

#include <cstdint>

#include "device_api/Vertex.h"
#include "location_objects/terrain_effects/TerrainEffect.h"

struct TextureEntry;

class Shaft : public TerrainEffect {
public:
    // The bases' alpha, whatever the tip's.
    static constexpr uint32_t kBaseAlpha = 10;
    // intensity = counter x this.
    static constexpr float kIntensityPerCount = 0.008f;

    Shaft();
    ~Shaft() override;

    // Reads the definition, builds the two triangles and aims at the sun. A missing file is fatal.
    bool Load(const char* file) override;
    void Render(int pass, uint32_t tint) override;
    // Aims at the location's sun again (unless skipped), then the common refresh.
    void Refresh(int keepLighting, const LocationState* state = nullptr, bool skip = false) override;
    // The shaft's own colours come from the light at each draw: nothing to light beforehand.
    void ApplyColours() override {}

    // The pulse of one 20 Hz step in which the shaft is drawn; only with the terrain-effect detail.
    void Animate(float dt) override;
    // Direction along the sun, its elevation the object's angle up.
    void AimAtSun();
    // Starts the pulse afresh at a random limit of 20..60.
    void StartPulse();

    TextureEntry* texture = nullptr;  // one reference of the texture cache
    float height = 0;
    float pulseStep = 0, pulseCounter = 0, pulseLimit = 0;
    float intensity = 0;
    float scroll = 0;
    Vertex3D vertices[6] = {};
    uint32_t colour = 0xFFFFFFFF;  // the tip's colour of the last draw

protected:
    TerrainEffect* NewOfSameClass() const override { return new Shaft; }
    void CopyClassBody(const TerrainEffect& other) override;
    bool VisibilityGate() const override { return DetailGate(); }
    Vector3 ScaleSteps() const override { return {0.5f, 0.5f, 0.5f}; }

public:
    // x and y only: the shaft's length along the sun stays.
    void EditScale(int flags) override { TerrainEffect::EditScale(flags & ~16); }

private:
    void ReleaseTexture();
    Vector3 SunDirection() const;
};
