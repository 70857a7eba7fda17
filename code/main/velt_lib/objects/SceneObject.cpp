/*
 * Lays out and draws the map icon's textured quad, and gives scene objects their shared load, copy
 * and teardown steps. An icon needs its texture first, since Place takes the quad's size from it,
 * and Draw then sends the stored corners to the device. Loads and copies begin with BeginLoad,
 * which unloads the old content before new fields are set.
 */
#include "objects/SceneObject.h"

#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/Angles.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "objects/LocationView.h"

bool MapIcon::SetTexture(const char* name) {
    ReleaseTexture();
    if (!name) return false;
    pTexture = textureCache.Get(0, name);
    LoadPendingTextures();
    return true;
}

void MapIcon::ReleaseTexture() {
    if (!pTexture) return;
    textureCache.Release(pTexture);
    pTexture = nullptr;
}

void MapIcon::Place(const Vector3& pos, float angle, float scale, const LocationView* location) {
    if (!pTexture) return;
    UpdateQuad(pos, angle, scale, static_cast<float>(pTexture->width), static_cast<float>(pTexture->height), location);
}

void MapIcon::UpdateQuad(const Vector3& pos, float angle, float scale, float width, float height,
                         const LocationView* location) {
    if (!location) return;
    // The colour taken is stored, so a later call with another location keeps it unless it is set
    // back to 0.
    if (color == 0) color = location->MapColor();
    Vector3 p{pos.x, 0, pos.z};
    // Both sizes scale by the square size along x, so icons keep their aspect on stretched grids.
    float w = scale * location->RectSizeX() * width / 8;
    float h = scale * location->RectSizeX() * height / 8;
    // q is the middle of the edge that lies toward angle; corner 0 is half a width to its side,
    // and the rest follow around the outline, the order a triangle fan needs. A 16 pixel width at
    // scale 1 on squares of size 2 spans 4.
    Vector3 q = PointOnCircleXZ(p, angle, h * 0.5f);
    corners[0] = RotateAroundY(PointOnCircleXZ(q, angle, w * 0.5f), -90, q);
    corners[1] = PointOnCircleXZ(corners[0], angle + 90, w);
    corners[2] = PointOnCircleXZ(corners[1], angle + 180, h);
    corners[3] = PointOnCircleXZ(corners[2], angle + 270, w);
}

void MapIcon::Draw() {
    // IsShown also proves the texture is there before it is read below.
    if (!IsShown() || !renderDevice) return;
    renderDevice->SetTexture(0, pTexture->texture);
    int32_t first = 0;
    auto* v = static_cast<Vertex3D*>(renderDevice->LockVertexBuffer(vertexBuffer3D, &first, 4));
    if (!v) return;
    static const float kUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) v[i] = {corners[i].x, corners[i].y, corners[i].z, 0, 1, 0, color, kUv[i][0], kUv[i][1]};
    renderDevice->UnlockVertexBuffer(vertexBuffer3D);
    renderDevice->DrawPrimitive(kPrimTriangleFan, vertexBuffer3D, static_cast<uint32_t>(first), 4);
}

SceneObject::~SceneObject() {
    location = nullptr;
    mapIcon.ReleaseTexture();
    loaded = 0;
}

SceneObject* SceneObject::Clone() const {
    auto* copy = new SceneObject();
    copy->CopyFrom(*this);
    return copy;
}

void SceneObject::CopyFrom(const SceneObject& prototype) {
    // Must come first: it unloads what this object held. The override number is not copied, so the
    // copy keeps its own.
    BeginLoad();
    location = prototype.location;
    familyFlags = prototype.familyFlags;
    cameraDistance = prototype.cameraDistance;
    number = prototype.number;
}

int SceneObject::IsSelected() const { return location && location->CurrentObject() == this ? 1 : 0; }

void SceneObject::BeginLoad() {
    // Virtual, so a derived class frees its own content here; the flag is set after it because
    // Unload clears it.
    Unload();
    loaded = 1;
}
