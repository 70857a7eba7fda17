#pragma once
// TE_FOG: drifting ground fog, a stack of textured, vertex-coloured squares 20 units apart that pulse in
// opacity and slide their texture. Drawn two-sided in pass 1, seen and animated only at the effect details
// that show terrain-effect animation (seen, not animated, in the editor).

#include "location_objects/terrain_effects/FogLayers.h"
#include "location_objects/terrain_effects/TerrainEffect.h"

class TextureSet;

class TeFog : public TerrainEffect {
public:
    TeFog();
    ~TeFog() override;

    bool Load(const char* file) override;
    void ApplyColours() override;
    void Render(int pass, uint32_t tint) override;

    int divisions = 1;              // the layers, within 0..FogLayers::kMaxLayers
    float width = 0;                // half the side of a layer
    TextureSet* bitmaps = nullptr;  // the "bitmap" textures, one reference; the first is drawn
    FogLayers layers;

protected:
    TerrainEffect* NewOfSameClass() const override { return new TeFog; }
    void CopyClassBody(const TerrainEffect& other) override;
    void Animate(float dt) override;
    bool VisibilityGate() const override { return DetailGate(); }
    Vector3 ScaleSteps() const override { return {0.2f, 0.02f, 0.2f}; }
};
