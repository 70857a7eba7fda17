#include "location/TerrainRect.h"

#include <algorithm>
#include <cmath>

#include "foundation/Angles.h"
#include "foundation/Geometry.h"
#include "location/Location.h"
#include "location/ObjectBuckets.h"
#include "location/TerrainVertex.h"

const Vector3& TerrainRect::Corner(int i) const {
    return pLocation->vertices[static_cast<size_t>(corners[i])]->position;
}

void TerrainRect::SetLocation(Location* location) {
    pLocation = location;
    walkNode.SetLocation(location);
}

void TerrainRect::UpdateCorners() {
    if (!pLocation) return;
    const TerrainVertex* v[4];
    for (int i = 0; i < 4; ++i) v[i] = pLocation->vertices[static_cast<size_t>(corners[i])].get();
    minStep = maxStep = v[0]->heightSteps;
    for (const TerrainVertex* vertex : v) {
        minStep = std::min(minStep, vertex->heightSteps);
        maxStep = std::max(maxStep, vertex->heightSteps);
    }
    for (int i = 0; i < 4; ++i) {
        const Vector3& base = v[i]->basePosition;
        groundCorners[i] = {base.x, base.y + minStep * pLocation->heightStep, base.z};
    }
    UpdateWaterCorners();
}

void TerrainRect::UpdateWaterCorners() {
    if (!pLocation) return;
    float raise = (waterLevel - minStep + 0.3f) * pLocation->heightStep;
    for (int i = 0; i < 4; ++i) waterCorners[i] = groundCorners[i] + Vector3{0, raise, 0};
}

void TerrainRect::UpdateBounds() {
    ResetBox(1e7f);
    for (int i = 0; i < 4; ++i) GrowBox(Corner(i));
    if (hasWater)
        for (const Vector3& w : waterCorners) GrowBox(w);
    centre = (boundsMin + boundsMax) * 0.5f;
    ShadowFromBox();
}

void TerrainRect::UpdateBounds2() {
    float lo = 1e7f, hi = -1e7f;
    for (int i = 0; i < 4; ++i) {
        lo = std::min(lo, Corner(i).y);
        hi = std::max(hi, Corner(i).y);
    }
    if (hasWater)
        for (const Vector3& w : waterCorners) {
            lo = std::min(lo, w.y);
            hi = std::max(hi, w.y);
        }
    boundsMin.y = lo;
    boundsMax.y = hi;
    centre.y = (lo + hi) * 0.5f;
    ShadowFromBox();
}

void TerrainRect::Cull() {
    QuadNode::Cull();
    if (!revealIcon.shown && visibility != 0) SetRevealed(true);
}

void TerrainRect::SetCulled(int value) {
    QuadNode::SetCulled(value);
    if (!revealIcon.shown && visibility != 0) SetRevealed(true);
}

int TerrainRect::Cull2() {
    if (!tileIcon.pTexture) return mapVisibility = 0;
    return QuadNode::Cull2();
}

int TerrainRect::SetCulled2(int value) {
    if (!tileIcon.pTexture) return mapVisibility = 0;
    return QuadNode::SetCulled2(value);
}

void TerrainRect::RenderSecondPass() {
    if (mapVisibility) tileIcon.Draw();
}

void MapFrame::Build(const Vector3& centre, int sideX, int sideZ, const Location* location) {
    pLocation = location;
    cornerTexture = sideX != 0 && sideZ != 0;
    if (cornerTexture)
        angle = sideX == -1 && sideZ == -1 ? 180 : sideZ == -1 ? -90 : sideX == -1 ? 90 : 0;
    else
        angle = sideX == -1 ? 180 : sideZ == -1 ? -90 : sideZ == 1 ? 90 : 0;
    float s = location->rectSizeX;
    Vector3 c{centre.x, 0, centre.z};
    Vector3 e = PointOnCircleXZ(c, angle, s / 2);
    corners[0] = RotateAroundY(PointOnCircleXZ(e, angle, s / 2), -90, e);
    for (int i = 1; i < 4; ++i) corners[i] = PointOnCircleXZ(corners[i - 1], angle + 90 * i, s);
}

void TerrainRect::SetRevealed(bool flag) {
    uint8_t shown = flag ? 1 : 0;
    if (revealIcon.shown == shown) return;
    tileIcon.shown = shown;
    if (pMapFrame) pMapFrame->shown = shown;
    revealIcon.shown = shown;
}

bool TerrainRect::RayGround(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest) const {
    const Vector3 c[4] = {Corner(0), Corner(1), Corner(2), Corner(3)};
    const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    bool found = false;
    for (const auto& t : triangles) {
        Vector3 point;
        if (!IntersectSegmentTriangle(&point, &c[t[0]], &c[t[1]], &c[t[2]], &from, &to, 1e-6f)) continue;
        float distance = (point - from).Length();
        if (distance < *nearest) {
            *nearest = distance;
            if (hit) *hit = point;
            found = true;
        }
    }
    return found;
}

bool TerrainRect::Pick(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, int* square, int* vertex,
                       int* cell, bool visibleOnly) {
    if (visibleOnly && visibility == 0) return false;
    Vector3 point;
    if (!RayGround(from, to, &point, nearest)) return false;
    if (hit) *hit = point;
    if (square) *square = row * pLocation->numRectsX + column;
    if (vertex) {
        float best = 1e7f;
        for (int i = 0; i < 4; ++i) {
            float d = (Corner(i) - point).Length();
            if (d < best) {
                best = d;
                *vertex = corners[i];
            }
        }
    }
    if (cell) {
        float best = 1e7f;
        int cellsAcross = 2 * pLocation->numRectsX + 1;
        for (int c = 2 * column; c <= 2 * column + 2; ++c) {
            for (int r = 2 * row; r <= 2 * row + 2; ++r) {
                int index = r * cellsAcross + c;
                float d = (pLocation->cells[static_cast<size_t>(index)]->centre - point).Length();
                if (d < best) {
                    best = d;
                    *cell = index;
                }
            }
        }
    }
    return true;
}

bool TerrainRect::HitTestPoint(const Vector3& from, const Vector3& to, float groundX, float groundZ) {
    if (!ShadowContains(groundX, groundZ)) return false;
    float nearest = 1e30f;
    return RayGround(from, to, nullptr, &nearest);
}

bool TerrainRect::CollideSegment(const Vector3& from, const Vector3& to, const Vector3& boxMin, const Vector3& boxMax,
                                 Vector3* hit, float* nearest) const {
    if (boxMax.x < boundsMin.x || boxMin.x > boundsMax.x || boxMax.y < boundsMin.y || boxMin.y > boundsMax.y ||
        boxMax.z < boundsMin.z || boxMin.z > boundsMax.z)
        return false;
    return RayGround(from, to, hit, nearest);
}

bool TerrainRect::IsBlocked() const {
    if (pMesh || pCover) return true;
    float lo = Corner(0).y, hi = lo;
    for (int i = 1; i < 4; ++i) {
        lo = std::min(lo, Corner(i).y);
        hi = std::max(hi, Corner(i).y);
    }
    return hi - lo > 0.9f * pLocation->rectSizeX;
}

bool TerrainRect::AddGameObject(GameObject* object) { return InsertById(gameObjects, object); }
bool TerrainRect::RemoveGameObject(GameObject* object) { return RemoveById(gameObjects, object); }
bool TerrainRect::AddPathObject(SceneObject* object) { return InsertById(pathObjects, object); }
bool TerrainRect::RemovePathObject(SceneObject* object) { return RemoveById(pathObjects, object); }

void TerrainRect::SetLayerRotation(float* coordinates, int rotation) {
    const float a = 1.0f / 32, b = 31.0f / 32;
    // Corner 0's place for each rotation; the others follow it round the square.
    const float ring[4][2] = {{a, a}, {b, a}, {b, b}, {a, b}};
    int first = rotation >= 1 && rotation <= 3 ? rotation : 0;
    for (int corner = 0; corner < 4; ++corner) {
        coordinates[2 * corner] = ring[(first + corner) % 4][0];
        coordinates[2 * corner + 1] = ring[(first + corner) % 4][1];
    }
}

int TerrainRect::GroundKey() const {
    int keys[4];
    for (int i = 0; i < 4; ++i) {
        const TerrainVertex& v = *pLocation->vertices[static_cast<size_t>(corners[i])];
        keys[i] = v.tileGroundKey ? v.tileGroundKey : v.groundKey;
    }
    int best = keys[0], bestVotes = 0;
    for (int key : keys) {
        int votes = static_cast<int>(std::count(std::begin(keys), std::end(keys), key));
        if (votes > bestVotes || (votes == bestVotes && key < best)) {
            best = key;
            bestVotes = votes;
        }
    }
    return best;
}
