#pragma once
// WATERFALL: a static model, typically a curved sheet, drawn three times over itself with one water texture
// whose v scrolls at a different speed in each layer, so the water seems to fall in several depths. The
// middle layer carries the waterfall's own colour, the other two the location's faint water colour.

#include <cstdint>

#include "location_objects/terrain_effects/TerrainEffect.h"

class Mdl2Model;
struct TextureEntry;

class Waterfall : public TerrainEffect {
public:
    static constexpr int kLayers = 3;
    // Layer 0 stands this far (times scale.z) ahead of the others along the direction.
    static constexpr float kFrontLayerOffset = 0.08f;
    // The box is widened by this much above and below the model's, so a flat sheet still has a height.
    static constexpr float kBoxMargin = 0.08f;

    Waterfall();
    ~Waterfall() override;

    // Reads the definition, takes the model and the texture from their caches. A missing file is fatal.
    bool Load(const char* file) override;
    void Render(int pass, uint32_t tint) override;
    // The middle layer's colour lit; alpha changes reach it only with the next call.
    void ApplyColours() override;
    bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) override;

    // The placement changes all three layers.
    void SetPosition(const Vector3& point) override;
    void SetDirection(const Vector3& direction) override;
    void SetScale(const Vector3& scale) override;
    void SetAngle(float degrees) override;
    float RotateStep(int step) override;

    // A layer's world matrix, rebuilt when a change of the placement cleared it.
    const Matrix4x3& GetLayerMatrix(int layer);
    bool LayerMatrixValid(int layer) const { return layerMatrixValid[layer]; }
    // The scroll of one 20 Hz step: each layer's offset from the game time alone.
    void Animate(float dt) override;

    Mdl2Model* model = nullptr;       // one reference of the model cache
    TextureEntry* texture = nullptr;  // one reference of the texture cache
    float scroll[kLayers] = {};
    float speed = 0;
    uint32_t baseColour = 0, litColour = 0;

protected:
    TerrainEffect* NewOfSameClass() const override { return new Waterfall; }
    void CopyClassBody(const TerrainEffect& other) override;
    // Without a model there is nothing to see.
    bool VisibilityGate() const override;
    Vector3 ScaleSteps() const override { return {0.5f, 0.5f, 0.5f}; }
    void OnScaleEdited() override { InvalidateLayers(); }

private:
    void InvalidateLayers();
    void ReleaseResources();
    void DrawLayers(uint32_t colour);

    Matrix4x3 layerMatrix[kLayers];
    bool layerMatrixValid[kLayers] = {};
    bool warnedIncomplete = false;
};
