/*
 * Answers ray queries against a fixed set of triangles through a tree of axis-aligned boxes.
 * Triangles gather in a pending list; finalize copies them, works out a box margin from their
 * coordinates and splits the copy recursively into nodes stored in one array. A query walks that
 * array with its own small stack, skips boxes the ray misses and leaves the verdict to the same
 * triangle test callers can use directly. The last hit stays in the model, to be read after a
 * successful query and before the next one.
 */
#include "coldet/ColDet.h"

#include <algorithm>
#include <cmath>
#include <vector>

// With a=(0,0,0), b=(1,0,0), c=(0,1,0), origin (0.25,0.25,2) and direction (0,0,-1), det is 1, u
// and v are 0.25 and t is 2. t counts in lengths of direction, so it is a distance only for a unit
// vector. *t is written only when the answer is true.
bool RayHitsTriangle(const Vector3& origin, const Vector3& direction, const Vector3& a, const Vector3& b,
                     const Vector3& c, float segmin, float segmax, double* t) {
    // Moeller-Trumbore in double precision; written so that a NaN anywhere fails every test.
    const double e1[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
    const double e2[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // The sign of det tells which side the ray comes from; rejecting only zero keeps triangles
    // two-sided. Zero means a ray parallel to the plane or a triangle without area, and would make
    // the division below meaningless.
    if (!(det != 0)) return false;
    const double inv = 1.0 / det;
    const double s[3] = {double(origin.x) - a.x, double(origin.y) - a.y, double(origin.z) - a.z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) * inv;
    if (!(u >= 0 && u <= 1)) return false;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) * inv;
    if (!(v >= 0 && u + v <= 1)) return false;
    const double along = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) * inv;
    if (!(along >= segmin && along <= segmax)) return false;
    *t = along;
    return true;
}

namespace {

struct Triangle {
    Vector3 a, b, c;
    // Build reorders the triangles, so this number is what still identifies one to the caller and
    // settles ties.
    int index;  // order of addition
};

struct Node {
    float lo[3], hi[3];
    int first;  // leaf: first triangle; inner: index of the left child (the right one follows it)
    int count;  // triangles of a leaf, 0 for an inner node
};

constexpr int kLeafSize = 4;

float Axis(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

class BoxTreeModel final : public CollisionModel3D {
public:
    void setTriangleNumber(int count) override {
        // A negative count cast to size_t would ask for an enormous reservation, hence the check.
        if (count > 0) pending.reserve(static_cast<size_t>(count));
    }
    void addTriangle(const Vector3& p1, const Vector3& p2, const Vector3& p3) override {
        pending.push_back({p1, p2, p3, static_cast<int>(pending.size())});
    }
    void finalize() override;
    bool rayCollision(const Vector3& origin, const Vector3& direction, bool closest, float segmin,
                      float segmax) override;
    void getCollisionPoint(Vector3& point, bool) const override { point = hitPoint; }
    int getCollisionTriangle() const override { return hitTriangle; }

private:
    void Build(int self, int first, int count);
    // The entry distance of the ray into the node's box (enlarged by the tree's margin), or false when
    // the ray misses the box within [segmin, limit].
    bool EntersBox(const Node& node, const double o[3], const double d[3], double segmin, double limit,
                   double* entry) const;

    std::vector<Triangle> pending;    // as added
    std::vector<Triangle> triangles;  // in leaf order
    std::vector<Node> nodes;
    float margin = 0;
    Vector3 hitPoint;
    int hitTriangle = -1;
};

void BoxTreeModel::finalize() {
    // Works on a copy, so pending keeps the order of addition and a later finalize rebuilds from
    // everything added so far.
    triangles = pending;
    nodes.clear();
    float extent = 0;
    for (const Triangle& t : triangles)
        for (const Vector3* v : {&t.a, &t.b, &t.c})
            extent = std::max({extent, std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)});
    // Boxes are widened so rounding in the triangle test can never put a hit outside its box.
    margin = 1e-5f * (1.0f + extent);
    if (!triangles.empty()) {
        // Only an estimate: the array may still grow while Build runs, which is why Build
        // addresses nodes by index and holds no reference across emplace_back.
        nodes.reserve(2 * triangles.size() / kLeafSize + 2);
        nodes.emplace_back();
        Build(0, 0, static_cast<int>(triangles.size()));
    }
}

// Fills the already allocated slot self with a node over triangles [first, first + count). Ten
// triangles split into 5 and 5, then each into 2 and 3: the root is slot 0, its children 1 and 2,
// and the leaves take 3 to 6.
void BoxTreeModel::Build(int self, int first, int count) {
    Node node{};
    float clo[3] = {INFINITY, INFINITY, INFINITY}, chi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (int k = 0; k < 3; ++k) {
        node.lo[k] = INFINITY;
        node.hi[k] = -INFINITY;
    }
    for (int i = first; i < first + count; ++i) {
        const Triangle& t = triangles[static_cast<size_t>(i)];
        for (int k = 0; k < 3; ++k) {
            float a = Axis(t.a, k), b = Axis(t.b, k), c = Axis(t.c, k);
            node.lo[k] = std::min({node.lo[k], a, b, c});
            node.hi[k] = std::max({node.hi[k], a, b, c});
            // Three times the real centre; the values are only compared with each other, so the
            // division is left out.
            float centre = a + b + c;
            clo[k] = std::min(clo[k], centre);
            chi[k] = std::max(chi[k], centre);
        }
    }
    for (int k = 0; k < 3; ++k) {
        node.lo[k] -= margin;
        node.hi[k] += margin;
    }
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (chi[k] - clo[k] > chi[axis] - clo[axis]) axis = k;
    // When all centres coincide no split can separate the triangles, so such a leaf may hold more
    // than kLeafSize of them.
    if (count <= kLeafSize || !(chi[axis] > clo[axis])) {
        node.first = first;
        node.count = count;
        nodes[static_cast<size_t>(self)] = node;
        return;
    }
    // Median split on the longest spread of centres; the two children take adjacent slots.
    auto begin = triangles.begin() + first;
    std::nth_element(begin, begin + count / 2, begin + count, [axis](const Triangle& l, const Triangle& r) {
        return Axis(l.a, axis) + Axis(l.b, axis) + Axis(l.c, axis) <
               Axis(r.a, axis) + Axis(r.b, axis) + Axis(r.c, axis);
    });
    node.first = static_cast<int>(nodes.size());
    node.count = 0;
    nodes[static_cast<size_t>(self)] = node;
    nodes.emplace_back();
    nodes.emplace_back();
    Build(node.first, first, count / 2);
    Build(node.first + 1, first + count / 2, count - count / 2);
}

bool BoxTreeModel::EntersBox(const Node& node, const double o[3], const double d[3], double segmin, double limit,
                             double* entry) const {
    // Clips [segmin, limit] against one pair of planes per axis. An origin inside the box
    // therefore reports segmin as its entry, not a distance behind it.
    double near = segmin, far = limit;
    for (int k = 0; k < 3; ++k) {
        // A ray parallel to these planes is either between them all along or never; dividing by
        // zero could give NaN for an origin exactly on a plane.
        if (d[k] == 0) {
            if (o[k] < node.lo[k] || o[k] > node.hi[k]) return false;
            continue;
        }
        double inv = 1.0 / d[k];
        double t0 = (node.lo[k] - o[k]) * inv, t1 = (node.hi[k] - o[k]) * inv;
        if (t0 > t1) std::swap(t0, t1);
        near = std::max(near, t0);
        far = std::min(far, t1);
        if (near > far) return false;
    }
    *entry = near;
    return true;
}

bool BoxTreeModel::rayCollision(const Vector3& origin, const Vector3& direction, bool closest, float segmin,
                                float segmax) {
    // Cleared before any early return, so each miss leaves -1; hitPoint keeps its old value then.
    hitTriangle = -1;
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(o[k]) || !std::isfinite(d[k])) return false;
    if ((d[0] == 0 && d[1] == 0 && d[2] == 0) || nodes.empty() || !(segmin <= segmax)) return false;

    // The box test runs a little beyond the segment's ends so that a hit exactly at an end is never lost
    // to rounding; the triangle test then decides.
    const double slack = 1e-4 * (1.0 + std::fabs(segmin) + std::fabs(segmax));
    double best = segmax;
    int bestIndex = -1;
    double bestT = 0;
    // Halving the count at each level keeps the tree about 30 levels deep at most for an int
    // count, and a level leaves at most one sibling waiting, so 64 entries suffice.
    int stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes[static_cast<size_t>(stack[--top])];
        double entry;
        // Tested again on leaving the stack, because best may have shrunk since the node was
        // pushed and can now rule it out.
        if (!EntersBox(node, o, d, segmin - slack, best + slack, &entry)) continue;
        if (node.count > 0) {
            for (int i = node.first; i < node.first + node.count; ++i) {
                const Triangle& tri = triangles[static_cast<size_t>(i)];
                double t;
                // Given segmax rather than best, so an equally distant triangle still gets through
                // to the tie rule.
                if (!RayHitsTriangle(origin, direction, tri.a, tri.b, tri.c, segmin, segmax, &t)) continue;
                // Ties go to the triangle added first, as a loop over the triangles in order would.
                if (bestIndex < 0 || t < bestT || (t == bestT && tri.index < bestIndex)) {
                    bestT = t;
                    bestIndex = tri.index;
                    best = t;
                }
                // Any hit will do here, so the triangle reported depends on tree order, not on
                // distance or order of addition.
                if (!closest) break;
            }
            if (!closest && bestIndex >= 0) break;
            continue;
        }
        // Nearer child last, so it is visited first.
        const Node& left = nodes[static_cast<size_t>(node.first)];
        const Node& right = nodes[static_cast<size_t>(node.first) + 1];
        double el, er;
        bool hitLeft = EntersBox(left, o, d, segmin - slack, best + slack, &el);
        bool hitRight = EntersBox(right, o, d, segmin - slack, best + slack, &er);
        if (hitLeft && hitRight) {
            bool leftFirst = el <= er;
            stack[top++] = leftFirst ? node.first + 1 : node.first;
            stack[top++] = leftFirst ? node.first : node.first + 1;
        } else if (hitLeft) {
            stack[top++] = node.first;
        } else if (hitRight) {
            stack[top++] = node.first + 1;
        }
    }
    if (bestIndex < 0) return false;
    hitTriangle = bestIndex;
    hitPoint = RayPoint(origin, direction, bestT);
    return true;
}

}  // namespace

// The flag is ignored. The caller owns the model and deletes it.
CollisionModel3D* newCollisionModel3D(bool) { return new BoxTreeModel(); }

Vector3 RayPoint(const Vector3& origin, const Vector3& direction, double t) {
    // Computed in double and narrowed to float only at the end, so passing the t from
    // RayHitsTriangle gives exactly the point the model reports for that hit.
    return Vector3{static_cast<float>(origin.x + direction.x * t), static_cast<float>(origin.y + direction.y * t),
                   static_cast<float>(origin.z + direction.z * t)};
}
