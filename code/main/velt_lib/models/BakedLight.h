#pragma once
// Baked light of static models: one ARGB colour per vertex of each placed instance (and of the terrain
// meshes), from the location's sun with shadow rays toward it and from point lights added on top, kept in
// the location's light file as one block per instance:
//   int32 mesh count n (0: nothing baked), then n times: int32 byte size s (4 x vertices), s / 4 colours.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"
#include "models/Mdl2.h"

class DataStream;
class PtrArray;

// World positions and normals standing in for mesh i's (terrain-square meshes).
struct PositionOverride {
    const Vector3* positions = nullptr;
    const Vector3* normals = nullptr;
};

// A point light of the location: colour, range and the attenuation a0 + a1 f + a2 f^2 with
// f = 1 - distance / range.
struct PointLight {
    uint32_t colour = 0xFFFFFFFF;
    float range = 0;
    float a0 = 0, a1 = 0, a2 = 0;
    Vector3 position;

    // 0 beyond the range, else the attenuation limited to 0..1.
    float FactorAt(float distance) const;
};

inline constexpr float kLightDark = 0.3f;
inline constexpr float kLightBright = 1.0f;
inline constexpr float kShadowRayLength = 1e5f;

// dark for a normal within 45 degrees of the light direction, bright facing the sun, linear between.
float LightFactorByAngle(const Vector3& normal, const Vector3& lightDir, float dark, float bright);
// 1.0 when the point sees the sun, shadowValue when the objects or the terrain block the way.
float TraceSunShadow(const Vector3& point, const Vector3& lightDir, float shadowValue, const void* skipObject,
                     const PtrArray* objects, float offset);

// What the sun baker is given besides the model and its matrix; every pointer may be null.
struct SunBakeArgs {
    std::vector<int32_t>* sizes = nullptr;  // receives the byte size of each mesh's array
    const void* skipObject = nullptr;
    const PtrArray* casters = nullptr;  // objects whose shadows count
    const uint8_t* noShadow = nullptr;  // per mesh
    const uint8_t* noTLight = nullptr;  // per mesh
    const PositionOverride* overrides = nullptr;
    int overrideCount = 0;
    float offset = 0.1f;  // shadow rays start this far toward the sun
};

std::unique_ptr<BakedColours> BakeSunLight(const Mdl2Model& model, const Matrix4x3& matrix, const SunBakeArgs& args);
// Raises the colours toward the light by its attenuation at each vertex (no angle term).
void BakePointLights(const Mdl2Model& model, const PointLight& light, const Matrix4x3& matrix, BakedColours* colours,
                     const PositionOverride* overrides, int overrideCount);
// Each channel below the target's moves toward it by t (0..1), truncated; the others stay.
uint32_t RaiseColourToward(uint32_t colour, uint32_t target, float t);

// Null when nothing is there, when the block does not fit the model (the block is then skipped), or when
// the file ends inside it.
std::unique_ptr<BakedColours> ReadBakedLight(DataStream* file, const Mdl2Model& model, std::vector<int32_t>* sizes);
// Without colours or sizes a single zero count.
void WriteBakedLight(DataStream* file, const BakedColours* colours, const std::vector<int32_t>& sizes);
