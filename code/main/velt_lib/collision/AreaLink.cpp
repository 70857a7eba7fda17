#include "collision/Area.h"

#include <cmath>
#include <vector>

#include "foundation/Console.h"
#include "foundation/Log.h"

namespace {

// Two distinct corners and the face up: y of (b - a) x (c - b) above 0.
bool IsWalkable(const Vector3& a, const Vector3& b, const Vector3& c) {
    if (Vec3Equal(a, b) || Vec3Equal(b, c) || Vec3Equal(a, c)) return false;
    return Cross(b - a, c - b).y > 0;
}

}  // namespace

void Area::Link() {
    if (triangles.Count() == 0) return;
    // A triangle that cannot be walked on becomes a copy of the first one, so the count and every index
    // stay as they were. A first triangle that cannot be walked on leaves nothing to copy: the mesh stays
    // unlinked (the editor keeps it, to be mended), and the neighbour pointers go, since a relink follows
    // every change of the triangle array.
    const float third = 1.0f / 3.0f;
    for (int i = 0; i < triangles.Count(); ++i) {
        AreaTriangle& t = triangles[i];
        if (!IsWalkable(vertices[t.v[0]], vertices[t.v[1]], vertices[t.v[2]])) {
            if (i == 0) {
                for (AreaTriangle& each : triangles)
                    for (AreaTriangle*& neighbour : each.pNeighbour) neighbour = nullptr;
                if (appLog) appLog->Printf("Walk mesh not linked: its first triangle cannot be walked on\n");
                if (console) console->Printf("Walk mesh not linked: its first triangle cannot be walked on");
                return;
            }
            t = triangles[0];
            continue;
        }
        t.centroid = (vertices[t.v[0]] + vertices[t.v[1]] + vertices[t.v[2]]) * third;
        for (AreaTriangle*& neighbour : t.pNeighbour) neighbour = nullptr;
    }
    // Adjacency by position, each pair once.
    const int n = triangles.Count();
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) LinkTrianglePair(triangles[i], triangles[j], vertices);
}

float Vec3Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }

void LinkTrianglePair(AreaTriangle& p, AreaTriangle& q, const GrowArray<Vector3>& vertices) {
    for (int k = 0; k < 3; ++k) {
        if (p.pNeighbour[k]) continue;
        const Vector3& start = vertices[p.v[k]];
        const Vector3& end = vertices[p.v[(k + 1) % 3]];
        for (int m = 0; m < 3; ++m) {
            if (!Vec3Equal(start, vertices[q.v[(m + 1) % 3]]) || !Vec3Equal(end, vertices[q.v[m]])) continue;
            p.pNeighbour[k] = &q;
            q.pNeighbour[m] = &p;
            Vector3 mid = (start + end) * 0.5f;
            float cost = Vec3Distance(p.centroid, mid) + Vec3Distance(mid, q.centroid);
            p.cost[k] = cost;
            q.cost[m] = cost;
            break;
        }
    }
}

void AreaTriangle::Set(int32_t v0, int32_t v1, int32_t v2, int32_t groundType, int32_t triangleFlags) {
    *this = AreaTriangle();
    v[0] = v0;
    v[1] = v1;
    v[2] = v2;
    type = groundType;
    flags = triangleFlags;
    zone = -1;
}

namespace {

// The vertex within 0.001 of p on every axis, searched from the last; -1 when none.
int FindNearVertex(const GrowArray<Vector3>& vertices, const Vector3& p) {
    for (int i = vertices.Count() - 1; i >= 0; --i) {
        const Vector3& v = vertices[i];
        if (std::fabs(v.x - p.x) <= 0.001f && std::fabs(v.y - p.y) <= 0.001f && std::fabs(v.z - p.z) <= 0.001f)
            return i;
    }
    return -1;
}

}  // namespace

void Area::Subdivide(float limit) {
    // One round per level of the halving; a level that changes nothing ends it. Each level prints its
    // line once the whole mesh is linked, the innermost first.
    std::vector<int> entryCounts;
    while (limit > 0) {
        const int entryCount = triangles.Count();
        entryCounts.push_back(entryCount);
        for (int k = 0; k < 3; ++k) {
            const int passCount = triangles.Count();
            for (int i = 0; i < passCount; ++i) {
                AreaTriangle t = triangles[i];
                int p = t.v[0], q = t.v[1], r = t.v[2];
                int s = t.v[k], e = t.v[(k + 1) % 3];
                float length = (vertices[e] - vertices[s]).Length();
                if (k == 0 ? !(length >= limit) : !(length > limit)) continue;
                Vector3 midpoint = (vertices[s] + vertices[e]) * 0.5f;
                int mid = FindNearVertex(vertices, midpoint);
                // A midpoint that falls onto the edge's own end (an edge under 0.002 long) splits nothing.
                if (mid == s || mid == e) continue;
                if (mid < 0) {
                    mid = vertices.Count();
                    vertices.Append(midpoint);
                }
                AreaTriangle kept, added;
                kept.zone = added.zone = t.zone;
                switch (k) {
                case 0:
                    kept.v[0] = p, kept.v[1] = mid, kept.v[2] = r, added.v[0] = mid, added.v[1] = q, added.v[2] = r;
                    break;
                case 1:
                    kept.v[0] = p, kept.v[1] = q, kept.v[2] = mid, added.v[0] = p, added.v[1] = mid, added.v[2] = r;
                    break;
                default:
                    kept.v[0] = mid, kept.v[1] = q, kept.v[2] = r, added.v[0] = p, added.v[1] = q, added.v[2] = mid;
                    break;
                }
                triangles[i] = kept;
                triangles.Append(added);
            }
        }
        if (triangles.Count() == entryCount) break;
    }
    Link();
    for (auto it = entryCounts.rbegin(); it != entryCounts.rend(); ++it)
        if (console) console->Printf("subdivide %d %d", *it, triangles.Count());
}
