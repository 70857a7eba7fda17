#pragma once
// The effect class of "fxtube" files: a textured tube that grows along the effect's way. Every placing adds
// a ring of "ringPoints" points of radius "size" about the new position, turned across the way; consecutive
// rings are joined into a closed band of triangles, each ring fading from "sourceColor" to "destColor" over
// its "lifeTime" and removed when its life is over, with one animated frame texture whose v runs along the
// tube at "step" a world unit.

#include <cstdint>
#include <deque>
#include <vector>

#include "effects/Fx.h"
#include "effects/FxFrames.h"
#include "effects/FxSound.h"

class FxTube : public Fx {
public:
    struct Point {
        Vector3 position;
        float u = 0, v = 0;
    };
    struct Ring {
        Vector3 centre;
        std::vector<Point> points;
        float age = 0;
        float lifeTime = 0;
        uint32_t color = 0;
    };

    FxTube* Clone() const override;
    // A missing file and a key without its values are fatal; "ringPoints" outside 2 to 360 makes no rings
    // (one log line).
    void Load(const char* fileName) override;
    void Render(int pass, uint32_t tint) override;
    bool IsTransparent() const override { return transparent != 0; }
    bool IsVisible() override { return true; }
    bool Advance() override;
    Vector3 GetPosition() const override { return position; }
    Vector3 GetDirection() const override { return direction; }
    // Adds a ring at p, however short the move.
    void SetPosition(const Vector3& p) override;
    void SetDirection(const Vector3& d) override { direction = d; }
    // The drawn tube moves; ring centres stay, so the next ring joins where the rings were.
    void MoveBy(const Vector3& offset) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& p, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override { globalLifeTime = 1e9f; }

    int RingCount() const { return static_cast<int>(rings.size()); }
    const Ring& RingAt(int i) const { return rings[static_cast<size_t>(i)]; }
    const std::vector<uint16_t>& Indices() const { return indices; }
    // The most rings whose points fit the shared vertex buffer.
    int MaxRings() const;

    Vector3 position;
    Vector3 previousPosition;
    Vector3 direction;
    int32_t ringPoints = 0;
    uint8_t transparent = 0;
    float size = 1.0f;
    float tubeV = 0;
    float lifeTime = 0.3f;
    float step = 0.05f;
    float globalLifeTime = 0;
    uint8_t hasGlobalLifeTime = 0;
    uint32_t sourceColor = 0, destColor = 0;
    FxFrames frames;
    FxSound sound;

private:
    // The ring's points about its centre across the direction, keeping their texture coordinates.
    void BuildPoints(Ring& ring, const Vector3& towards) const;
    void AddRing(const Vector3& p, const Vector3& towards);
    void RebuildIndices();
    bool RingsPossible() const { return ringPoints >= 2 && ringPoints <= 360; }

    std::deque<Ring> rings;  // oldest first
    std::vector<uint16_t> indices;
    uint8_t running = 0;
};
