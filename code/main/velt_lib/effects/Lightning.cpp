/*
 * Stores lightning bolts in one global list and builds cylinder meshes that draw themselves.
 * CreateLightningBolt works out how many points a bolt needs, fills in its two ends and hands it
 * to lightningBolts, which owns it until RemoveLightningBolts drops it. CreateCylinderMesh
 * computes the rings and frame corners once and Draw only reads them, so changing the radii,
 * height or base afterwards moves nothing on screen.
 */
#include "effects/Lightning.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"

LightningBolts lightningBolts;

LightningBolt::LightningBolt() : color(PackColor(1, 1, 1, 0.5f)) {}

// Copying is deleted, so each bolt gives up its texture set once.
LightningBolt::~LightningBolt() {
    if (textures) textures->Release();
}

// The list holds pointers, so a found bolt stays at its address while others are added, until it
// is removed itself.
const LightningBolt* LightningBolts::Find(int32_t id) const {
    for (const auto& bolt : bolts)
        if (bolt->id == id) return bolt.get();
    return nullptr;
}

int32_t CreateLightningBolt(const Vector3& start, const Vector3& end, float third, const char* textureNames,
                            float fifth, float sixth, float segmentLengthWanted, uint32_t color, float ninth,
                            float tenth, bool eleventh, float twelfth) {
    const float length = (end - start).Length();
    // The negated comparisons also turn away NaN, and all of this runs before a bolt or texture is
    // made, so a refusal leaves nothing behind.
    if (!(segmentLengthWanted > 0) || !(length > 0) || !std::isfinite(length) || !std::isfinite(segmentLengthWanted))
        return 0;
    auto bolt = std::make_unique<LightningBolt>();
    if (textureNames) {
        bolt->textures = NewSprite(textureNames);
        LoadPendingTextures();
    }
    bolt->fifth = std::min(fifth, 100.0f);
    const double exact = static_cast<double>(length) / segmentLengthWanted;
    double whole = std::floor(exact);
    if (exact > whole) whole += 1;
    // The limit is checked as a double, before the cast, because a huge ratio would not fit an
    // int. Length 10 with 3 wanted gives 3.33, rounded up to 4 segments of 2.5 and 5 points.
    // Length 1000 with 1 wanted is held to 255 segments of about 3.92 and 256 points.
    int n = whole + 1 > LightningBolt::kMaxPoints ? LightningBolt::kMaxPoints - 1 : static_cast<int>(whole);
    n = std::max(n, 1);
    bolt->pointCount = n + 1;
    bolt->segmentLength = length / static_cast<float>(n);
    bolt->direction = (end - start) / length;
    // Only the two ends are filled; the points between keep generated at false.
    bolt->points[0] = {start, true};
    bolt->points[static_cast<size_t>(n)] = {end, true};
    bolt->third = third;
    bolt->sixth = sixth;
    bolt->color = color;
    bolt->ninth = ninth;
    bolt->tenth = tenth;
    bolt->eleventh = eleventh ? 1 : 0;
    bolt->twelfth = twelfth;
    // Incremented before use, so the first id is 1 and 0 stays free to mean failure.
    bolt->id = ++lightningBolts.lastId;
    // Read out first, because bolt is null after the move.
    const int32_t id = bolt->id;
    lightningBolts.bolts.push_back(std::move(bolt));
    return id;
}

void RemoveLightningBolts(int32_t id) {
    // Erasing a bolt destroys it and releases its textures. lastId is left alone, so ids go on
    // counting even after the list is emptied.
    std::erase_if(lightningBolts.bolts,
                  [id](const std::unique_ptr<LightningBolt>& bolt) { return id < 0 || bolt->id == id; });
}

// ---- cylinders ----

CylinderMesh::~CylinderMesh() {
    if (textures) textures->Release();
}

std::unique_ptr<CylinderMesh> CreateCylinderMesh(const Vector3& base, float radiusBottom, float radiusTop, float height,
                                                 int segments, uint32_t bottomColor, uint32_t topColor,
                                                 const char* textureNames, float param1, float param2) {
    auto mesh = std::make_unique<CylinderMesh>();
    mesh->radiusBottom = radiusBottom;
    mesh->radiusTop = radiusTop;
    mesh->height = height;
    mesh->base = base;
    mesh->bottomColor = bottomColor;
    mesh->topColor = topColor;
    // The rings are fixed arrays, so the clamp keeps every index inside them. With 0 segments no
    // point is computed and Draw makes no side bands.
    mesh->segmentCount = std::clamp(segments, 0, CylinderMesh::kMaxSegments);
    mesh->param1 = param1;
    mesh->param2 = param2;
    if (textureNames) {
        mesh->textures = new TextureSet;
        mesh->textures->Parse(textureNames);
        LoadPendingTextures();
    }
    mesh->createdAt = mesh->startedAt = static_cast<float>(frameClock.gameTime);
    const int count = mesh->segmentCount;
    const Vector3 top = base + Vector3{0, height, 0};
    for (int i = 0; i < count; ++i) {
        const float angle = static_cast<float>(i) / static_cast<float>(count) * 360.0f;
        // Filled backwards, which reverses the order in which Draw walks round the ring. With 4
        // segments the angles 0, 90, 180 and 270 go to slots 3, 2, 1 and 0.
        const auto at = static_cast<size_t>(count - 1 - i);
        mesh->bottomRing[at] = PointAtAngleXZ(base, angle, radiusBottom);
        mesh->topRing[at] = PointAtAngleXZ(base, angle, radiusTop) + Vector3{0, height, 0};
    }
    if (count > 0) {
        const float root2 = std::sqrt(2.0f);
        // A corner at root 2 times the radius gives a square whose sides touch the circle: radius
        // 10 puts it about 14.14 out, with sides 20 long. The other corners are quarter turns of
        // the one before, 0 to 3 at the bottom and 4 to 7 at the top.
        mesh->framePoints[0] = base + (mesh->bottomRing[0] - base) * root2;
        mesh->framePoints[4] = top + (mesh->topRing[0] - top) * root2;
        for (int k = 1; k < 4; ++k) {
            mesh->framePoints[static_cast<size_t>(k)] =
                RotateAroundY(mesh->framePoints[static_cast<size_t>(k - 1)], 90, base);
            mesh->framePoints[static_cast<size_t>(k + 4)] =
                RotateAroundY(mesh->framePoints[static_cast<size_t>(k + 3)], 90, top);
        }
    }
    return mesh;
}

void CylinderMesh::Draw() const {
    if (!renderDevice) return;
    if (textures && textures->Count() > 0)
        textures->Bind(0);
    else
        renderDevice->SetTexture(0, 0);
    const float n = static_cast<float>(segmentCount);
    for (int i = 0; i < segmentCount; ++i) {
        // The point index wraps to close the cylinder but u does not. With 4 segments the last
        // quad joins point 3 to point 0 while u runs from 0.75 to 1, not back to 0.
        const auto a = static_cast<size_t>(i), b = static_cast<size_t>((i + 1) % segmentCount);
        const float ua = static_cast<float>(i) / n + uOffset, ub = static_cast<float>(i + 1) / n + uOffset;
        const float va = vOffset, vb = vOffset + 1;
        // Colours and uv pairs follow the corner order of the call below: top a, top b, bottom b,
        // bottom a.
        const uint32_t colors[4] = {topColor, topColor, bottomColor, bottomColor};
        const float uv[8] = {ua, va, ub, va, ub, vb, ua, vb};
        DrawQuadTriangles(topRing[a], topRing[b], bottomRing[b], bottomRing[a], colors, uv);
    }
    if (!showBounds) return;
    // The texture is taken off so that the lines show their plain colours: red for the bottom
    // square, yellow for the uprights, green for the top.
    renderDevice->SetTexture(0, 0);
    const auto& f = framePoints;
    for (int k = 0; k < 4; ++k) {
        const auto a = static_cast<size_t>(k), b = static_cast<size_t>((k + 1) % 4);
        DrawLine3D(&f[a], &f[b], 0xFFFF0000);
        DrawLine3D(&f[a], &f[a + 4], 0xFFFFFF00);
        DrawLine3D(&f[a + 4], &f[b + 4], 0xFF00FF00);
    }
}

void DrawCylinderOnce(const Vector3& base, float radius, float height, int segments, uint32_t argb) {
    // The mesh is a temporary, built afresh on each call and destroyed as soon as Draw returns.
    CreateCylinderMesh(base, radius, radius, height, segments, argb, argb, nullptr, 0, 0)->Draw();
}
