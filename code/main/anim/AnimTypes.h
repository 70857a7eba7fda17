#pragma once
// Plain values the animation layer exchanges with the engine: vectors and quaternions in the library's
// conventions, the skinned vertex, and the descriptions the engine's own text formats build core data from.

#include <cstdint>
#include <string>
#include <vector>

struct AnimVector {
    float x = 0, y = 0, z = 0;
};

// x, y, z, w; the identity is (0, 0, 0, 1).
struct AnimQuaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// The library's quaternion product, in place: q becomes q * r as the library composes rotations.
void AnimMultiply(AnimQuaternion& q, const AnimQuaternion& r);
void AnimConjugate(AnimQuaternion& q);
// v turned by q, in place, as the library turns vectors.
void AnimRotate(AnimVector& v, const AnimQuaternion& q);
// The 3x3 rotation matrix of q as the library applies it to vectors (out * v turns v as AnimRotate does).
void AnimRotationMatrix(const AnimQuaternion& q, float out[3][3]);

// One skinned vertex: the layout of the render device's 36-byte vertex.
struct AnimVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(AnimVertex) == 36);

// A bone of a skeleton built by the engine. Parent -1 is a root.
struct AnimBoneDef {
    std::string name;
    int32_t parentId = -1;
    AnimVector translation;  // relative to the parent
    AnimQuaternion rotation;
    AnimVector translationBoneSpace;  // model space to bone space
    AnimQuaternion rotationBoneSpace;
};

struct AnimInfluence {
    int32_t boneId = 0;
    float weight = 0;
};

struct AnimVertexDef {
    AnimVector position;
    AnimVector normal;
    std::vector<AnimInfluence> influences;
};

struct AnimSubmeshDef {
    int32_t materialThread = -1;  // -1: none set
    int32_t uvSetCount = 0;
    std::vector<AnimVertexDef> vertices;
    std::vector<float> uvs;      // vertices.size() * uvSetCount pairs (u, v), vertex after vertex
    std::vector<int32_t> faces;  // three vertex indices per face
};

struct AnimKeyframeDef {
    float time = 0;
    AnimVector translation;
    AnimQuaternion rotation;
};

struct AnimTrackDef {
    int32_t boneId = 0;
    std::vector<AnimKeyframeDef> keyframes;
};

struct AnimAnimationDef {
    float duration = 0;
    std::vector<AnimTrackDef> tracks;
};
