#pragma once
// Fills planar outlines with triangles by an advancing front: every directed boundary edge without a
// triangle closes one with the sharpest inward turn at its end, a nearer vertex inside taking the third
// corner, unless a new side would cross a boundary edge. Edges are one-sided (triangles on their inner
// side, where the side function is negative) or two-sided. Double precision throughout.

#include <cstdint>

#include "foundation/MemPool.h"

struct TriEdge;

struct TriNode {
    double x, y, z;
    int32_t index;  // the caller's vertex index, handed back in triangles
    TriEdge* pEdges;
    TriNode* pNext;
};

struct TriEdge {
    TriNode* pTo;
    double dir[3];  // unit direction
    double n[3];    // dir x normal: the side function is n.p + d, negative on the inner side
    double d;
    uint8_t used;   // a triangle has been made on it
    uint8_t front;  // a boundary edge still facing untriangulated area
    uint32_t pass;  // the triangulation pass that made it (0 before the first)
    TriEdge* pNext;

    double Side(const TriNode* p) const { return n[0] * p->x + n[1] * p->y + n[2] * p->z + d; }
};

class PolyTriangulator {
public:
    using Callback = void (*)(const TriNode* p, const TriNode* q, const TriNode* w, void* user);

    PolyTriangulator();
    PolyTriangulator(const PolyTriangulator&) = delete;
    PolyTriangulator& operator=(const PolyTriangulator&) = delete;

    void Init(const double normal[3], double epsilon);
    // Forgets every node and edge.
    void Reset();
    // The directed edge p0->p1; points within epsilon on every axis share a node, which keeps the index
    // of the first; an edge whose ends share a node is ignored.
    void AddEdge(const double p0[3], int32_t i0, const double p1[3], int32_t i1, bool twoSided);
    void Triangulate(Callback callback, void* user);

    TriEdge* FindEdge(const TriNode* from, const TriNode* to) const;
    TriNode* CheckTriangle(const TriEdge* e, const TriEdge* f, const TriEdge* g);

    MemPool pool;
    TriNode* pNodes = nullptr;
    double normal[3] = {0, 0, 1};
    double epsilon = 0;
    double negEpsilon = 0;

private:
    uint32_t pass = 0;
    TriNode* FindOrAddNode(const double p[3], int32_t index, TriNode* known);
    // An edge from -> to as a new edge would be made, not put into the graph.
    void MakeEdge(TriEdge* edge, const TriNode* from, TriNode* to, uint8_t front) const;
    TriEdge* PushEdge(TriNode* from, TriNode* to, uint8_t front);
    // The reverse of edge (which runs to 'to' from 'from'), pushed at the head of from's list.
    TriEdge* PushTwin(TriNode* from, TriNode* to, const TriEdge* edge, uint8_t front);
};
