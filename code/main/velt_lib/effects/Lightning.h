#pragma once
// Two small geometric effects. Lightning bolts are records of a bolt between two points, made and removed
// by the scripts (CreateLightning, RemoveLightning) and kept by id; nothing draws them yet, so a bolt is
// stored until it is removed. A cylinder mesh is a textured, colour-graded open cylinder that game
// objects draw for one frame to show their bounding cylinders.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"

class TextureSet;

struct LightningBolt {
    static constexpr int kMaxPoints = 256;

    struct Point {
        Vector3 position;
        bool generated = false;  // the ends are; the points between wait to be made
    };

    LightningBolt();
    ~LightningBolt();
    LightningBolt(const LightningBolt&) = delete;
    LightningBolt& operator=(const LightningBolt&) = delete;

    int32_t id = 0;
    std::array<Point, kMaxPoints> points{};
    int32_t pointCount = 1;
    float segmentLength = 0;
    Vector3 direction;
    // The creation values, kept as given.
    float third = 0;
    float fifth = 0;  // at most 100
    float sixth = 0.1f;
    float ninth = 3;
    float tenth = 0;
    uint8_t eleventh = 0;
    float twelfth = 0;
    uint32_t color;
    TextureSet* textures = nullptr;  // owned; may be null
    int32_t reserved = -1;
};

// The bolts by id, oldest first; ids count from 1 and are never reused.
struct LightningBolts {
    std::vector<std::unique_ptr<LightningBolt>> bolts;
    int32_t lastId = 0;

    const LightningBolt* Find(int32_t id) const;
};
extern LightningBolts lightningBolts;

// The bolt from start to end in segments of about segmentLengthWanted (at most 256 points): its id, or 0
// when the segment length is not above 0 or the ends are equal (no point count), with no bolt made.
int32_t CreateLightningBolt(const Vector3& start, const Vector3& end, float third, const char* textureNames,
                            float fifth, float sixth, float segmentLengthWanted, uint32_t color, float ninth,
                            float tenth, bool eleventh, float twelfth);
// The bolt of the id, or every bolt when id is below 0; an unknown id removes nothing.
void RemoveLightningBolts(int32_t id);

class CylinderMesh {
public:
    static constexpr int kMaxSegments = 256;

    CylinderMesh() = default;
    ~CylinderMesh();
    CylinderMesh(const CylinderMesh&) = delete;
    CylinderMesh& operator=(const CylinderMesh&) = delete;

    // The side bands, and while bounds are shown the frame lines.
    void Draw() const;

    float radiusBottom = 0, radiusTop = 0, height = 0;
    Vector3 base;
    int32_t segmentCount = 0;
    std::array<Vector3, kMaxSegments> bottomRing{}, topRing{};
    uint32_t bottomColor = 0xC8FFFFFF, topColor = 0xC8FFFFFF;
    TextureSet* textures = nullptr;  // owned; may be null
    float uOffset = 0, vOffset = 0;
    float param1 = 0, param2 = 0;
    float createdAt = 0, startedAt = 0;
    std::array<Vector3, 8> framePoints{};
};

// A cylinder of at most 256 segments standing on base.
std::unique_ptr<CylinderMesh> CreateCylinderMesh(const Vector3& base, float radiusBottom, float radiusTop, float height,
                                                 int segments, uint32_t bottomColor, uint32_t topColor,
                                                 const char* textureNames, float param1, float param2);
// Draws a cylinder once in one colour (the objects' developer display).
void DrawCylinderOnce(const Vector3& base, float radius, float height, int segments, uint32_t argb);
