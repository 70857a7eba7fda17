/*
 * Turns a set of directed outline edges into triangles and hands each one to a callback. Init sets
 * the plane and tolerance, AddEdge builds a graph in which each node heads a list of its outgoing
 * edges, and Triangulate then grows that graph. Nodes and edges live in one pool, so they are
 * dropped together and pointers to them last only until Reset or Init. The used, front and pass
 * marks on the edges carry the state between steps: what is finished, what acts as a barrier, and
 * what must wait for the next pass.
 */
#include "collision/PolyTriangulator.h"

#include <cmath>
#include <new>

namespace {

constexpr int kPoolBlock = 16384;

// A side function n.p + d of a directed line in the plane.
struct SideLine {
    double n[3];
    double d;
    double At(const TriNode* p) const { return n[0] * p->x + n[1] * p->y + n[2] * p->z + d; }
};

SideLine LineOf(const TriEdge* e) { return {{e->n[0], e->n[1], e->n[2]}, e->d}; }

bool Within(double a, double b, double epsilon) { return std::fabs(a - b) <= epsilon; }

}  // namespace

PolyTriangulator::PolyTriangulator() { pool.Init(kPoolBlock); }

// The normal should have unit length: edge normals are built from it, and only then are side
// values true distances that can be compared with epsilon.
void PolyTriangulator::Init(const double newNormal[3], double newEpsilon) {
    Reset();
    for (int k = 0; k < 3; ++k) normal[k] = newNormal[k];
    epsilon = newEpsilon;
    negEpsilon = -newEpsilon;
}

// The list head must be cleared along with the pool, since it points into it. Edges added
// afterwards carry pass 0, and Triangulate starts at 1, so it accepts them.
void PolyTriangulator::Reset() {
    pool.FreeAll();
    pNodes = nullptr;
    pass = 0;
}

TriNode* PolyTriangulator::FindOrAddNode(const double p[3], int32_t index, TriNode* known) {
    if (known) return known;
    auto* node = new (pool.Alloc(sizeof(TriNode))) TriNode{p[0], p[1], p[2], index, nullptr, pNodes};
    pNodes = node;
    return node;
}

// With normal (0,0,1) and direction (1,0,0), n becomes (0,-1,0), so points to the left of the edge
// get negative values. The two nodes must lie apart, because the direction is divided by their
// distance.
void PolyTriangulator::MakeEdge(TriEdge* edge, const TriNode* from, TriNode* to, uint8_t front) const {
    double dir[3] = {to->x - from->x, to->y - from->y, to->z - from->z};
    double length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (double& c : dir) c /= length;
    edge->pTo = to;
    for (int k = 0; k < 3; ++k) edge->dir[k] = dir[k];
    edge->n[0] = dir[1] * normal[2] - dir[2] * normal[1];
    edge->n[1] = dir[2] * normal[0] - dir[0] * normal[2];
    edge->n[2] = dir[0] * normal[1] - dir[1] * normal[0];
    edge->d = -(edge->n[0] * from->x + edge->n[1] * from->y + edge->n[2] * from->z);
    edge->used = 0;
    edge->front = front;
    edge->pNext = nullptr;
    edge->pass = pass;
}

TriEdge* PolyTriangulator::PushEdge(TriNode* from, TriNode* to, uint8_t front) {
    auto* edge = static_cast<TriEdge*>(pool.Alloc(sizeof(TriEdge)));
    MakeEdge(edge, from, to, front);
    edge->pNext = from->pEdges;
    from->pEdges = edge;
    return edge;
}

// Negating the stored vectors saves a square root and keeps both directions exactly opposite.
TriEdge* PolyTriangulator::PushTwin(TriNode* from, TriNode* to, const TriEdge* edge, uint8_t front) {
    auto* twin = static_cast<TriEdge*>(pool.Alloc(sizeof(TriEdge)));
    twin->pTo = to;
    for (int k = 0; k < 3; ++k) {
        twin->dir[k] = -edge->dir[k];
        twin->n[k] = -edge->n[k];
    }
    twin->d = -(twin->n[0] * from->x + twin->n[1] * from->y + twin->n[2] * from->z);
    twin->used = 0;
    twin->front = front;
    twin->pass = pass;
    twin->pNext = from->pEdges;
    from->pEdges = twin;
    return twin;
}

TriEdge* PolyTriangulator::FindEdge(const TriNode* from, const TriNode* to) const {
    for (TriEdge* e = from->pEdges; e; e = e->pNext)
        if (e->pTo == to) return e;
    return nullptr;
}

void PolyTriangulator::AddEdge(const double p0[3], int32_t i0, const double p1[3], int32_t i1, bool twoSided) {
    TriNode *n0 = nullptr, *n1 = nullptr;
    for (TriNode* node = pNodes; node && !(n0 && n1); node = node->pNext) {
        auto near = [&](const double p[3]) {
            return Within(node->x, p[0], epsilon) && Within(node->y, p[1], epsilon) && Within(node->z, p[2], epsilon);
        };
        if (!n0 && near(p0)) n0 = node;
        if (!n1 && near(p1)) n1 = node;
    }
    if (n0 && n0 == n1) return;
    n0 = FindOrAddNode(p0, i0, n0);
    n1 = FindOrAddNode(p1, i1, n1);
    if (n0 == n1) return;  // a new p0 node that p1 also falls into
    TriEdge* forward = FindEdge(n0, n1);
    if (!forward) forward = PushEdge(n0, n1, 1);
    // The reverse edge gets front 0, so CheckTriangle tests the segment once, yet it starts unused
    // and can receive its own triangle.
    if (twoSided && !FindEdge(n1, n0)) PushTwin(n1, n0, forward, 0);
}

// Expects e, f and g to run p to q, q to r and r to p. Returns the third corner for e, or null if
// the triangle would cut a front edge; the graph is left unchanged either way.
TriNode* PolyTriangulator::CheckTriangle(const TriEdge* e, const TriEdge* f, const TriEdge* g) {
    TriNode* q = e->pTo;
    TriNode* r = f->pTo;
    TriNode* p = g->pTo;
    const SideLine sideE = LineOf(e), sideF = LineOf(f), sideG = LineOf(g);

    TriNode* w = r;
    double best = -1000000000.0;
    for (TriNode* x = pNodes; x; x = x->pNext) {
        if (x == p || x == q || x == r) continue;
        double s = sideE.At(x);
        // All nodes inside the triangle compete, and the one closest to e wins. Nodes on f or g
        // count as inside, while those within epsilon of e do not.
        if (s < negEpsilon && sideF.At(x) <= 0 && sideG.At(x) <= 0 && s > best) {
            best = s;
            w = x;
        }
    }
    auto sideOf = [this](TriNode* from, TriNode* to) {
        if (const TriEdge* existing = FindEdge(from, to)) return LineOf(existing);
        TriEdge temp;
        MakeEdge(&temp, from, to, 0);
        return LineOf(&temp);
    };
    const SideLine sideQW = sideOf(q, w), sideWP = sideOf(w, p);
    // A side is crossed when the edge's ends lie on its two sides and its corners on the edge's two sides.
    auto crosses = [](const SideLine& side, const TriNode* a, const TriNode* b, const SideLine& edge, const TriNode* t,
                      const TriNode* u) {
        bool ends = (side.At(t) >= 0) != (side.At(u) >= 0);
        bool corners = (edge.At(a) < 0) != (edge.At(b) < 0);
        return ends && corners;
    };
    for (TriNode* t = pNodes; t; t = t->pNext) {
        for (const TriEdge* edge = t->pEdges; edge; edge = edge->pNext) {
            // Front edges keep blocking after they have been used, as the mark is not cleared.
            if (!edge->front) continue;
            const TriNode* u = edge->pTo;
            // An edge that touches a corner is rejected only if it runs into the angle there, that
            // is, if its other end is on the inner side of both sides meeting at that corner.
            if (t == p) {
                if (u != q && u != w && sideE.At(u) < 0 && sideWP.At(u) < 0) return nullptr;
            } else if (t == q) {
                if (u != w && u != p && sideE.At(u) < 0 && sideQW.At(u) < 0) return nullptr;
            } else if (t == w) {
                if (u != p && u != q && sideQW.At(u) < 0 && sideWP.At(u) < 0) return nullptr;
            } else if (u == p) {
                if (sideE.At(t) < 0 && sideWP.At(t) < 0) return nullptr;
            } else if (u == q) {
                if (sideE.At(t) < 0 && sideQW.At(t) < 0) return nullptr;
            } else if (u == w) {
                if (sideQW.At(t) < 0 && sideWP.At(t) < 0) return nullptr;
            } else {
                const SideLine own = LineOf(edge);
                if (crosses(sideQW, q, w, own, t, u) || crosses(sideWP, w, p, own, t, u)) return nullptr;
            }
        }
    }
    return w;
}

void PolyTriangulator::Triangulate(Callback callback, void* user) {
    bool createdFront = true;
    while (createdFront) {
        createdFront = false;
        // Edges made during a pass are pushed at list heads; the pass sees only those it began with.
        ++pass;
        for (TriNode* p = pNodes; p; p = p->pNext) {
            for (TriEdge* e = p->pEdges; e; e = e->pNext) {
                if (e->used || e->pass == pass) continue;
                TriNode* q = e->pTo;
                const SideLine sideE = LineOf(e);
                TriEdge* f = nullptr;
                double sharpest = 0;
                for (TriEdge* c = q->pEdges; c; c = c->pNext) {
                    // Excludes the way back to p and ends that lie on e's line or beyond it.
                    if (c->pTo == p || !(sideE.At(c->pTo) < 0)) continue;
                    double turn = e->dir[0] * c->dir[0] + e->dir[1] * c->dir[1] + e->dir[2] * c->dir[2];
                    // The dot product is the cosine of the turn, so smaller means sharper: for e
                    // along (1,0), a candidate along (0,1) gives 0 and one along (-0.7,0.7) gives
                    // -0.7 and wins.
                    if (!f || turn < sharpest) {
                        f = c;
                        sharpest = turn;
                    }
                }
                if (!f || sideE.At(f->pTo) >= negEpsilon || f->used) continue;
                TriNode* r = f->pTo;
                TriEdge tempG;
                TriEdge* g = FindEdge(r, p);
                if (g && g->used) continue;
                if (!g) {
                    // Kept off the graph, because the corner may still move from r to w or be
                    // refused.
                    MakeEdge(&tempG, r, p, 0);
                    g = &tempG;
                }
                TriNode* w = CheckTriangle(e, f, g);
                if (!w) continue;
                TriEdge* f2 = FindEdge(q, w);
                if (f2 && f2->used) continue;
                if (!f2) f2 = PushEdge(q, w, 0);
                TriEdge* g2 = FindEdge(w, p);
                if (g2 && g2->used) continue;
                if (!g2) g2 = PushEdge(w, p, 0);
                // Marking all three sides stops the same triangle from being reported again from
                // its other edges. Corners p, q, w run counterclockwise seen from the tip of the
                // normal.
                e->used = f2->used = g2->used = 1;
                callback(p, q, w, user);
                // A new inner side needs a reverse edge to carry the fill onward; an outline edge
                // does not. For a square ABCD, the first triangle DAB creates BD and its twin DB,
                // which then serves as a side of CDB.
                if (!f2->front && !FindEdge(w, q)) {
                    PushTwin(w, q, f2, 1);
                    createdFront = true;
                }
                if (!g2->front && !FindEdge(p, w)) {
                    PushTwin(p, w, g2, 1);
                    createdFront = true;
                }
            }
        }
    }
}
