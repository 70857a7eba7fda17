#pragma once
// TE_PARTICLE: a particle emitter placed in a location (smoke, sparks): it owns one particle system made
// from a generator file, hands it its place, direction, floor above the terrain, time scale and on/off
// state, and draws the particles in the first transparent pass. It can travel along named points.

#include <memory>
#include <string>

#include "location_objects/terrain_effects/TeMovingObject.h"

class ObjectParticles;

class TeParticle : public TeMovingObject {
public:
    static constexpr float kNoFloor = -10000000.0f;
    // A floor at or below this height means none.
    static constexpr float kNoFloorLimit = -1000000.0f;
    static constexpr const char* kDefaultTexture = "data\\bitmap\\fx\\particle";

    TeParticle();
    ~TeParticle() override;

    // Reads the definition, makes the particle system (none without a generator "name", logged), then reads
    // the moving-object keys of the same file and starts or stops the emission. A missing file is fatal.
    bool Load(const char* file) override;
    std::string GetCreateArgs() const override { return TerrainEffect::GetCreateArgs(); }
    bool CreateFromArgs(ParconCursor& cursor) override { return TerrainEffect::CreateFromArgs(cursor); }

    void SetPosition(const Vector3& point) override;
    void SetDirection(const Vector3& direction) override;
    void Render(int pass, uint32_t tint) override;
    // The update (motion step, then the particles) from Tick with alwaysUpdate, else from TickVisible.
    void Tick() override;
    void TickVisible() override;
    void Step() override {}
    void StepVisible() override {}
    void SetEditorMode(bool on) override;
    void SetEnabled(bool on) override;
    void ApplyColours() override {}

    bool HasBox() const override { return TerrainEffect::HasBox(); }
    void UpdateBounds() override { TerrainEffect::UpdateBounds(); }
    void DrawBounds() override { TerrainEffect::DrawBounds(); }
    bool UpdateVisibility() override { return TerrainEffect::UpdateVisibility(); }
    bool RayTest(const Vector3& start, const Vector3& end, Vector3* hit, float* distance, const void* skip) override {
        return TerrainEffect::RayTest(start, end, hit, distance, skip);
    }

    // The particles (null before Load, or without a generator).
    ObjectParticles* Particles() const { return particles.get(); }

    int width = 0, height = 0;
    bool useSmokeColor = false;
    float speed = 1.0f;  // the particles' time scale
    uint32_t particleColor = 0;
    bool importantForGame = false;
    float minLevel = kNoFloor;

protected:
    TerrainEffect* NewOfSameClass() const override { return new TeParticle; }
    void CopyClassBody(const TerrainEffect& other) override;
    bool VisibilityGate() const override { return PassesDetail(); }
    Vector3 ScaleSteps() const override { return {0.1f, 0.1f, 0.1f}; }

private:
    bool PassesDetail() const;
    void RunUpdate();

    std::unique_ptr<ObjectParticles> particles;
};
