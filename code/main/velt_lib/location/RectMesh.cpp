/*
 * Fits a shared ground model to one square of the terrain, then lights, draws and ray-tests the
 * result. Init takes the model from the cache and Build bends private copies of its meshes over
 * the four corner heights, so the cached positions stay untouched. Build also sets the box, shadow
 * footprint and matrix that the light baking reads, and ends with a bake without shadows. Baked
 * colours can afterwards be recomputed with shadows, replaced by a ready block or worked on by
 * point lights. Drawing and ray tests read the bent copies where they exist, and Free returns the
 * model to the cache.
 */
#include "location/RectMesh.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/Angles.h"
#include "foundation/Geometry.h"
#include "foundation/PtrArray.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Lights.h"
#include "graphics/Projection.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"
#include "models/BakedLight.h"
#include "models/ModelCache.h"
#include "models/ModelPart.h"

namespace {

// (0, 0, 1) turned by -90 degrees per quarter turn about the vertical axis.
Vector3 FacingOf(int rotation) { return RotateAroundY({0, 0, 1}, -90.0f * rotation, Vector3()); }

}  // namespace

// Null without a model or outside the fitted meshes; the loops over kMeshes take the first null as
// the end of the model.
const Mdl2Mesh* TerrainRectMesh::Mesh(int i) const {
    if (!model || i < 0 || i >= kMeshes) return nullptr;
    return model->Mesh(i);
}

// Prefers the bent copy, whose points are already placed in the location. Without one, the answer
// is the cached mesh in the model's own space.
const Vector3* TerrainRectMesh::Positions(int i) const {
    if (i >= 0 && i < kMeshes && deformed[i]) return deformed[i]->positions.data();
    const Mdl2Mesh* mesh = Mesh(i);
    return mesh ? mesh->positions.data() : nullptr;
}

const Vector3* TerrainRectMesh::Normals(int i) const {
    if (i >= 0 && i < kMeshes && deformed[i]) return deformed[i]->normals.data();
    const Mdl2Mesh* mesh = Mesh(i);
    return mesh ? mesh->normals.data() : nullptr;
}

void TerrainRectMesh::Init(const ModelTile* newTile, int newRotation, const Vector3 corners[4],
                           const Vector3 normals[4]) {
    // Releases the previous model first, so Init can be called again on a square in use. A null
    // tile then leaves the square empty.
    Free();
    tile = newTile;
    if (!tile) return;
    model = modelCache.Get(tile->meshName.c_str());
    // The first holder of a freshly loaded model straightens its border normals, so that neighbouring
    // squares meet without a seam in the light.
    if (tile->drawMode != 1 && model->refCount == 1) FlattenBorderNormals();
    // The height scale is the mean of the two side lengths: a 40 by 60 square scales by 40, 50 and
    // 60. Without a location the model keeps its own size.
    scale = location ? Vector3{location->Grid().RectSizeX(),
                               (location->Grid().RectSizeX() + location->Grid().RectSizeZ()) / 2,
                               location->Grid().RectSizeZ()}
                     : Vector3{1, 1, 1};
    // Keeps the quarter turns within 0..3: 5 becomes 1 and -1 becomes 3.
    rotation = static_cast<uint8_t>(newRotation & 3);
    Build(corners, normals);
}

// Edits the normals of the cached model itself, so all its holders see the change. It has to run
// before Build, which copies the normals.
void TerrainRectMesh::FlattenBorderNormals() {
    if (!model) return;
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (const Mdl2Mesh* mesh = model->meshes; mesh; mesh = mesh->next) {
        for (int k = 0; k < mesh->vertexCount; ++k) {
            const Vector3& p = mesh->positions[static_cast<size_t>(k)];
            lo[0] = std::min(lo[0], p.x);
            hi[0] = std::max(hi[0], p.x);
            lo[1] = std::min(lo[1], p.y);
            hi[1] = std::max(hi[1], p.y);
        }
    }
    // A vertex counts as on the border within 1/80 of the model's extent: for an extent of 160,
    // less than 2 units from either end. The extents span all meshes of the model, so an inner
    // edge of a single mesh is not mistaken for the border.
    const float tolX = (hi[0] - lo[0]) / 80, tolY = (hi[1] - lo[1]) / 80;
    for (Mdl2Mesh* mesh = model->meshes; mesh; mesh = mesh->next) {
        for (int k = 0; k < mesh->vertexCount; ++k) {
            const Vector3& p = mesh->positions[static_cast<size_t>(k)];
            Vector3& n = mesh->normals[static_cast<size_t>(k)];
            bool nearX = std::fabs(lo[0] - p.x) < tolX || std::fabs(hi[0] - p.x) < tolX;
            bool nearY = std::fabs(lo[1] - p.y) < tolY || std::fabs(hi[1] - p.y) < tolY;
            if (nearX) n.x = 0;
            if (nearY) n.y = 0;
            // A normal that lay wholly along the cleared axes is now zero and cannot be
            // normalised.
            if ((nearX || nearY) && n.Length() > 0) n.Normalize();
        }
    }
}

void TerrainRectMesh::BuildMatrix(Matrix4x3* out, const Vector3& position, const Vector3& direction) const {
    *out = PlacementMatrix(scale, {0, 1, 0}, direction, position);
}

// Lays the texture flat across the square, from positions turned and scaled about the origin. This
// overwrites the member matrix, so Build calls it first and then sets the matrix to the square's
// real place. Without a location, mesh or size, no coordinates remain and Draw falls back to the
// mesh's own.
void TerrainRectMesh::MakeUVs(int meshIndex) {
    if (!location) return;
    FreeUVs();
    BuildMatrix(&matrix, Vector3(), FacingOf(rotation));
    const Mdl2Mesh* mesh = Mesh(meshIndex);
    const float size = location->Grid().RectSizeX();
    if (!mesh || !(size != 0)) return;
    // Shifts the centred square to start at 0: with size 100, x = -50 gives 0, 25 gives 0.75 and
    // 50 gives 1.
    const float h = -0.5f * size;
    uvs.resize(static_cast<size_t>(mesh->vertexCount));
    for (int k = 0; k < mesh->vertexCount; ++k) {
        Vector3 q = mesh->positions[static_cast<size_t>(k)];
        Matrix4x3::TransformPoint(matrix, q);
        uvs[static_cast<size_t>(k)] = {(q.x - h) / size, (q.z - h) / size};
    }
    uvMesh = static_cast<uint8_t>(meshIndex);
}

void TerrainRectMesh::Build(const Vector3 c[4], const Vector3 m[4]) {
    MakeUVs(1);
    const Vector3 centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    // The box starts at the mean of the corners, not empty, so it is valid even when no mesh adds
    // a vertex.
    boxMin = boxMax = centre;
    // Placed at height 0, because the ground height is added to each vertex below.
    BuildMatrix(&matrix, {centre.x, 0, centre.z}, FacingOf(rotation));
    FreeDeformed();
    const float sizeX = std::fabs(c[1].x - c[0].x), sizeZ = std::fabs(c[2].z - c[1].z);
    const float base = std::min({c[0].y, c[1].y, c[2].y, c[3].y});
    for (int i = 0; i < kMeshes; ++i) {
        const Mdl2Mesh* mesh = Mesh(i);
        if (!mesh) break;
        auto copy = std::make_unique<Deformed>();
        const size_t n = static_cast<size_t>(mesh->vertexCount);
        copy->positions.assign(mesh->positions.begin(), mesh->positions.begin() + static_cast<ptrdiff_t>(n));
        copy->normals.assign(mesh->normals.begin(), mesh->normals.begin() + static_cast<ptrdiff_t>(n));
        for (size_t k = 0; k < n; ++k) {
            Vector3& p = copy->positions[k];
            Vector3& normal = copy->normals[k];
            Matrix4x3::TransformPoint(matrix, p);
            float u = sizeX > 0 ? std::fabs(p.x - c[0].x) / sizeX : 0.0f;
            float v = sizeZ > 0 ? std::fabs(c[2].z - p.z) / sizeZ : 0.0f;
            // Bilinear weights, in corner order. At c[0] u is 0 and v is 1, so w[0] is 1 and the
            // rest are 0; at c[2] u is 1 and v is 0, so w[2] is 1. A square without width or depth
            // gets 0 for that coordinate instead of a division by zero.
            float w[4] = {(1 - u) * v, u * v, u * (1 - v), (1 - u) * (1 - v)};
            // The weights add up to 1 by construction; dividing by the sum only takes out
            // rounding.
            float sum = w[0] + w[1] + w[2] + w[3];
            if (sum != 0)
                for (float& weight : w) weight /= sum;

            Vector3 turned;
            // Only the upper 3 x 3 is used, since a normal must not be moved by the translation.
            // The matrix is built with the scale, hence the normalising afterwards.
            Matrix3x3 rotationPart;
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col) rotationPart.m[r][col] = matrix.m[r][col];
            Matrix3x3::Transform(rotationPart, normal, turned);
            if (turned.Length() > 0) turned.Normalize();
            // The terrain normal at this point. The rotation that takes straight up to it tilts
            // the model's own normal by the same amount, so relief in the model keeps its shading
            // on a slope. If the blend is zero, the normal stays merely turned.
            Vector3 blended = m[0] * w[0] + m[1] * w[1] + m[2] * w[2] + m[3] * w[3];
            if (blended.Length() > 0) {
                blended.Normalize();
                Quaternion q;
                QuaternionFromVectors(q, {0, 1, 0}, blended);
                RotateByQuaternion(q, turned);
                if (turned.Length() > 0) turned.Normalize();
            }
            normal = turned;

            // Adds the interpolated ground height to the model's own relief. With corner heights
            // 10, 10, 20, 20 and all weights 0.25, base is 10 and the vertex rises by 10 + 2.5 +
            // 2.5 = 15.
            p.y += base + w[0] * (c[0].y - base) + w[1] * (c[1].y - base) + w[2] * (c[2].y - base) +
                   w[3] * (c[3].y - base);
            ExpandBounds(&p, &boxMin, &boxMax);
        }
        deformed[i] = std::move(copy);
    }
    const Vector3 light = location ? location->LightDir() : TerrainSite::DefaultLightDir();
    // The footprint must be set from the finished box, as a bake with shadows looks for casters
    // inside it.
    BoxShadowRect(boxMin, boxMax, &footprintMin[0], &footprintMin[1], &footprintMax[0], &footprintMax[1], 0, light);
    ComputeLighting(false);
}

// Starts from nothing, so the effect of earlier AddLight calls is lost and they must be repeated;
// the same holds after Build, which ends here.
void TerrainRectMesh::ComputeLighting(bool withShadows) {
    FreeLighting();
    if (!model) return;
    PtrArray casters;
    if (withShadows && location) {
        std::vector<RayTestable*> found;
        location->CollectShadowCasters(found, {footprintMin[0], 0, footprintMin[1]},
                                       {footprintMax[0], 0, footprintMax[1]});
        for (RayTestable* object : found) casters.Append(object);
    }
    // These point into the bent copies, so the light is computed for the fitted shape. A mesh
    // without a copy keeps a default entry.
    PositionOverride overrides[kMeshes];
    for (int i = 0; i < kMeshes; ++i)
        if (deformed[i]) overrides[i] = {deformed[i]->positions.data(), deformed[i]->normals.data()};
    SunBakeArgs args;
    args.sizes = &bakedSizes;
    args.casters = withShadows ? &casters : nullptr;
    args.overrides = overrides;
    args.overrideCount = kMeshes;
    args.offset = 0.1f;
    bakedColours = BakeSunLight(*model, matrix, args);
    // Only the fitted meshes carry light.
    if (bakedColours->size() > static_cast<size_t>(kMeshes)) bakedColours->resize(kMeshes);
    if (bakedSizes.size() > static_cast<size_t>(kMeshes)) bakedSizes.resize(kMeshes);
}

// Works on the colours already there, so it does nothing until a bake or a taken block has
// supplied them.
void TerrainRectMesh::AddLight(const PointLight& light) {
    if (!bakedColours || !model) return;
    PositionOverride overrides[kMeshes];
    for (int i = 0; i < kMeshes; ++i)
        if (deformed[i]) overrides[i] = {deformed[i]->positions.data(), deformed[i]->normals.data()};
    BakePointLights(*model, light, matrix, bakedColours.get(), overrides, kMeshes);
}

// A block that is empty or does not fit the model is ignored and the present light stays.
void TerrainRectMesh::TakeBakedLight(LightBlock&& block) {
    if (!model || block.meshes.empty() || !block.Fits(*model, kMeshes)) return;
    // The sizes are read before the next line moves the meshes out of the block.
    bakedSizes = block.Sizes();
    bakedColours = std::make_unique<BakedColours>(std::move(block.meshes));
}

void TerrainRectMesh::FreeLighting() {
    bakedColours.reset();
    bakedSizes.clear();
}

void TerrainRectMesh::Draw(uint8_t meshSelect, const TextureEntry* texture, const LightManager* lights) const {
    RenderDevice* device = renderDevice;
    if (!device || !model) return;
    const bool tinted = lights && !lights->NearSoftLights().empty();
    for (int i = 0; i < kMeshes; ++i) {
        const Mdl2Mesh* mesh = Mesh(i);
        if (!mesh) break;
        // Without the kAllMeshes bit, the value is the index of the one mesh to draw.
        if (!(meshSelect & kAllMeshes) && meshSelect != i) continue;
        ApplyBlendState(&mesh->material, 0, false, texture);
        const int n = mesh->vertexCount;
        if (n == 0) continue;
        int32_t first = 0;
        auto* out = static_cast<Vertex3D*>(device->LockVertexBuffer(vertexBuffer3D, &first, static_cast<uint32_t>(n)));
        if (!out) continue;
        const Vector3* positions = Positions(i);
        const Vector3* normals = Normals(i);
        // The flat coordinates belong to one mesh only; others use their first set, or zeros when
        // they have none.
        const Mdl2Uv* uv = !uvs.empty() && uvMesh == i ? uvs.data()
                           : mesh->uvSetCount > 0      ? mesh->uvSets[0].data()
                                                       : nullptr;
        // Colours are used only when there is one for each vertex; otherwise the mesh is drawn
        // white and untinted.
        const std::vector<uint32_t>* baked =
            bakedColours && static_cast<size_t>(i) < bakedColours->size() &&
                    (*bakedColours)[static_cast<size_t>(i)].size() >= static_cast<size_t>(n)
                ? &(*bakedColours)[static_cast<size_t>(i)]
                : nullptr;
        for (int k = 0; k < n; ++k) {
            const Vector3& p = positions[k];
            const Vector3& nv = normals[k];
            uint32_t colour = 0xFFFFFFFF;
            if (baked) {
                colour = (*baked)[static_cast<size_t>(k)];
                if (tinted) colour = lights->TintColor(p, colour);
            }
            float u = uv ? uv[k].u : 0.0f, v = uv ? uv[k].v : 0.0f;
            // v is flipped here, for both kinds of coordinates.
            out[k] = {p.x, p.y, p.z, nv.x, nv.y, nv.z, colour, u, 1 - v};
        }
        device->UnlockVertexBuffer(vertexBuffer3D);
        device->DrawIndexedPrimitive(kPrimTriangleList, vertexBuffer3D, static_cast<uint32_t>(first),
                                     static_cast<uint32_t>(n), mesh->indices.data(),
                                     static_cast<uint32_t>(mesh->indexCount));
        if (location && (location->ShowRectObjects() & 1)) {
            device->SetTexture(0, 0);
            const uint32_t normalColour = PackColor(1, 0.5f, 0.5f, 1);
            for (int k = 0; k < n; ++k) {
                Vector3 tip = positions[k] + normals[k] * 15.0f;
                DrawLine3D(&positions[k], &tip, normalColour);
            }
        }
    }
}

// With hit, finds the nearest meeting point closer than the incoming *nearest: starting from 50,
// triangles at 60, 45 and 40 leave 40. With a null hit, the first triangle met answers true and
// nearest is not read.
bool TerrainRectMesh::IntersectRay(const Vector3& start, const Vector3& end, Vector3* hit, float* nearest) const {
    bool found = false;
    for (int i = 0; i < kMeshes; ++i) {
        const Mdl2Mesh* mesh = Mesh(i);
        if (!mesh) break;
        const Vector3* p = Positions(i);
        for (int t = 0; t + 2 < mesh->indexCount; t += 3) {
            const uint16_t* index = &mesh->indices[static_cast<size_t>(t)];
            Vector3 point;
            if (!IntersectSegmentTriangle(&point, &p[index[0]], &p[index[1]], &p[index[2]], &start, &end, 1e-6f))
                continue;
            if (!hit) return true;
            float d = (start - point).Length();
            if (d < *nearest) {
                *nearest = d;
                *hit = point;
                found = true;
            }
        }
    }
    return found;
}

void TerrainRectMesh::FreeDeformed() {
    for (auto& copy : deformed) copy.reset();
}

void TerrainRectMesh::FreeUVs() {
    uvs.clear();
    // Resets the index too, so that no mesh is matched with the cleared coordinates.
    uvMesh = kNoUvMesh;
}

// Can be repeated: the model pointer is cleared after its release, so one Get is matched by one
// Release.
void TerrainRectMesh::Free() {
    FreeLighting();
    FreeDeformed();
    FreeUVs();
    if (model) modelCache.Release(model);
    model = nullptr;
    tile = nullptr;
}
