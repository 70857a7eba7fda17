#pragma once
// One placed instance of a shared MDL2 model: its placement, the cached world matrix (every rebuild rebakes
// the instance's light and refreshes its bounds), the baked colours, and the optional morph and
// projected-shadow position buffers. Placed location models derive from it and override its operations.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"
#include "foundation/Geometry.h"
#include "models/Mdl2.h"

inline constexpr uint32_t kShadowColor = 0x4F000000;

// The placement of a z-up model: stood upright (-pi/2 about x), its rows scaled, then turned to face
// direction with up, then moved to position.
Matrix4x3 PlacementMatrix(const Vector3& scale, const Vector3& up, const Vector3& direction, const Vector3& position);

class ModelPart {
public:
    ModelPart() = default;
    virtual ~ModelPart() { Release(); }
    ModelPart(const ModelPart&) = delete;
    ModelPart& operator=(const ModelPart&) = delete;

    // Both take one cache reference, copy the model box and reset the placement.
    virtual void SetModel(Mdl2Model* newModel);
    virtual void SetModelByName(const char* fileName);
    virtual void BakeLighting(const Matrix4x3& matrix);
    virtual bool IsLightingSuppressed() const { return false; }
    virtual void MatrixHook(Matrix4x3 /*matrix*/) {}
    virtual void UpdateBounds();
    virtual void UpdateBoundsWith(Matrix4x3 matrix);

    // The other part's model and placement; it must hold a model.
    void CopyFrom(const ModelPart& other);
    void Release();
    const Matrix4x3& GetWorldMatrix();
    // Turns the direction about the vertical axis by degrees (relative).
    void SetHeading(float degrees);
    void FreeLighting();
    // The caller's choices of DrawMdl2's arguments; the part adds the matrix, its baked colours and its
    // frame buffer, and in pass 1 the projected shadow.
    void Draw(const Mdl2DrawArgs& args);
    // boxOnly: only the world box is tested (maxDistance unchanged).
    bool IntersectRay(const Vector3& start, const Vector3& end, Vector3* hit, bool boxOnly, float* maxDistance);
    // The model's vertices projected along direction onto the height levelY, in world coordinates.
    void BuildProjectedShadow(const Matrix4x3& matrix, const Vector3& direction, float levelY);
    // Placement fields are written directly; every change must call this.
    void Invalidate() { matrixValid = false; }

    Matrix4x3 worldMatrix = Matrix4x3::Identity();
    bool matrixValid = false;
    Vector3 scale{1, 1, 1};
    Vector3 position;
    Vector3 direction{0, 0, 1};
    Vector3 up{0, 1, 0};
    OrientedBox box;
    Vector3 corners[8];
    Vector3 modelBoxMin, modelBoxMax;
    Mdl2Model* model = nullptr;  // one cache reference
    std::unique_ptr<BakedColours> bakedColours;
    std::vector<int32_t> bakedSizes;
    std::unique_ptr<Mdl2FrameBuffer> frameBuffer;
    std::unique_ptr<Mdl2FrameBuffer> shadowBuffer;

private:
    void ResetPlacement();
};
