/*
 * Keeps the derived state of a height grid's vertices and half-cells in step with their heights. A
 * vertex first gets its position and shadow point from its height fields, then its normal from the
 * neighbours' positions, then a light factor, and its colour from that factor and the cast shadow.
 * Normals therefore need the heights around them to be final, and the shadow ray needs a current
 * shadow point. Half-cells average the vertex positions and carry along the objects and bridge
 * standing on them. Most work goes through pLocation, without which the update methods return
 * early.
 */
#include "location/TerrainVertex.h"

#include <algorithm>

#include "foundation/PtrArray.h"
#include "graphics/DrawHelpers.h"
#include "location/BridgeView.h"
#include "location/RectMesh.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"
#include "models/BakedLight.h"

// The braces fill the members in declaration order: direction, colour, lowest light.
TerrainSun TerrainSun::Of(const TerrainSite& site) { return {site.LightDir(), site.LightColor(), site.MinLight()}; }

void TerrainVertex::UpdateHeight() {
    if (pLocation) UpdateHeight(pLocation->LightDir());
}

// The height is whole steps above the base plus a fraction for kinds 2 and 3: with a step of 2,
// heightSteps 3, base 0 and kind 2 it is 6 + 1 = 7. The normals of this vertex and its neighbours
// are not touched here, so callers refresh them afterwards.
void TerrainVertex::UpdateHeight(const Vector3& light) {
    if (!pLocation) return;
    float step = pLocation->Grid().HeightStep();
    float y = heightSteps * step + basePosition.y;
    if (heightKind == 2) y += 0.5f * step;
    if (heightKind == 3) y += 0.75f * step;
    position.y = y;
    volatile float sum = y + light.y;  // the light's y as the sum leaves it in single precision
    float d = sum - y;
    // A light with no vertical part never reaches the plane y = 0, and dividing by d would fail,
    // so the shadow point falls back to the origin.
    if (d == 0) {
        shadowX = shadowZ = 0;
    } else if (y == 0) {
        shadowX = position.x;
        shadowZ = position.z;
    } else {
        // Follows the light from the vertex to the plane y = 0. With y = 6 and light (1, -2, 0), d
        // is -2 and t is 3, so the shadow lies 3 units further along x.
        float t = -y / d;
        shadowX = position.x + t * light.x;
        shadowZ = position.z + t * light.z;
    }
}

void TerrainVertex::UpdateNormal() {
    if (pLocation) UpdateNormal(TerrainSun::Of(*pLocation));
}

// Averages the face normals of two triangles per quadrant, up to eight. Each is normalized first,
// so a large or steep triangle weighs no more than a small one.
void TerrainVertex::UpdateNormal(const TerrainSun& sun) {
    if (!pLocation) return;
    const auto& vertices = pLocation->Grid().Vertices();
    auto at = [&](int index) -> const Vector3& { return vertices[static_cast<size_t>(index)]->position; };
    // Quadrants left-up, up-right, right-down, down-left, each with its diagonal vertex.
    const int quadrants[4][2] = {
        {leftIndex, upIndex}, {upIndex, rightIndex}, {rightIndex, downIndex}, {downIndex, leftIndex}};
    // These are only meaningful when both neighbours of the quadrant exist. A missing up neighbour
    // (-1) would make upIndex + 1 equal 0, a real but unrelated vertex, so the check in the loop
    // must come before the lookup.
    const int diagonals[4] = {upIndex - 1, upIndex + 1, downIndex + 1, downIndex - 1};
    Vector3 sum{0, 0, 0};
    int n = 0;
    for (int q = 0; q < 4; ++q) {
        int first = quadrants[q][0], second = quadrants[q][1];
        // On the grid's border a neighbour index is negative and its quadrant drops out; a corner
        // vertex is left with one quadrant and two triangles.
        if (first < 0 || second < 0) continue;
        const Vector3& a = at(first);
        const Vector3& d = at(diagonals[q]);
        const Vector3& b = at(second);
        Vector3 n1 = Cross(a - position, d - position);
        Vector3 n2 = Cross(d - position, b - position);
        n1.Normalize();
        n2.Normalize();
        sum += n1;
        sum += n2;
        n += 2;
    }
    // With no complete quadrant the previous normal stays. The sign flip turns the sum around,
    // because the cross products above are taken in the opposite winding.
    if (n > 0) {
        sum = sum / static_cast<float>(n);
        sum.Normalize();
        normal = sum * -1.0f;
    }
    lightFactor = LightFactorByAngle(normal, sun.direction, kLightDark, kLightBright);
    UpdateColor(sun);
}

void TerrainVertex::UpdateColor() {
    if (!pLocation) return;
    TerrainSun sun;  // the direction plays no part in the colour
    sun.color = pLocation->LightColor();
    sun.minLight = pLocation->MinLight();
    UpdateColor(sun);
}

void TerrainVertex::UpdateColor(const TerrainSun& sun) {
    if (!pLocation) return;
    // The darker of the two factors wins instead of their product: 0.8 by angle and 0.5 by shadow
    // give 0.5, and a lowest light of 0.6 would lift that to 0.6.
    float l = std::max(std::min(lightFactor, staticLight), sun.minLight);
    const Vector3& c = sun.color;
    color = PackColor(l * c.x, l * c.y, l * c.z, 1);
}

void TerrainVertex::ComputeShadow(const Vector3& lightDir, float shadowValue, const PtrArray* objects) {
    if (!pLocation) return;
    // The ray runs against the light, toward the sun. It starts slightly off the vertex so that
    // the ground it stands on does not count as an obstacle.
    Vector3 start = position - lightDir * 0.1f;
    Vector3 end = start - lightDir * kShadowRayLength;
    // The terrain ray is cast only when no object has already blocked the light.
    bool blocked = (shadowValue != 0 && objects && pLocation->RayTestObjects(objects, start, end, nullptr)) ||
                   pLocation->RayToLight(start);
    staticLight = blocked ? shadowValue : 1.0f;
    UpdateColor();
}

void TerrainVertex::ComputeShadow(const Vector3& lightDir, float shadowValue) {
    if (!pLocation) return;
    PtrArray objects;
    // Relies on shadowX and shadowZ, so UpdateHeight must have run since the last height change.
    if (shadowValue != 0) pLocation->CollectObjectsOverPoint(shadowX, shadowZ, objects);
    ComputeShadow(lightDir, shadowValue, &objects);
}

void TerrainVertex::UpdateSurroundings(bool keepHeights) {
    if (!pLocation) return;
    // Half-cells have twice the grid's resolution: vertex (3, 2) lies on cell (6, 4), so cells 5
    // to 7 by 3 to 5 are refreshed. Cells outside the grid come back null and are skipped.
    for (int r = 2 * row - 1; r <= 2 * row + 1; ++r)
        for (int c = 2 * column - 1; c <= 2 * column + 1; ++c)
            if (TerrainCell* cell = pLocation->Grid().CellAt(c, r)) cell->Update(keepHeights);
    for (int r = row - 1; r <= row; ++r) {
        for (int c = column - 1; c <= column; ++c) {
            if (TerrainRect* rect = pLocation->Grid().RectAt(c, r)) {
                rect->UpdateCorners();
                rect->FlagHeightDirty();
                rect->RebuildMesh();
            }
        }
    }
}

void TerrainCell::Update(bool keepHeights) {
    if (!pLocation) return;
    int c0 = column / 2, r0 = row / 2;
    // An even coordinate lies on a vertex line, an odd one between two. Cell (5, 4) averages
    // vertices (2, 2) and (3, 2); cell (5, 5) averages the four corners of a square.
    int c1 = c0 + column % 2, r1 = r0 + row % 2;
    Vector3 sum{0, 0, 0};
    int n = 0;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const TerrainVertex* v = pLocation->Grid().VertexAt(c, r);
            if (!v) continue;
            sum += v->position;
            ++n;
        }
    }
    if (n) centre = sum / static_cast<float>(n);
    // The objects standing here keep their height above the half-cell, or follow it.
    for (SceneObject* object : vertexObjects) {
        auto* placed = dynamic_cast<RayTestable*>(object);
        Vector3 position;
        float offset = 0;
        // Empty slots are skipped here too, since a dynamic_cast of null gives null.
        if (!placed || !placed->StandingPlace(&position, &offset)) continue;
        // Keeping heights only rewrites the offset: an object at 7 over a centre now at 5 gets
        // offset 2. Otherwise the object moves to the new centre and its offset is preserved.
        if (keepHeights)
            placed->SetHeightOffset(position.y - centre.y);
        else
            placed->PlaceStanding({centre.x, centre.y + offset, centre.z});
    }
    // A bridge placed from here keeps its deck's height; its pillars reach the ground where it now is.
    if (bridge && bridge->DeckPart()) {
        const Vector3 deck = bridge->DeckPosition();
        bridge->Place(BridgePick{column, row, {deck.x, centre.y, deck.z}, pLocation->AsLocation()}, deck.y);
    }
}

// Only forgets the pointers; the objects are not deleted and the bridge pointer stays.
void TerrainCell::ClearSlots() {
    std::fill(std::begin(vertexObjects), std::end(vertexObjects), nullptr);
    std::fill(std::begin(overObjects), std::end(overObjects), nullptr);
}

namespace {

// Takes the first free slot and returns false when all are taken. Duplicates are not checked, so
// an object added twice occupies two slots.
template <size_t N>
bool AddToSlots(SceneObject* (&slots)[N], SceneObject* object) {
    for (SceneObject*& slot : slots) {
        if (!slot) {
            slot = object;
            return true;
        }
    }
    return false;
}

// Clears the first match only and leaves a gap, so readers must skip null slots rather than stop
// at them.
template <size_t N>
bool RemoveFromSlots(SceneObject* (&slots)[N], const SceneObject* object) {
    for (SceneObject*& slot : slots) {
        if (slot && slot == object) {
            slot = nullptr;
            return true;
        }
    }
    return false;
}

template <size_t N>
bool AnyFree(SceneObject* const (&slots)[N]) {
    return std::find(std::begin(slots), std::end(slots), nullptr) != std::end(slots);
}

}  // namespace

bool TerrainCell::AddVertexObject(SceneObject* object) { return AddToSlots(vertexObjects, object); }
bool TerrainCell::RemoveVertexObject(SceneObject* object) { return RemoveFromSlots(vertexObjects, object); }
bool TerrainCell::HasFreeVertexSlot() const { return AnyFree(vertexObjects); }
bool TerrainCell::HasVertexObject() const {
    return std::any_of(std::begin(vertexObjects), std::end(vertexObjects), [](auto* o) { return o != nullptr; });
}
bool TerrainCell::AddOverObject(SceneObject* object) { return AddToSlots(overObjects, object); }
bool TerrainCell::RemoveOverObject(SceneObject* object) { return RemoveFromSlots(overObjects, object); }
bool TerrainCell::HasFreeOverSlot() const { return AnyFree(overObjects); }
bool TerrainCell::HoldsOverObject(const SceneObject* object) const {
    for (const SceneObject* slot : overObjects)
        if (slot && (!object || slot == object)) return true;
    return false;
}

void TerrainVertex::UpdateTileGroundKey() {
    tileGroundKey = 0;
    if (!pLocation) return;
    // The left column is searched before the right one, and within a column the lower row number
    // first, which decides between neighbours with different keys.
    for (int c = column - 1; c <= column; ++c) {
        for (int r = row - 1; r <= row; ++r) {
            const TerrainRect* rect = pLocation->Grid().RectAt(c, r);
            if (rect && rect->Mesh() && rect->Mesh()->tile && rect->Mesh()->tile->groundKey != 0) {
                tileGroundKey = rect->Mesh()->tile->groundKey;
                return;
            }
        }
    }
}

namespace {

template <class Test>
bool SomeOverObject(SceneObject* const (&slots)[TerrainCell::kMaxOverObjects], Test test) {
    for (SceneObject* object : slots) {
        auto* placed = dynamic_cast<RayTestable*>(object);
        if (placed && test(*placed)) return true;
    }
    return false;
}

}  // namespace

// An object blocks the path when its ClearsPath returns true, meaning that it removes walkability.
bool TerrainCell::OverBlocksPath() const {
    return SomeOverObject(overObjects, [](const RayTestable& o) { return o.ClearsPath(); });
}

bool TerrainCell::OverBlocksUpperPath() const {
    return SomeOverObject(overObjects, [](const RayTestable& o) { return o.ClearsUpperPath(); });
}
