/*
 * Keeps one placed copy of a shared model ready for drawing and ray tests. Setting a model takes a
 * reference and resets the placement, which leaves the matrix stale; the next GetWorldMatrix
 * rebuilds it along with the baked light, the corners and the box. Draw and the mesh ray test go
 * through that call, so a run of placement changes costs one rebuild. Colours, bounds and both
 * vertex buffers belong to the part, while the meshes stay shared.
 */
#include "models/ModelPart.h"

#include <cmath>

#include "foundation/Angles.h"
#include "graphics/Projection.h"
#include "models/BakedLight.h"
#include "models/ModelCache.h"

// Needs a model. The box is copied because UpdateBoundsWith reads the part's own copy, which can
// then differ from the shared model's.
void ModelPart::ResetPlacement() {
    modelBoxMin = model->bboxMin;
    modelBoxMax = model->bboxMax;
    scale = {1, 1, 1};
    position = {};
    direction = {0, 0, 1};
    up = {0, 1, 0};
    matrixValid = false;
}

void ModelPart::SetModel(Mdl2Model* newModel) {
    ++newModel->refCount;  // before the release, in case it is the part's own
    Release();
    model = newModel;
    ResetPlacement();
}

void ModelPart::SetModelByName(const char* fileName) {
    Release();
    model = modelCache.Get(fileName);
    ResetPlacement();
}

void ModelPart::CopyFrom(const ModelPart& other) {
    // SetModel resets the placement, so the other part's values must be copied after it.
    SetModel(other.model);
    scale = other.scale;
    position = other.position;
    direction = other.direction;
    up = other.up;
    matrixValid = false;
    modelBoxMin = model->bboxMin;
    modelBoxMax = model->bboxMax;
}

// The colours and both vertex buffers were made for this model's meshes, so they go with it. The
// placement fields stay as they are.
void ModelPart::Release() {
    FreeLighting();
    modelCache.Release(model);
    model = nullptr;
    frameBuffer.reset();
    shadowBuffer.reset();
}

Matrix4x3 PlacementMatrix(const Vector3& scale, const Vector3& up, const Vector3& direction, const Vector3& position) {
    // Models are authored z up: a turn by -pi/2 about x stands them upright, then the scale.
    const float a = -kPi / 2;
    const float c = std::cos(a), s = std::sin(a);
    Matrix4x3 base;
    // With c = 0 and s = -1 the model's z becomes y and its y becomes -z. The factors apply per
    // row, after the turn, so scale.y stretches the height: (0, 0, 3) with scale.y = 2 gives (0,
    // 6, 0).
    float rows[3][3] = {{1, 0, 0}, {0, c, -s}, {0, s, c}};
    float factor[3] = {scale.x, scale.y, scale.z};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) base.m[r][k] = rows[r][k] * factor[r];

    // direction must not be zero or parallel to up, or no side axis exists. up itself need not be
    // perpendicular: up2 is recomputed from the other two axes.
    Vector3 d = direction / direction.Length();
    Vector3 side = Cross(up, d);
    side.Normalize();
    Vector3 up2 = Cross(d, side);
    Matrix4x3 orientation;
    Vector3 columns[3] = {side, up2, d};
    for (int k = 0; k < 3; ++k) {
        orientation.m[0][k] = columns[k].x;
        orientation.m[1][k] = columns[k].y;
        orientation.m[2][k] = columns[k].z;
    }
    orientation.t = position;
    Matrix4x3 out;
    Matrix4x3::Multiply(out, orientation, base);
    return out;
}

const Matrix4x3& ModelPart::GetWorldMatrix() {
    if (matrixValid) return worldMatrix;
    worldMatrix = PlacementMatrix(scale, up, direction, position);
    // Set before the virtual calls below, so an override that asks for the world matrix gets the
    // new one instead of starting another rebuild.
    matrixValid = true;
    if (!IsLightingSuppressed()) {
        FreeLighting();
        BakeLighting(worldMatrix);
    }
    UpdateBoundsWith(worldMatrix);
    return worldMatrix;
}

void ModelPart::SetHeading(float degrees) {
    direction = RotateAroundY(direction, degrees, Vector3());
    matrixValid = false;
}

void ModelPart::UpdateBounds() { UpdateBoundsWith(GetWorldMatrix()); }

void ModelPart::UpdateBoundsWith(Matrix4x3 matrix) {
    BoxCornersTransformed(&modelBoxMin, &modelBoxMax, &matrix, corners, true);
    box.FromCorners(corners);
}

void ModelPart::BakeLighting(const Matrix4x3& matrix) {
    if (!model) return;
    bakedColours = BakeSunLight(*model, matrix, SunBakeArgs{});
}

void ModelPart::FreeLighting() {
    bakedSizes.clear();
    bakedColours.reset();
}

void ModelPart::Draw(const Mdl2DrawArgs& args) {
    if (!model) return;
    // Must come before bakedColours is read: a stale matrix is rebuilt here, and that replaces the
    // colours.
    Matrix4x3 m = GetWorldMatrix() * identityMatrix;
    Mdl2DrawArgs own = args;
    own.baked = bakedColours.get();
    own.frameBuffers = frameBuffer.get();
    own.cullTest = false;
    DrawMdl2(*model, m, own);
    if (shadowBuffer && args.pass == 1) {
        Mdl2DrawArgs shadow;
        shadow.pass = 1;
        shadow.colour = kShadowColor;
        shadow.alpha = static_cast<uint8_t>(kShadowColor >> 24);
        shadow.materialFlags = 1;
        shadow.frameBuffers = shadowBuffer.get();
        // The shadow's vertices are already in world coordinates, so the identity matrix keeps
        // them from being placed twice.
        DrawMdl2(*model, identityMatrix, shadow);
    }
}

bool ModelPart::IntersectRay(const Vector3& start, const Vector3& end, Vector3* hit, bool boxOnly, float* maxDistance) {
    if (!model) return false;
    // A copy, so the box test cannot shorten the caller's distance before the mesh test uses it.
    float limit = maxDistance ? *maxDistance : 1e9f;
    Vector3 scratch;
    if (boxOnly) return NearestBoxHit(start, end, corners, hit ? hit : &scratch, &limit) > 0;
    // The box rejects cheaply; a segment with either end inside it goes on to the mesh test.
    if (!box.Contains(start, 0) && !box.Contains(end, 0) && NearestBoxHit(start, end, corners, &scratch, &limit) == 0)
        return false;
    return model->IntersectRay(GetWorldMatrix() * identityMatrix, start, end, hit, maxDistance, frameBuffer.get());
}

void ModelPart::BuildProjectedShadow(const Matrix4x3& matrix, const Vector3& direction_, float levelY) {
    shadowBuffer.reset();
    if (!model || !model->meshes) return;
    shadowBuffer = std::make_unique<Mdl2FrameBuffer>();
    // Starts from the model's own meshes, so a morph pose in frameBuffer does not show in the
    // shadow.
    shadowBuffer->CopyFrom(model->meshes);
    for (Mdl2FrameBuffer* link = shadowBuffer.get(); link; link = link->next.get()) {
        for (Vector3& p : link->positions) {
            Vector3 w = p;
            Matrix4x3::TransformPoint(matrix, w);
            // t / dy is how many direction steps reach the level. From (2, 5, 0) along (1, -1, 0)
            // to level 0, dy = -1 and t = -5 give 5 steps, so the vertex lands at (7, 0, 0).
            float dy = (w.y + direction_.y) - w.y;
            float t = levelY - w.y;
            // A direction without a vertical part casts nothing onto the level: the vertex keeps its world
            // place, like its neighbours.
            if (dy != 0 && t != 0)
                p = {w.x + (t / dy) * ((w.x + direction_.x) - w.x), levelY,
                     w.z + (t / dy) * ((w.z + direction_.z) - w.z)};
            else
                p = w;
        }
    }
}
