/*
 * Keeps the bounds, shadow rectangles and visibility of a tree of nodes and uses them to skip
 * whole branches when drawing, collecting objects or testing rays. A changed node flags itself and
 * its ancestors dirty, and RefreshBounds on the root then merges the boxes from the children
 * upwards. Cull and CullForMap test those boxes against the view, so the bounds have to be
 * refreshed before either runs. Render and CollectVisible read the stored results, while Pick and
 * RayTest narrow a shared nearest distance from child to child.
 */
#include "location/QuadNode.h"

#include <algorithm>
#include <cmath>

#include "device_api/RenderDevice.h"
#include "foundation/Geometry.h"
#include "graphics/DisplayMode.h"
#include "location/TerrainSite.h"

namespace {

// Gives 0 for out of view and otherwise swaps the device's codes, 1 to 2 and 2 to 1. A result of 1
// lets QuadInnerNode::Cull mark the children visible untested, 2 makes it test each child. Without
// a device nothing is in view.
int TestView(const Vector3& min, const Vector3& max) {
    if (!renderDevice) return 0;
    renderDevice->SetWorldMatrix(nullptr);
    int r = renderDevice->TestBox(&min, &max, 0);
    return r ? 3 - r : 0;
}

// The first child replaces the old box instead of widening it; otherwise a box could never shrink
// after something in it moved.
void MergeBox(QuadNode& into, const QuadNode& from, bool first) {
    if (first) {
        into.boundsMin = from.boundsMin;
        into.boundsMax = from.boundsMax;
        return;
    }
    into.boundsMin = {std::min(into.boundsMin.x, from.boundsMin.x), std::min(into.boundsMin.y, from.boundsMin.y),
                      std::min(into.boundsMin.z, from.boundsMin.z)};
    into.boundsMax = {std::max(into.boundsMax.x, from.boundsMax.x), std::max(into.boundsMax.y, from.boundsMax.y),
                      std::max(into.boundsMax.z, from.boundsMax.z)};
}

void MergeShadow(QuadNode& into, const QuadNode& from, bool first) {
    if (first) {
        into.shadowMinX = from.shadowMinX;
        into.shadowMinZ = from.shadowMinZ;
        into.shadowMaxX = from.shadowMaxX;
        into.shadowMaxZ = from.shadowMaxZ;
        return;
    }
    into.shadowMinX = std::min(into.shadowMinX, from.shadowMinX);
    into.shadowMinZ = std::min(into.shadowMinZ, from.shadowMinZ);
    into.shadowMaxX = std::max(into.shadowMaxX, from.shadowMaxX);
    into.shadowMaxZ = std::max(into.shadowMaxZ, from.shadowMaxZ);
}

Vector3 Middle(const Vector3& a, const Vector3& b) { return (a + b) * 0.5f; }

// Whether the segment from-to can meet the box (grown by a little for the triangle tests' tolerance) nearer
// than nearest: whole blocks of squares are skipped with this one test.
bool SegmentMayMeetBox(const Vector3& from, const Vector3& to, const Vector3& boxMin, const Vector3& boxMax,
                       float nearest) {
    const float grow = 1e-3f;
    float enter = 0, leave = 1;
    const float f[3] = {from.x, from.y, from.z}, t[3] = {to.x, to.y, to.z};
    const float lo[3] = {boxMin.x - grow, boxMin.y - grow, boxMin.z - grow};
    const float hi[3] = {boxMax.x + grow, boxMax.y + grow, boxMax.z + grow};
    for (int axis = 0; axis < 3; ++axis) {
        float d = t[axis] - f[axis];
        if (d == 0) {
            if (f[axis] < lo[axis] || f[axis] > hi[axis]) return false;
            continue;
        }
        // The crossings are fractions of the segment: going from x = 0 to 10, a box from 4 to 6
        // gives about 0.4 and 0.6. The segment is inside the box only where the ranges of the
        // three axes overlap.
        float a = (lo[axis] - f[axis]) / d, b = (hi[axis] - f[axis]) / d;
        if (a > b) std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (!(enter <= leave)) return false;
    }
    // Not a number anywhere (a box never updated, a fuzzed segment): no skipping on its account.
    float length = (to - from).Length();
    // enter times length is the distance at which the box begins. The factor leaves slack for
    // rounding: a box beginning at 4 counts as 3.996, so it is still searched with a nearest hit
    // of 3.998 but skipped with one of 3.9.
    return !(enter * length * 0.999f > nearest);
}

}  // namespace

// Finds where the line through point and end meets y = 0. From height 10 to -10, dy is -20 and t
// is 0.5, halfway. t is not limited to 0..1, and a level line gives 0, 0.
void ShadowGroundPoint(const Vector3& point, const Vector3& end, float* x, float* z) {
    float dy = end.y - point.y;
    if (dy == 0) {
        *x = *z = 0;
    } else if (point.y == 0) {
        *x = point.x;
        *z = point.z;
    } else {
        float t = -point.y / dy;
        *x = point.x + t * (end.x - point.x);
        *z = point.z + t * (end.z - point.z);
    }
}

void QuadNode::Cull() { visibility = TestView(boundsMin, boundsMax); }

int QuadNode::CullForMap() { return mapVisibility = TestView(boundsMin, boundsMax); }

// True when something is hit on the way from point towards the light. The light direction is the
// way the light travels, so the far end lies against it. A caller that already has the ground
// point passes its x and z in ground.
bool QuadNode::RayToLight(const Vector3& point, const float* ground) {
    Vector3 lightDir = pLocation ? pLocation->LightDir() : TerrainSite::DefaultLightDir();
    Vector3 end = point - lightDir * 100000.0f;
    float x, z;
    if (ground) {
        x = ground[0];
        z = ground[1];
    } else {
        ShadowGroundPoint(point, end, &x, &z);
    }
    return HitTestPoint(point, end, x, z);
}

// Ancestors are flagged too, because a refresh starts at the root and looks for flagged children
// on its way down.
void QuadNode::FlagBoundsDirty() {
    for (QuadNode* node = this; node; node = node->pParent) node->boundsDirty = 1;
}

void QuadNode::FlagHeightDirty() {
    for (QuadNode* node = this; node; node = node->pParent) node->heightDirty = 1;
}

void QuadNode::RefreshBounds() {
    if (boundsDirty) {
        UpdateBounds();
        boundsDirty = heightDirty = 0;
    }
    if (heightDirty) {
        UpdateHeightBounds();
        heightDirty = 0;
    }
}

void QuadNode::GrowBox(const Vector3& p) {
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
}

void BoxShadowRect(const Vector3& minimum, const Vector3& maximum, float* minX, float* minZ, float* maxX, float* maxZ,
                   float levelY, const Vector3& direction) {
    *minX = *minZ = INFINITY;
    *maxX = *maxZ = -INFINITY;
    for (int i = 0; i < 8; ++i) {
        Vector3 corner{i & 1 ? maximum.x : minimum.x, i & 2 ? maximum.y : minimum.y, i & 4 ? maximum.z : minimum.z};
        // The corner slides along direction to the plane y = levelY: at height 10, with direction
        // (1, -1, 0) and level 0, the factor is 10 and x grows by 10. A nearly level direction
        // would divide by almost zero, so the corner then stays where it is.
        if (std::fabs(direction.y) > 1e-6f) corner = corner + direction * ((levelY - corner.y) / direction.y);
        *minX = std::min(*minX, corner.x);
        *minZ = std::min(*minZ, corner.z);
        *maxX = std::max(*maxX, corner.x);
        *maxZ = std::max(*maxZ, corner.z);
    }
}

void QuadNode::ShadowFromBox() {
    float lo[2], hi[2];
    BoxShadowRect(boundsMin, boundsMax, &lo[0], &lo[1], &hi[0], &hi[1], 0,
                  pLocation ? pLocation->LightDir() : TerrainSite::DefaultLightDir());
    shadowMinX = lo[0];
    shadowMinZ = lo[1];
    shadowMaxX = hi[0];
    shadowMaxZ = hi[1];
}

void QuadInnerNode::RenderSecondPass() {
    if (!mapVisibility) return;
    for (QuadNode* child : children)
        if (child) child->RenderSecondPass();
}

void QuadInnerNode::SetLocation(TerrainSite* location) {
    pLocation = location;
    for (QuadNode* child : children)
        if (child) child->SetLocation(location);
}

void QuadInnerNode::Render(const TerrainPass& pass) {
    if (!visibility) return;
    for (QuadNode* child : children)
        if (child) child->Render(pass);
}

void QuadInnerNode::UpdateBounds() {
    bool first = true;
    for (QuadNode* child : children) {
        if (!child) continue;
        // A child with only its heights dirty gets a full update here as well, since both its
        // flags are cleared afterwards.
        if (child->boundsDirty || child->heightDirty) {
            child->UpdateBounds();
            child->boundsDirty = child->heightDirty = 0;
        }
        MergeBox(*this, *child, first);
        MergeShadow(*this, *child, first);
        first = false;
    }
    centre = Middle(boundsMin, boundsMax);
}

void QuadInnerNode::UpdateHeightBounds() {
    bool first = true;
    for (QuadNode* child : children) {
        if (!child) continue;
        if (child->heightDirty) {
            child->UpdateHeightBounds();
            child->heightDirty = 0;
        }
        if (first) {
            boundsMin.y = child->boundsMin.y;
            boundsMax.y = child->boundsMax.y;
        } else {
            boundsMin.y = std::min(boundsMin.y, child->boundsMin.y);
            boundsMax.y = std::max(boundsMax.y, child->boundsMax.y);
        }
        // The box keeps its x and z, but the shadow rectangle is merged whole: a change of height
        // moves its edges on the ground.
        MergeShadow(*this, *child, first);
        first = false;
    }
    centre.y = (boundsMin.y + boundsMax.y) * 0.5f;
}

// When the node is out of view its children keep their old visibility, so a walk has to test the
// parent first, as Render and CollectVisible do.
void QuadInnerNode::Cull() {
    QuadNode::Cull();
    if (visibility == 2) {
        for (QuadNode* child : children)
            if (child) child->Cull();
    } else if (visibility == 1) {
        for (QuadNode* child : children)
            if (child) child->SetCulled(1);
    }
}

void QuadInnerNode::SetCulled(int value) {
    visibility = value;
    for (QuadNode* child : children)
        if (child) child->SetCulled(value);
}

int QuadInnerNode::CullForMap() {
    QuadNode::CullForMap();
    if (mapVisibility == 0) return 0;
    bool any = false;
    for (QuadNode* child : children) {
        if (!child) continue;
        if ((mapVisibility == 2 ? child->CullForMap() : child->SetMapCulled(1)) != 0) any = true;
    }
    // A node whose own box is in view still ends at 0 when none of its children shows on the map,
    // which lets its parent drop out in turn.
    if (!any) mapVisibility = 0;
    return mapVisibility;
}

int QuadInnerNode::SetMapCulled(int value) {
    mapVisibility = value;
    bool any = false;
    for (QuadNode* child : children)
        if (child && child->SetMapCulled(value) != 0) any = true;
    if (value != 0 && !any) mapVisibility = 0;
    return mapVisibility;
}

bool QuadInnerNode::Pick(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, int* square, int* vertex,
                         int* cell, bool visibleOnly) {
    if (visibleOnly && visibility == 0) return false;
    if (!SegmentMayMeetBox(from, to, boundsMin, boundsMax, *nearest)) return false;
    for (QuadNode* child : children) {
        if (!child) continue;
        Vector3 childHit;
        int childSquare = -1, childVertex = -1, childCell = -1;
        // nearest is shared by the children, so a hit in one lets SegmentMayMeetBox skip later
        // branches that begin farther away.
        if (child->Pick(from, to, &childHit, nearest, &childSquare, &childVertex, &childCell, visibleOnly)) {
            if (hit) *hit = childHit;
            if (square) *square = childSquare;
            if (vertex) *vertex = childVertex;
            if (cell) *cell = childCell;
        }
    }
    // The answer is read from square, so the caller passes one that starts at -1, as the loop does
    // with childSquare; without it the answer is false even when a child was hit.
    return square && *square != -1;
}

// Any hit will do, so the search stops at the first one. Branches are skipped by the ground point
// lying outside their shadow rectangle, not by their box.
bool QuadInnerNode::HitTestPoint(const Vector3& from, const Vector3& to, float groundX, float groundZ) {
    if (!ShadowContains(groundX, groundZ)) return false;
    for (QuadNode* child : children)
        if (child && child->HitTestPoint(from, to, groundX, groundZ)) return true;
    return false;
}

void QuadInnerNode::CollectVisible(std::vector<SceneObject*>& list) {
    if (!visibility) return;
    for (QuadNode* child : children)
        if (child) child->CollectVisible(list);
}

void WalkInnerNode::UpdateBounds() {
    bool first = true;
    for (QuadNode* child : children) {
        if (!child) continue;
        // Unlike in QuadInnerNode, each child is updated whatever its flags say, and shadow
        // rectangles are not merged.
        child->UpdateBounds();
        child->boundsDirty = child->heightDirty = 0;
        MergeBox(*this, *child, first);
        first = false;
    }
    centre = Middle(boundsMin, boundsMax);
}

bool WalkInnerNode::RayTest(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, const void** triangle,
                            bool visibleOnly) {
    if (visibleOnly && visibility == 0) return false;
    if (!SegmentMayMeetBox(from, to, boundsMin, boundsMax, *nearest)) return false;
    bool found = false;
    for (QuadNode* child : children) {
        if (!child) continue;
        Vector3 childHit;
        const void* childTriangle = nullptr;
        if (child->RayTest(from, to, &childHit, nearest, &childTriangle, visibleOnly)) {
            if (hit) *hit = childHit;
            if (triangle) *triangle = childTriangle;
            found = true;
        }
    }
    return found;
}

void WalkNode::UpdateBounds() {
    ResetBox(1e9f);
    for (const Vector3* c : {&cornerA, &cornerB, &cornerC, &cornerD}) GrowBox(*c);
    centre = Middle(boundsMin, boundsMax);
}

bool WalkNode::RayTest(const Vector3& from, const Vector3& to, Vector3* hit, float* nearest, const void** triangle,
                       bool visibleOnly) {
    if (visibleOnly && visibility == 0) return false;
    if (!pTriangle1 || !pTriangle2) return false;
    bool found = false;
    // The two triangles share the diagonal from cornerA to cornerC; owners follows the same order.
    const Vector3* tris[2][3] = {{&cornerC, &cornerB, &cornerA}, {&cornerD, &cornerC, &cornerA}};
    const void* owners[2] = {pTriangle1, pTriangle2};
    for (int i = 0; i < 2; ++i) {
        Vector3 point;
        if (!IntersectSegmentTriangle(&point, tris[i][0], tris[i][1], tris[i][2], &from, &to, 1e-6f)) continue;
        float distance = (point - from).Length();
        // With nearest at 5, a hit at 4 is taken and lowers it to 4, while one at 6 leaves the
        // outputs alone. At equal distances, as on the shared diagonal, the first triangle keeps
        // the hit.
        if (distance < *nearest) {
            *nearest = distance;
            if (hit) *hit = point;
            if (triangle) *triangle = owners[i];
            found = true;
        }
    }
    return found;
}
