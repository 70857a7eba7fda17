#pragma once
// The effect class of "fxcrossEx" files: the flight of a moving owner drawn as a ribbon whose section is an
// X. Moves drop a node every two units along the way (or, with "bunch", one at each placing); each node's
// X stands across the flight, consecutive sections are joined into four blades from the centre line to the
// tips (or two strips from tip to tip when inside and outside colours agree), and every node fades from
// its source to its destination colours, inside and outside apart, until its life is over. The texture's v
// runs along the way; "flyDeviation" shakes the path.

#include <cstdint>
#include <deque>
#include <vector>

#include "effects/Fx.h"
#include "effects/FxFrames.h"
#include "effects/FxSound.h"

class FxCrossEx : public Fx {
public:
    // The shared vertex buffer holds 32768 vertices at five a node; the oldest nodes go first.
    static constexpr int kMaxNodes = 32768 / 5;

    struct Node {
        Vector3 centre;
        Vector3 corners[4];
        float v = 0;
        uint32_t insideColor = 0, outsideColor = 0;
        float elapsed = 0;
        float lifeTime = 0;
    };

    FxCrossEx* Clone() const override;
    // A missing file and a key without its values are fatal.
    void Load(const char* fileName) override;
    void Render(int pass, uint32_t tint) override;
    bool IsVisible() override { return true; }
    bool Advance() override;
    Vector3 GetPosition() const override { return head; }
    Vector3 GetDirection() const override { return direction; }
    // Drops nodes toward the point.
    void SetPosition(const Vector3& point) override;
    void MoveTo(const Vector3& point) override { MoveBy(point - lastTarget); }
    // The head moves; the nodes dropped stay where they are.
    void MoveBy(const Vector3& offset) override;
    bool Resume(const SavedEffectRecord& record, Location* where) override;
    void Start(const Vector3& at, const Vector3& d, Location* where) override;
    using Fx::Start;
    bool IsRunning() const override { return running != 0; }
    void MakeImmortal() override { globalLifeTime = 1e9f; }

    int NodeCount() const { return static_cast<int>(nodes.size()); }
    const Node& NodeAt(int i) const { return nodes[static_cast<size_t>(i)]; }
    // The indices of one segment's triangles: 24 for blades, 12 for strips.
    int SegmentIndices() const { return uniformColors ? 12 : 24; }
    const std::vector<uint16_t>& Indices() const { return indices; }

    Vector3 head;
    Vector3 previousHead;
    Vector3 lastTarget;
    Vector3 direction{0, 0, 1};
    float size = 1;
    uint32_t sourceColorInside = 0xFFFFFFFF, destColorInside = 0xFFFFFFFF;
    uint32_t sourceColorOutside = 0xFFFFFFFF, destColorOutside = 0xFFFFFFFF;
    float lifeTime = 0.3f;
    float step = 0.05f;
    float vOffset = 0;
    float flyDeviation = 0;
    uint8_t uniformColors = 0;
    float globalLifeTime = 0;
    uint8_t hasGlobalLifeTime = 0;
    uint8_t bunch = 0;
    FxFrames frames;
    FxSound sound;

private:
    void AddNode(const Vector3& at, const Vector3& towards);
    void SetFrame(Node& node, const Vector3& towards) const;
    void RebuildIndices();

    std::deque<Node> nodes;  // oldest first
    std::vector<uint16_t> indices;
    uint8_t running = 0;
};
