/*
 * Places walkers on the area's triangle mesh, lays straight paths over it and moves walkers along
 * them. A vertical drop finds the triangle under a point; the straight walk needs such a triangle
 * to start from and steps from neighbour to neighbour, writing its edge crossings into a path
 * buffer. Start attaches a buffer to a walker, and Advance then uses it up by distance, checking
 * the zones of the triangles stored in the points. The walker holds only a pointer, so the buffer
 * must outlive the walk.
 */
#include "collision/PathPos.h"

#include <cmath>

#include "collision/Area.h"
#include "foundation/Geometry.h"

namespace {

Vector3 PositionOf(const PathPoint& p) { return {p.x, p.y, p.z}; }

}  // namespace

// pos, pTri and acceptMask are kept, so a walker stays where it stands and only loses its path.
void PathPos::Reset() {
    pPath = nullptr;
    dir = {0, 0, 1};
    dist = 0;
    segLen = 0;
    index = 0;
}

void PathPos::Start(const PathPos* from, PathBuffer* path) {
    pos = from->pos;
    pTri = from->pTri;
    dist = 0;
    index = 0;
    pPath = path;
    dir = {0, 0, 1};
    segLen = 0;
    if (!path || path->len < 2) return;
    dir = PositionOf(path->points[1]) - PositionOf(path->points[0]);
    segLen = dir.Length();
    if (segLen != 0)
        dir.Normalize();
    else
        dir = {0, 0, 1};
}

bool PathPos::Accepts(const AreaTriangle* triangle) const {
    // A point off the mesh carries no zone to refuse.
    if (acceptMask == 0 || !triangle) return true;
    if ((acceptMask & triangle->zone) != 0) return true;
    // A walker already inside a refused zone may still move within it: with acceptMask 1 and
    // standing in zone 4, zone 4 passes and zone 2 does not.
    return pTri && triangle->zone == pTri->zone;
}

// False covers three cases: no path left to follow, a refused zone, and arrival at the last point,
// where pos is set to that point.
bool PathPos::Advance(float d) {
    if (!pPath || index + 1 >= pPath->len) return false;
    const PathPoint* points = pPath->points;
    dist += d;
    if (dist < segLen) {
        if (!Accepts(points[index].pTri)) return false;
        pos = PositionOf(points[index]) + dir * dist;
        return true;
    }
    do {
        ++index;
        if (index + 1 == pPath->len) {
            if (!Accepts(points[index].pTri)) return false;
            pos = PositionOf(points[index]);
            pTri = points[index].pTri;
            return false;
        }
        AreaTriangle* next = points[index + 1].pTri;
        if (!Accepts(next)) return false;
        pTri = next;
        dir = PositionOf(points[index + 1]) - PositionOf(points[index]);
        // The distance past the old segment carries over: segLen 10 and dist 13 leave 3 for the
        // next, and the loop ends if that one is at least 3 long.
        dist -= segLen;
        segLen = dir.Length();
    } while (dist > segLen);
    if (segLen != 0) dir.Normalize();
    pos = PositionOf(points[index]) + dir * dist;
    return true;
}

PathPoint Area::DropToArea(const Vector3& point, int32_t excludeFlags) {
    PathPoint result{point.x, point.y, point.z, nullptr};
    float best = 1e30f;
    // A miss is tried twice more, each time 0.025 further along x and z, which helps a point lying
    // right on a seam between triangles.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Vector3 top{result.x, point.y + 2000.0f, result.z};
        const Vector3 bottom{result.x, point.y - 2000.0f, result.z};
        for (AreaTriangle& t : triangles) {
            if ((t.flags & excludeFlags) != 0) continue;
            Vector3 hit;
            if (!IntersectSegmentTriangle(&hit, &vertices[t.v[0]], &vertices[t.v[1]], &vertices[t.v[2]], &top, &bottom,
                                          0.000001f))
                continue;
            Vector3 offset = hit - point;
            float distance = Dot(offset, offset);
            // Several floors may lie within the 2000 units above and below; the one nearest the
            // given point wins.
            if (distance < best) {
                best = distance;
                result = {hit.x, hit.y, hit.z, &t};
            }
        }
        if (result.pTri) return result;
        result.x += 0.025f;
        result.z += 0.025f;
    }
    return result;
}

void Area::ResnapWalkers() {
    for (PathPos* walker = pWalkers; walker; walker = walker->pNext) {
        PathPoint dropped = DropToArea(walker->pos, 0);
        walker->pos = PositionOf(dropped);
        walker->pTri = dropped.pTri;
        walker->Reset();
    }
}

namespace {

// The two line functions of the straight walk in the horizontal plane: the side function, zero on the
// vertical plane through from and to, and the progress function, growing from 'from' toward 'to'.
struct WalkLine {
    float nx, nz, d;  // side
    float mx, mz, e;  // progress

    // Neither function is scaled to length: from (0, 0) to (10, 0) in x and z, Side is 10z and
    // Progress is 10x, so 0 at from and 100 at to.
    WalkLine(const PathPoint& from, const PathPoint& to) {
        nx = from.z - to.z;
        nz = to.x - from.x;
        d = -(nx * from.x + nz * from.z);
        mx = to.x - from.x;
        mz = to.z - from.z;
        e = -(mx * from.x + mz * from.z);
    }
    float Side(const Vector3& p) const { return nx * p.x + nz * p.z + d; }
    float Progress(const Vector3& p) const { return mx * p.x + mz * p.z + e; }
    // True when the line crosses start-end (the side function changes its sign bit), with the point.
    bool Crosses(const Vector3& start, const Vector3& end, Vector3* crossing) const {
        float s0 = Side(start), s1 = Side(end);
        if (std::signbit(s0) == std::signbit(s1)) return false;
        *crossing = start + (end - start) * (s0 / (s0 - s1));
        return true;
    }
};

bool Append(PathBuffer* out, const Vector3& p, AreaTriangle* triangle) {
    if (out->len >= out->capacity) return false;
    out->points[out->len++] = {p.x, p.y, p.z, triangle};
    return true;
}

}  // namespace

// Without a target triangle, to only gives the direction and the walk ends after maxLen. A walk
// that breaks off on the way leaves its points in out and sets maxLen to the length covered, or to
// 0 when it had a target triangle.
bool Area::WalkStraight(const PathPoint& from, const PathPoint& to, float& maxLen, PathBuffer* out, int32_t zoneMask) {
    if (!from.pTri) return false;
    const Vector3 toPos = PositionOf(to);
    if (from.pTri == to.pTri || (from.x == to.x && from.z == to.z)) {
        Append(out, toPos, to.pTri);
        return true;
    }
    const WalkLine line(from, to);
    const Vector3 fromPos = PositionOf(from);
    AreaTriangle* start = from.pTri;
    Vector3 corners[3];
    for (int k = 0; k < 3; ++k) corners[k] = vertices[start->v[k]];
    int corner = -1;
    for (int k = 0; k < 3 && corner < 0; ++k) {
        Vector3 delta = corners[k] - fromPos;
        if (std::fabs(delta.x) <= 0.001f && std::fabs(delta.y) <= 0.001f && std::fabs(delta.z) <= 0.001f) corner = k;
    }
    int exitEdge = -1;
    Vector3 crossing;
    float best = -1e30f;
    for (int k = 0; k < 3; ++k) {
        Vector3 x;
        if (line.Crosses(corners[k], corners[(k + 1) % 3], &x)) {
            float progress = line.Progress(x);
            // The line is endless, so it usually crosses two edges, one behind and one ahead; the
            // larger progress is the way out.
            if (progress >= best) {
                best = progress;
                exitEdge = k;
                crossing = x;
            }
        } else if (corner == (k + 2) % 3) {
            return false;  // standing on the corner opposite an edge the line misses
        }
    }
    if (exitEdge < 0 || (corner >= 0 && best < 0)) return false;

    const bool byLength = to.pTri == nullptr;
    float walked = 0;
    AreaTriangle* prev = start;
    Vector3 last = fromPos;
    for (bool first = true;; first = false) {
        if (out->len >= out->capacity) break;
        AreaTriangle* next = prev->pNeighbour[exitEdge];
        Append(out, crossing, prev);
        if (byLength) {
            Vector3 step = crossing - last;
            float stepLength = step.Length();
            walked = first ? stepLength : walked + stepLength;
            if (walked >= maxLen) {
                if (stepLength > 0) {
                    // Pulls the point just appended back to the exact length: with maxLen 10,
                    // walked 12 and a step of 5, it ends at 1 - 2/5 = 0.6 of the step.
                    Vector3 end = last + step * (1.0f - (walked - maxLen) / stepLength);
                    PathPoint& p = out->points[out->len - 1];
                    p.x = end.x, p.y = end.y, p.z = end.z;
                }
                return true;
            }
            last = crossing;
        }
        // The crossing was appended before this test, so a walk stopped by the mesh border,
        // stopType or a zone still ends on the last edge it reached.
        if (!next || next->type == stopType || (zoneMask != 0 && (zoneMask & next->zone) == 0)) break;
        if (next == to.pTri) {
            if (!Append(out, toPos, to.pTri)) break;
            return true;
        }
        int entry = next->pNeighbour[0] == prev ? 0 : next->pNeighbour[1] == prev ? 1 : 2;
        int exitFound = -1;
        for (int k = 0; k < 3 && exitFound < 0; ++k) {
            // The line also crosses the edge it came in by; testing that one could send the walk
            // back.
            if (k == entry) continue;
            if (line.Crosses(vertices[next->v[k]], vertices[next->v[(k + 1) % 3]], &crossing)) exitFound = k;
        }
        if (exitFound < 0) break;
        exitEdge = exitFound;
        prev = next;
    }
    maxLen = byLength ? walked : 0;
    return false;
}
