#pragma once
// The walkable triangle mesh of a location (and the working mesh of the collision-block editor): triangles
// over a shared vertex list, each knowing its neighbour and crossing cost across each edge, the editor's
// outline edges, and the walkers standing on it. The location files embed it as the area block.

#include <cstdint>

#include "base/Math3D.h"
#include "collision/GrowArray.h"
#include "collision/PathBuffer.h"

class Background;
class InputFrame;
class DataStream;
class PathPos;
struct TriNode;

struct AreaTriangle {
    int32_t v[3] = {};  // edge k runs from vertex k to vertex (k + 1) % 3
    int32_t saveIndex = 0;
    AreaTriangle* pNeighbour[3] = {};
    float cost[3] = {};
    AreaTriangle* pPathNext = nullptr;
    int32_t reserved = 0;
    Vector3 centroid;
    int32_t type = 0;
    int32_t flags = 0;  // drop tests and picking skip triangles whose flags meet their exclude mask
    int32_t zone = 0;   // bit set of zones; -1 is every zone

    // Walk-area build: the three corners, the ground type and the flags of a new triangle, with no
    // neighbours, costs, path link or centroid, open to every zone.
    void Set(int32_t v0, int32_t v1, int32_t v2, int32_t groundType, int32_t triangleFlags);
};

struct AreaTypeEntry {
    int32_t value;  // a triangle type
    int32_t key;    // a key code
    uint32_t color;
};
static_assert(sizeof(AreaTypeEntry) == 12);

class Area {
public:
    Area(uint32_t previewColor, uint32_t triangleColor, uint32_t hoverColor);
    ~Area();
    Area(const Area&) = delete;
    Area& operator=(const Area&) = delete;

    // Empties the mesh, the vertices and the outline and deletes the default walker; the walker list and
    // the type table stay.
    void Clear();
    void SetTypeTable(const AreaTypeEntry* table, int count);

    // The area block. A block that is damaged or cut short (a count beyond the bytes left, a vertex index
    // outside the vertices) loads nothing, says so on the console and answers false.
    bool Load(DataStream* stream);
    void Save(DataStream* stream);

    // Rebuilds centroids, neighbours and crossing costs from the vertex positions. A triangle that cannot be
    // walked on (two equal corners, facing sideways or down) is overwritten by a copy of the first; when the
    // first itself cannot be, nothing is linked (all neighbours cleared) and the log says so.
    void Link();
    // Halves every edge of length limit or more until none is left, then links; prints "subdivide %d %d".
    void Subdivide(float limit);

    // Walkers.
    PathPos* NewPathPos();
    void DeletePathPos(PathPos* walker);
    PathPos* GetDefaultWalker();
    // The point dropped vertically onto the nearest triangle within 2000 above or below it whose flags
    // share no bit with excludeFlags; without one the point moved by 0.075 in x and z and no triangle.
    PathPoint DropToArea(const Vector3& point, int32_t excludeFlags);
    void ResnapWalkers();
    // The straight walk from 'from' toward 'to' (or, when 'to' has no triangle, for maxLen) across the
    // mesh, appending the edge crossings and the end to out. False when the line leaves the mesh, meets
    // the stop type or a zone outside zoneMask, or the buffer fills; maxLen then holds the length walked.
    bool WalkStraight(const PathPoint& from, const PathPoint& to, float& maxLen, PathBuffer* out, int32_t zoneMask);

    // The outline editor's model: outline edges, the triangulated preview and its commit.
    // Appends an outline edge, adding its ends as vertices unless one has exactly that position. Refused
    // (false) when a vertex index would not fit the outline's 16 bits.
    bool AddEditEdge(const Vector3& start, const Vector3& end, bool twoSided);
    // The triangulator's callback: appends the triangle of the three nodes' vertex indices (every zone).
    static void AddTriangleCallback(const TriNode* a, const TriNode* b, const TriNode* c, void* area);
    // Replaces the triangles from realTriangleCount on by the triangulation of the outline.
    void BuildPreview();
    // The preview becomes committed and the outline is emptied.
    void CommitPreview();
    // Removes every vertex that no outline edge and no triangle uses, renumbering the others.
    void DropLooseVertices();

    // One frame of the mesh editor on the keyboard and mouse: drawing outline edges on the working plane,
    // dragging vertices, deleting, the live preview, committing and subdividing. With a view, the arrow
    // keys pan it.
    void UpdateEditor(Background* view, const InputFrame& input);
    // Draws the mesh, the preview, the outline and the editor's markers.
    void RenderEditor(const InputFrame& input);
    // The committed triangle under the screen point nearest to origin (the near end of the pick ray when
    // null), skipping triangles whose flags meet excludeFlags; its point goes to hit. -1 when none.
    int32_t PickTriangle(int x, int y, const Vector3* origin, Vector3* hit, int32_t excludeFlags);
    // A vertex in view drawn within pickRadius pixels of the point, other than skipIndex. While an edge is
    // drawn or the outline has edges, only a vertex at the point's height counts. -1 when none.
    int32_t PickVertex(const Vector3& point, int32_t skipIndex);

    GrowArray<AreaTriangle> triangles;
    GrowArray<Vector3> vertices;
    GrowArray<int16_t> edges;  // outline pairs (start, end); a start -k is a two-sided edge from vertex k
    int32_t editMode = 0;      // 0 idle, 1 drawing an edge, 2 dragging a vertex
    int32_t dragVertex = 0;
    int32_t realTriangleCount = 0;  // triangles from here on are the editor's preview
    Vector3 editStart, editEnd;
    float editHeight = 0.0f;
    float heightStep = 1.0f;
    float pickRadius = 8.0f;
    uint32_t previewColor, triangleColor, hoverColor;
    int32_t numTypes = 0;
    const AreaTypeEntry* pTypeTable = nullptr;
    int32_t stopType = -1;  // the straight walk does not enter a triangle of this type
    PathPos* pDefaultWalker = nullptr;
    PathPos* pWalkers = nullptr;
};

// Walk-area build: the distance between two points (Vec3Equal, exact equality, is with Vector3).
float Vec3Distance(const Vector3& a, const Vector3& b);
// Links p and q across every edge they share: each edge of p without a neighbour, in order, takes the
// first edge of q running between the same two positions the other way (q's neighbour there is
// overwritten), and both get the crossing cost centroid - edge middle - centroid.
void LinkTrianglePair(AreaTriangle& p, AreaTriangle& q, const GrowArray<Vector3>& vertices);

// Outline vertices are shared only by exactly equal positions.
bool SameVertexPosition(const Vector3& a, const Vector3& b);
// True when the point lies inside the device's six frustum planes (refreshed by UpdateFrustumPlanes).
bool IsPointInFrustum(const Vector3& point);
