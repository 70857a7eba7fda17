#pragma once
// One animated skeletal model standing in the world: placement, one animation channel, the current
// bounding box, the per-sub-mesh vertex buffers the draw fills lazily after a pose change, animation-event
// counters, bone queries and the projected shadow.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "device_api/Vertex.h"
#include "models/CoreModel.h"

class AnimModel;
struct AnimBoneHandle;
struct Material;
using ModelBone = AnimBoneHandle*;

// The playback record of one channel (also what saved games keep).
struct AnimChannel {
    const char* animName = nullptr;  // points into the playing ModelAnim
    float time = 0;
    float speed = 0;
    float limit = 0;

    void Set(const char* name, float newSpeed, float newLimit) {
        animName = name;
        time = 0;
        speed = newSpeed;
        limit = newLimit;
    }
};

// The CPU copy of one sub-mesh's skinned vertices, with a second array for transformed copies.
struct SubmeshBuffer {
    int32_t vertexCount = 0;
    int32_t byteSize = 0;
    std::vector<Vertex3D> vertices;
    std::vector<Vertex3D> work;
    const uint16_t* indices = nullptr;  // owned by the core model
    int32_t faceCount = 0;
    Material* material = nullptr;
    uint32_t skinnedPose = 0;  // the instance's pose the vertices were skinned in

    void SetColour(uint32_t argb);
    // Projects the vertices along the light onto the level y = groundHeight into work (see the draw).
    void ProjectShadow(const Matrix4x3& M, const Vector3& light, float groundHeight, uint32_t argb);
};

// Copies vertices to work, transformed: positions by the matrix and pushed out along the normals, the
// colour and shifted texture coordinates.
void TransformSubmeshVertices(SubmeshBuffer* pBuffer, const Matrix4x3& M, float push, uint32_t argb, float du,
                              float dv);

struct BoneChain {
    std::string prefix;
    int32_t count = 0;
};

// The developer drawing of bone chains in world coordinates: graphics' debug lines and point crosses,
// unless the caller draws them its own way (a test records them).
void DrawChainLine(const Vector3& from, const Vector3& to, uint32_t argb);
void DrawChainCross(const Vector3& point, uint32_t argb, float size);
struct BoneChainDrawing {
    void (*drawLine)(const Vector3& from, const Vector3& to, uint32_t argb) = DrawChainLine;
    void (*drawCross)(const Vector3& point, uint32_t argb, float size) = DrawChainCross;
};

class ModelInstance {
public:
    static constexpr int kChannels = 1;

    ModelInstance();
    ~ModelInstance();
    ModelInstance(const ModelInstance&) = delete;
    ModelInstance& operator=(const ModelInstance&) = delete;

    // Gives the core model back to the cache and ends the library model.
    void Release();

    // Taken again from the position, direction, up and scale when they were changed (worldMatrixValid false).
    const Matrix4x3& GetWorldMatrix() const;
    bool Update(float seconds);
    void PlayAnim(int channel, ModelAnim* anim, float blendIn, float limit, float speed);
    bool PlayAnimByName(int channel, const char* name, float blendIn, float limit, float speed);
    void StopAnim(int channel);
    bool IsAnimating(int channel) const;
    bool SetAnimTime(int channel, float time);
    void UpdateFrame();
    ModelAnim* GetAnim(const char* name) const { return coreModel ? coreModel->GetAnim(name) : nullptr; }

    // Events.
    void ResizeEventCounters(const std::vector<AnimEvent>* events, int channel);
    const AnimEvent* NextDueEvent(int* pEventIndex, int* pChannel, int32_t key);

    // Drawing.
    void BuildFaceBuffers();
    bool FillVertexBuffers();
    Vertex3D* GetSubmeshVertices(int mesh, int submesh, int* pVertexCount, const uint16_t** pIndices, int* pFaceCount);
    int CopySubmeshVertices(Vertex3D* pDestination, int mesh, int submesh, const uint16_t** pIndices, int* pFaceCount);
    int GetSubmeshVertexCount(int mesh, int submesh) const;
    SubmeshBuffer* GetSubmeshBuffer(int mesh, int submesh);
    void Render(const Matrix4x3& M, int pass);
    bool HasAlphaSortedSubmesh() const;
    // Developer drawing of the numbered bone chains: a line between links and a cross at each.
    void DrawBoneChains(const BoneChainDrawing& drawing = {});

    // Bones.
    ModelBone FindBone(const char* name) const;
    void GetBoneMatrix(Matrix4x3* pOut, ModelBone bone) const;
    void GetBonePosition(ModelBone bone, Vector3* pPosition, Vector3* pDirection) const;
    void GetAttachmentMatrix(Matrix4x3* pOut, ModelBone a, ModelBone b) const;
    void GetBoneTransform(ModelBone a, ModelBone b, ModelBone bone, Vector3* pPosition, Vector3* pDirection) const;
    bool CollectBoneChain(std::vector<BoneChain>* pChains) const;
    bool CheckBoneRotations() const;

    // Shadows.
    void BuildProjectedShadow(const Matrix4x3& M, const Vector3& light, float groundHeight, uint32_t argb);
    void DrawProjectedShadow();
    // Grows the box [lo, hi] round the vertices DrawProjectedShadow draws; false (box unchanged) when it
    // draws none.
    bool GrowProjectedShadowBox(Vector3* lo, Vector3* hi) const;
    // Draws every sub-mesh's transformed copy (work) as built last, with the states set now.
    void DrawWorkVertices();

    float lastChangeTime = 0;
    ModelAnim* channelAnims[kChannels] = {};
    std::vector<int32_t> eventCounters[kChannels];
    Vector3 position;
    Vector3 direction{0, 0, 1};
    float scale[3] = {1, 1, 1};
    Vector3 up{0, 1, 0};
    AnimChannel channels[kChannels];
    std::unique_ptr<AnimModel> calModel;
    CoreModel* coreModel = nullptr;
    ModelBox box;
    // The cache GetWorldMatrix fills; clear worldMatrixValid after moving or turning the model.
    mutable Matrix4x3 worldMatrix = Matrix4x3::Identity();
    mutable bool worldMatrixValid = false;
    std::vector<std::vector<SubmeshBuffer>> submeshBuffers;
    // Set by a pose change (or by hand, to skin again): the next sub-mesh fetched opens a new pose, and
    // each sub-mesh is skinned once in it when it is next fetched, whatever pass draws it.
    bool verticesDirty = true;
    uint32_t pose = 1;
    uint32_t appliedColor = 0xFFFFFFFF;
    int32_t refreshCount = 0;  // sub-mesh refreshes from the library, for the developer's statistics
};
