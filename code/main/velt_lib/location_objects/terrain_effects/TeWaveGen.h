#pragma once
// TE_WAVEGEN: a ring of the location's water wave emitters round the generator's position, sending rings
// toward the centre (or away from it). It draws nothing in play; the editor shows an arrow per emitter.
// Its box and picking corners are kept in world coordinates, so its frame stays the identity.

#include <string>
#include <vector>

#include "location_objects/terrain_effects/TerrainEffect.h"

class WaveEmitter;

class TeWaveGen : public TerrainEffect {
public:
    static constexpr int kDefaultRadius = 10;
    // A radius from data or editor steps stays within 1..kMaxRadius, and a ring holds at most kMaxEmitters
    // (spread wider beyond that), so no number can empty the ring's direction or flood the location.
    static constexpr int kMaxRadius = 1000000;
    static constexpr int kMaxEmitters = 1024;
    TeWaveGen();
    // Its emitters leave the location.
    ~TeWaveGen() override;

    // Reads the definition (goOutside); a non-zero newRadius replaces the radius (within 1..kMaxRadius).
    // The ring is laid when the generator stands in a location.
    bool Load(const char* file) override { return Load(file, 0); }
    bool Load(const char* file, int newRadius);
    // The emitters again: n = radius / 4 (3..kMaxEmitters) of them every 360 / n degrees from 0 to 360 inclusive,
    // so the last lies on the first, linked each to the next and the last to the first.
    void BuildRing();

    // The definition file and the radius.
    std::string GetCreateArgs() const override;
    bool CreateFromArgs(ParconCursor& cursor) override;

    // The emitters move along with it; the ring is not laid again.
    void SetPosition(const Vector3& point) override;
    // Kept only: the ring does not turn or scale.
    void SetScale(const Vector3& value) override { scale = value; }
    Vector3 GetScale() const override { return scale; }
    void SetDirection(const Vector3& /*direction*/) override {}
    void SetAngle(float /*degrees*/) override {}
    float RotateStep(int /*step*/) override { return 0; }
    // Bit 1 grows the radius by 1 for each of the bits 4, 8 and 16 set, bit 2 shrinks it; then the ring again.
    void EditScale(int flags) override;
    // The editor's arrows, in pass 0 only.
    void Render(int pass, uint32_t tint) override;
    // Coming into a location (a copy, once it is placed there), a loaded generator lays its ring.
    void SetLocation(TerrainSite* where) override;
    // Out of the location: the emitters are the location's to free.
    void Detach() override {
        emitters.clear();
        TerrainEffect::Detach();
    }

    std::vector<WaveEmitter*> emitters;
    int ringRadius = kDefaultRadius;
    bool goOutside = false;
    Vector3 scale{1, 1, 1};

protected:
    TerrainEffect* NewOfSameClass() const override { return new TeWaveGen; }
    void CopyClassBody(const TerrainEffect& other) override;

private:
    void RemoveEmitters();
    // The world box position +- (radius, 2, radius); corners (minX, minY, minZ), (maxX, minY, minZ),
    // (maxX, minY, maxZ), (minX, minY, maxZ), then the same at maxY.
    void UpdateBox();
};
