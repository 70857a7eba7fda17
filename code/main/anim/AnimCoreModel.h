#pragma once
// One core model of the skeletal-animation library: its skeleton, meshes, materials and animations,
// loaded from the library's own files or built from the engine's text formats. Library files are
// checked before the library reads them (AnimCheckFile), so damaged data is refused instead of read
// out of bounds. Faces are kept once more as 16-bit indices, the form the render device draws.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "anim/AnimTypes.h"

enum class AnimFileKind { kSkeleton, kMesh, kAnimation, kMaterial };

// True when the block is a library file of the kind whose every count, length and index stays within
// the block and the data: strings terminated, faces and springs inside their sub-mesh, at most 8
// coordinate sets and 65535 vertices per sub-mesh, bones whose parents and children agree and form
// no cycle. The library's own reader trusts all of these.
bool AnimCheckFile(AnimFileKind kind, const uint8_t* data, size_t size);

class AnimCoreModel {
public:
    static constexpr int kMaxSubmeshVertices = 65535;
    static constexpr int kMaxUvSets = 8;

    explicit AnimCoreModel(const char* name);
    ~AnimCoreModel();
    AnimCoreModel(const AnimCoreModel&) = delete;
    AnimCoreModel& operator=(const AnimCoreModel&) = delete;

    // Library files from a block of memory (read through a stream over it). The skeleton replaces the
    // current one; the others are added and answer their id. Refused: false or -1.
    bool LoadSkeleton(const uint8_t* data, size_t size);
    int LoadMesh(const uint8_t* data, size_t size, const char* name);
    int LoadAnimation(const uint8_t* data, size_t size, const char* name);
    int LoadMaterial(const uint8_t* data, size_t size, const char* name);

    // Core data the engine built. A skeleton whose parents do not form a forest is refused (false); a
    // mesh with a sub-mesh over kMaxSubmeshVertices, a face index outside its sub-mesh or more uv sets
    // than kMaxUvSets is refused (-1).
    bool SetSkeleton(const std::vector<AnimBoneDef>& bones);
    int AddMesh(const std::vector<AnimSubmeshDef>& submeshes);
    int AddAnimation(const AnimAnimationDef& animation);
    // A material with ambient and diffuse (128, 128, 128, 255) and one map.
    int AddMaterial(const char* mapFileName, uintptr_t mapUserData);

    // Skeleton.
    bool HasSkeleton() const;
    int BoneCount() const;
    const char* BoneName(int boneId) const;
    int BoneParent(int boneId) const;
    void GetBone(int boneId, AnimVector* translation, AnimQuaternion* rotation) const;
    void GetBoneSpace(int boneId, AnimVector* translation, AnimQuaternion* rotation) const;

    // Meshes.
    int MeshCount() const;
    int SubmeshCount(int meshId) const;
    int SubmeshVertexCount(int meshId, int submeshId) const;
    int SubmeshMaterialThread(int meshId, int submeshId) const;
    const std::vector<AnimInfluence>* VertexInfluences(int meshId, int submeshId, int vertexId) const;
    // The faces as 16-bit indices, three per face; null when there is no such sub-mesh.
    const uint16_t* SubmeshFaces(int meshId, int submeshId, int* faceCount) const;
    bool GetTextureCoordinate(int meshId, int submeshId, int vertexId, int set, float* u, float* v) const;
    // v of set 0 becomes 1 - v (and 1 less again above 1), for every vertex of the sub-mesh.
    void FlipTextureV(int meshId, int submeshId);

    // Animations.
    int AnimationCount() const;
    float AnimationDuration(int animationId) const;
    int AnimationTrackCount(int animationId) const;
    // The track's bone and its keyframes, tracks in the order they were added; false when none.
    bool GetTrack(int animationId, int trackIndex, AnimTrackDef* out) const;

    // Materials and their maps.
    int MaterialCount() const;
    int MaterialMapCount(int materialId) const;
    const char* MaterialMapFileName(int materialId, int mapId) const;
    uintptr_t MaterialMapUserData(int materialId, int mapId) const;
    void SetMaterialMapUserData(int materialId, int mapId, uintptr_t userData);
    // Thread j, set 0 is material j, for every material.
    void CreateMaterialThreads();

    // Writes the skeleton, a mesh, an animation or a material as a library file with the library's own
    // saver (tools and tests make library files so); false when it cannot.
    bool SaveSkeleton(const char* path) const;
    bool SaveMesh(int meshId, const char* path) const;
    bool SaveAnimation(int animationId, const char* path) const;
    bool SaveMaterial(int materialId, const char* path) const;

    // Every influence of every mesh names a bone of the skeleton.
    bool InfluencesFitSkeleton() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};
