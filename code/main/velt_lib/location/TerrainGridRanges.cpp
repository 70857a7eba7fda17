// The grid's lookups by point and by box, the nearest square with a walk surface over it, and the walk
// surface under a point.

#include <algorithm>
#include <cmath>

#include "location/TerrainGrid.h"

#include "foundation/Geometry.h"

TerrainCell* TerrainGrid::CellAtPoint(float x, float z) const {
    if (cells.empty()) return nullptr;
    // Rounded to the nearest node; exactly half-way rounds down.
    auto nearest = [](float f) {
        if (!(f > -1e9f && f < 1e9f)) return -1;
        const float below = std::floor(f);
        return static_cast<int>(f - below > 0.5f ? below + 1 : below);
    };
    const int column = nearest((x - boundsMin.x) / (rectSizeX * 0.5f));
    const int row = nearest((z - boundsMin.z) / (rectSizeZ * 0.5f));
    if (column < 0 || row < 0 || column > 2 * numRectsX || row > 2 * numRectsZ) return nullptr;
    return cells[static_cast<size_t>(row) * (2 * static_cast<size_t>(numRectsX) + 1) + static_cast<size_t>(column)]
        .get();
}

int TerrainGrid::RectIndexAt(float x, float z, int* column, int* row) const {
    const int c = TruncatedIndex((x - boundsMin.x) / rectSizeX), r = TruncatedIndex((z - boundsMin.z) / rectSizeZ);
    if (column) *column = c;
    if (row) *row = r;
    if (c < 0 || r < 0 || c >= numRectsX || r >= numRectsZ) return -1;
    return r * numRectsX + c;
}

ObjectBucket* TerrainGrid::ObjectBucketAt(float x, float z) const {
    const int c = TruncatedIndex((x - boundsMin.x) / (3 * rectSizeX));
    const int r = TruncatedIndex((z - boundsMin.z) / (3 * rectSizeZ));
    if (objectBuckets.empty() || c < 0 || r < 0 || c >= numObjectBucketsX || r >= numObjectBucketsZ) return nullptr;
    return objectBuckets[static_cast<size_t>(r) * numObjectBucketsX + static_cast<size_t>(c)].get();
}

namespace {

// The box clamped 0.001 inside the grid's extent; false when it lies wholly outside (or is not a number).
bool ClampBox(const TerrainGrid& grid, float& minX, float& minZ, float& maxX, float& maxZ) {
    constexpr float kInset = 0.001f;
    if (grid.Rects().empty()) return false;
    if (!(minX <= grid.BoundsMax().x && minZ <= grid.BoundsMax().z && maxX >= grid.BoundsMin().x &&
          maxZ >= grid.BoundsMin().z))
        return false;
    minX = std::max(minX, grid.BoundsMin().x + kInset);
    minZ = std::max(minZ, grid.BoundsMin().z + kInset);
    maxX = std::min(maxX, grid.BoundsMax().x - kInset);
    maxZ = std::min(maxZ, grid.BoundsMax().z - kInset);
    return true;
}

}  // namespace

void TerrainGrid::GetRectRange(TerrainRect** first, TerrainRect** last, float minX, float minZ, float maxX,
                               float maxZ) const {
    if (!ClampBox(*this, minX, minZ, maxX, maxZ)) return;
    const int a = RectIndexAt(minX, minZ, nullptr, nullptr), b = RectIndexAt(maxX, maxZ, nullptr, nullptr);
    *first = a < 0 ? nullptr : rects[static_cast<size_t>(a)].get();
    *last = b < 0 ? nullptr : rects[static_cast<size_t>(b)].get();
}

void TerrainGrid::GetGameObjectBucketRange(GameObjectBucket** first, GameObjectBucket** last, float minX, float minZ,
                                           float maxX, float maxZ) const {
    if (!ClampBox(*this, minX, minZ, maxX, maxZ)) return;
    *first = GameObjectBucketAt(minX, minZ);
    *last = GameObjectBucketAt(maxX, maxZ);
}

void TerrainGrid::GetObjectBucketRange(ObjectBucket** first, ObjectBucket** last, float minX, float minZ, float maxX,
                                       float maxZ) const {
    if (!ClampBox(*this, minX, minZ, maxX, maxZ)) return;
    *first = ObjectBucketAt(minX, minZ);
    *last = ObjectBucketAt(maxX, maxZ);
}

namespace {

bool HasUpperSurface(const TerrainRect* rect) {
    return rect && (rect->WalkLeaf().pTriangle1 || rect->WalkLeaf().pTriangle2);
}

}  // namespace

TerrainRect* TerrainGrid::NearestUpperRect(const Vector3& point) const {
    int column = 0, row = 0;
    const int index = RectIndexAt(point.x, point.z, &column, &row);
    if (index >= 0 && HasUpperSurface(rects[static_cast<size_t>(index)].get()))
        return rects[static_cast<size_t>(index)].get();
    if (column < -1 || row < -1) return nullptr;  // no square of the 3 x 3 around it lies in the grid
    TerrainRect* found = nullptr;
    float nearest = 1e8f;
    const int lastColumn = static_cast<int>(std::min<int64_t>(int64_t{column} + 2, numRectsX)) - 1;
    const int lastRow = static_cast<int>(std::min<int64_t>(int64_t{row} + 2, numRectsZ)) - 1;
    for (int r = std::max(row - 1, 0); r <= lastRow; ++r) {
        for (int c = std::max(column - 1, 0); c <= lastColumn; ++c) {
            TerrainRect* rect = RectAt(c, r);
            if (!HasUpperSurface(rect)) continue;
            const WalkNode& surface = rect->WalkLeaf();
            const Vector3 centre = (surface.cornerA + surface.cornerB + surface.cornerC + surface.cornerD) * 0.25f;
            const Vector3 d = centre - point;
            const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
            if (distance < nearest) {
                nearest = distance;
                found = rect;
            }
        }
    }
    return found;
}

namespace {

// The point (x, z) on the plane of the square's walk triangle; the fallback where the plane stands upright.
Vector3 OnWalkTriangle(const WalkNode& node, const void* triangle, const Vector3& point, const Vector3& fallback) {
    const Vector3& a = node.cornerA;
    const Vector3& b = triangle == node.pTriangle1 ? node.cornerB : node.cornerC;
    const Vector3& c = triangle == node.pTriangle1 ? node.cornerC : node.cornerD;
    const Vector3 u = b - a, v = c - a;
    const float nx = u.y * v.z - u.z * v.y, ny = u.z * v.x - u.x * v.z, nz = u.x * v.y - u.y * v.x;
    if (std::fabs(ny) < 1e-9f) return fallback;
    return {point.x, a.y - (nx * (point.x - a.x) + nz * (point.z - a.z)) / ny, point.z};
}

}  // namespace

int TerrainGrid::DropPoint(const Vector3& point, Vector3* groundHit, Vector3* walkHit, const void** triangle) const {
    TerrainRect* rect = RectAtPoint(point.x, point.z);
    if (!rect) return 0;
    const WalkNode& node = rect->WalkLeaf();
    const void* walkTriangles[2] = {node.pTriangle1, node.pTriangle2};
    // The square's walk triangle i (0 first, 1 second) under the vertical through at.
    auto walkDown = [&node](int i, const Vector3& at, Vector3* hit) {
        const Vector3 top{at.x, 100000, at.z}, bottom{at.x, -100000, at.z};
        const Vector3* corners[2][3] = {{&node.cornerC, &node.cornerB, &node.cornerA},
                                        {&node.cornerD, &node.cornerC, &node.cornerA}};
        return IntersectSegmentTriangle(hit, corners[i][0], corners[i][1], corners[i][2], &top, &bottom, 1e-6f);
    };
    if (groundHit) {
        // The ground is the square's corner triangles (c0, c1, c2) and (c0, c2, c3); the square's first walk
        // triangle lies over the first, its second over the second.
        const Vector3 top{point.x, 100000, point.z}, bottom{point.x, -100000, point.z};
        Vector3 c[4];
        for (int i = 0; i < 4; ++i) c[i] = vertices[static_cast<size_t>(rect->Corners()[i])]->position;
        Vector3 ground;
        int half = -1;
        if (IntersectSegmentTriangle(&ground, &c[0], &c[1], &c[2], &top, &bottom, 1e-6f))
            half = 0;
        else if (IntersectSegmentTriangle(&ground, &c[0], &c[2], &c[3], &top, &bottom, 1e-6f))
            half = 1;
        if (half < 0) return 0;
        *groundHit = ground;
        if (!walkHit || !walkTriangles[half]) return 1;
        if (triangle) *triangle = walkTriangles[half];
        // The walk surface over that ground: 2 where it is met, 1 (the ground alone) where it is not.
        Vector3 walk;
        if (!walkDown(half, point, &walk)) return 1;
        *walkHit = walk;
        return 2;
    }
    if (!walkHit) return 0;
    // The first walk triangle, then the second; the triangle kept is the last one tested.
    for (int i : {0, 1}) {
        if (!walkTriangles[i]) continue;
        if (triangle) *triangle = walkTriangles[i];
        Vector3 walk;
        if (walkDown(i, point, &walk)) {
            *walkHit = walk;
            return 2;
        }
    }
    // A point on the square's corner, edge or diagonal lies where its triangles meet, and the ray may slip
    // between them: it is looked for again a hair inside the square, and the point keeps its own place on the
    // plane of the triangle found there.
    if (node.pTriangle1 && node.pTriangle2) {
        const Vector3 inside = InsideSquare(*rect, point);
        for (int i : {0, 1}) {
            Vector3 walk;
            if (!walkDown(i, inside, &walk)) continue;
            if (triangle) *triangle = walkTriangles[i];
            *walkHit = OnWalkTriangle(node, walkTriangles[i], point, walk);
            return 2;
        }
    }
    return 0;
}

Vector3 TerrainGrid::InsideSquare(const TerrainRect& rect, const Vector3& point) {
    const float x0 = rect.GroundCorners()[0].x, z0 = rect.GroundCorners()[0].z;
    const float x1 = rect.GroundCorners()[2].x, z1 = rect.GroundCorners()[2].z;
    Vector3 p = point;
    const float margin = 0.1f;
    if (x1 - x0 > 2 * margin) p.x = std::clamp(p.x, x0 + margin, x1 - margin);
    if (z1 - z0 > 2 * margin) p.z = std::clamp(p.z, z0 + margin, z1 - margin);
    // Off the square's diagonal, where its two walk triangles meet.
    if (std::fabs((p.x - x0) - (p.z - z0)) < 0.01f) p.x += 0.05f;
    return p;
}

bool TerrainGrid::DropInSquare(const TerrainRect& rect, const Vector3& point, Vector3* out,
                               const void** triangle) const {
    const Vector3 p = InsideSquare(rect, point);
    Vector3 hit;
    const void* found = nullptr;
    if (DropPoint(p, nullptr, &hit, &found) != 2) return false;
    if (out) *out = hit;
    if (triangle) *triangle = found;
    return true;
}

TerrainRect* TerrainGrid::RectOfTriangle(const Area& walkArea, const AreaTriangle* triangle) const {
    if (!triangle) return nullptr;
    // From the corners themselves: a walk area built without links keeps no centroids.
    float x = 0, z = 0;
    for (int32_t index : triangle->v) {
        if (index < 0 || index >= walkArea.vertices.Count()) return nullptr;
        x += walkArea.vertices[index].x;
        z += walkArea.vertices[index].z;
    }
    return RectAtPoint(x / 3, z / 3);
}
