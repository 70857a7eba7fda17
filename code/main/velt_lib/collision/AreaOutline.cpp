#include "collision/Area.h"

#include <cstdlib>

#include "collision/PolyTriangulator.h"

static_assert(alignof(TriNode) <= MemPool::kAlignment && alignof(TriEdge) <= MemPool::kAlignment);

namespace {

constexpr int kMaxOutlineVertex = 32767;  // outline entries are 16 bits

int FindVertex(const GrowArray<Vector3>& vertices, const Vector3& p) {
    for (int i = 0; i < vertices.Count(); ++i)
        if (SameVertexPosition(vertices[i], p)) return i;
    return -1;
}

}  // namespace

bool SameVertexPosition(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool Area::AddEditEdge(const Vector3& start, const Vector3& end, bool twoSided) {
    int s = FindVertex(vertices, start);
    // A two-sided edge is marked by negating its start, which vertex 0 cannot carry: such an edge starts
    // at a copy of the vertex instead, and on an empty list its end becomes vertex 0.
    if (twoSided && s == 0) s = -1;
    const int e = FindVertex(vertices, end);
    const bool zeroLength = SameVertexPosition(start, end);
    // Indices the new vertices would take; refused before anything is added.
    int next = vertices.Count();
    int newS, newE;
    if (twoSided && s < 0 && e < 0 && next == 0 && !zeroLength) {
        newE = next++;
        newS = next++;
    } else {
        newS = s >= 0 ? s : next++;
        newE = e >= 0 ? e : (zeroLength ? newS : next++);
    }
    if (newS > kMaxOutlineVertex || newE > kMaxOutlineVertex) return false;
    for (int index = vertices.Count(); index < next; ++index) vertices.Append(index == newS ? start : end);
    edges.Append(static_cast<int16_t>(twoSided ? -newS : newS));
    edges.Append(static_cast<int16_t>(newE));
    return true;
}

void Area::AddTriangleCallback(const TriNode* a, const TriNode* b, const TriNode* c, void* user) {
    auto* area = static_cast<Area*>(user);
    AreaTriangle t;
    t.v[0] = a->index;
    t.v[1] = b->index;
    t.v[2] = c->index;
    t.zone = -1;
    area->triangles.Append(t);
}

void Area::BuildPreview() {
    triangles.SetSize(realTriangleCount);
    PolyTriangulator triangulator;
    const double up[3] = {0, 1, 0};
    triangulator.Init(up, 0.0001);
    for (int i = 0; i + 1 < edges.Count(); i += 2) {
        int s = std::abs(int{edges[i]}), e = edges[i + 1];
        const Vector3& a = vertices[s];
        const Vector3& b = vertices[e];
        const double p0[3] = {a.x, a.y, a.z}, p1[3] = {b.x, b.y, b.z};
        triangulator.AddEdge(p0, s, p1, e, edges[i] < 0);
    }
    triangulator.Triangulate(&Area::AddTriangleCallback, this);
}

void Area::CommitPreview() {
    realTriangleCount = triangles.Count();
    edges.Free();
}

void Area::DropLooseVertices() {
    for (int i = 0; i < vertices.Count();) {
        bool used = false;
        for (int k = 0; k < edges.Count() && !used; ++k) used = std::abs(int{edges[k]}) == i;
        // Removing vertex 0 would turn a two-sided edge from vertex 1 into a one-sided one from 0.
        for (int k = 0; k < edges.Count() && !used && i == 0; k += 2) used = edges[k] == -1;
        for (int k = 0; k < triangles.Count() && !used; ++k) {
            const AreaTriangle& t = triangles[k];
            used = t.v[0] == i || t.v[1] == i || t.v[2] == i;
        }
        if (used) {
            ++i;
            continue;
        }
        for (int16_t& entry : edges) {
            if (entry > i) --entry;
            if (entry < -i) ++entry;
        }
        for (AreaTriangle& t : triangles)
            for (int32_t& v : t.v)
                if (v > i) --v;
        vertices.Remove(i);
    }
}
