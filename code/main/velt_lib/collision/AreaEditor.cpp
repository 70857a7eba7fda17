/*
 * Runs one frame of a mouse and keyboard mesh editor and draws its state. UpdateEditor turns mouse
 * presses into outline edges or vertex drags, applies the delete keys, rebuilds the preview from
 * the outline and can then commit or subdivide it; RenderEditor draws the result. Both share the
 * Area's state: editMode says what the mouse is doing, and realTriangleCount splits the committed
 * triangles from the preview behind them. Picking projects with the current matrices, so the
 * identity world matrix has to be set first.
 */
#include <cmath>
#include <cstdlib>

#include "collision/Area.h"
#include "collision/EditorView.h"
#include "foundation/Geometry.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "graphics/Background.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"

namespace {

constexpr int kKeyDelete = 135, kKeyMinus = 129, kKeyEquals = 61;
constexpr int kPanStep = 16, kFastPanStep = 200;
constexpr float kPickRadiusStep = 8.0f;
constexpr float kSamePointTolerance = 0.001f;
constexpr float kSnapHeightTolerance = 0.0001f;
constexpr float kSubdivideLimit = 100.0f, kFineSubdivideLimit = 50.0f;
constexpr uint32_t kZoneColor = 0x88ff0000, kOutlineColor = 0xff0000ff;
constexpr uint32_t kWhite = 0xffffffff, kBlack = 0xff000000;

// The tolerance is inclusive and holds on each axis by itself. A click without a drag leaves both
// ends this close, and no edge is added for it.
bool NearlySamePoint(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kSamePointTolerance && std::fabs(a.y - b.y) <= kSamePointTolerance &&
           std::fabs(a.z - b.z) <= kSamePointTolerance;
}

// Identity world matrix and frustum planes to match; the editor works in world coordinates.
void WorldSpace() {
    renderDevice->SetWorldMatrix(&identityMatrix);
    renderDevice->UpdateFrustumPlanes();
}

}  // namespace

bool IsPointInFrustum(const Vector3& p) {
    // The distance is negative outside a plane, so a point exactly on one still counts as inside.
    for (const Plane& plane : renderDevice->frustum)
        if (Dot(plane.n, p) + plane.d < 0) return false;
    return true;
}

int32_t Area::PickVertex(const Vector3& point, int32_t skipIndex) {
    Vector3 target;
    WorldToScreen(&point, &target);
    const bool anyHeight = editMode != 1 && edges.Count() == 0;
    for (int i = 0; i < vertices.Count(); ++i) {
        // Skipping skipIndex keeps a dragged vertex from snapping to itself.
        if (i == skipIndex || !IsPointInFrustum(vertices[i])) continue;
        Vector3 screen;
        WorldToScreen(&vertices[i], &screen);
        // The window is a square: with a radius of 8, a vertex 8 pixels off in both x and y still
        // counts. The first match in index order wins, not the closest.
        if (std::fabs(screen.x - target.x) > pickRadius || std::fabs(screen.y - target.y) > pickRadius) continue;
        if (anyHeight || std::fabs(vertices[i].y - point.y) <= kSnapHeightTolerance) return i;
    }
    return -1;
}

int32_t Area::PickTriangle(int x, int y, const Vector3* origin, Vector3* hit, int32_t excludeFlags) {
    int imageX = x, imageY = y;
    background.ScreenToImage(x, y, &imageX, &imageY);
    renderDevice->SetWorldMatrix(&identityMatrix);
    const Vector3 nearScreen{static_cast<float>(imageX), static_cast<float>(imageY), 0};
    const Vector3 farScreen{static_cast<float>(imageX), static_cast<float>(imageY), 1};
    Vector3 nearPoint, farPoint;
    ScreenToWorld(&nearScreen, &nearPoint);
    ScreenToWorld(&farScreen, &farPoint);
    // The origin only changes what "nearest" is measured from; the ray tested stays the one under
    // the pixel, from depth 0 to depth 1.
    const Vector3 from = origin ? *origin : nearPoint;
    float best = 1e30f;
    int32_t found = -1;
    // Stopping at realTriangleCount leaves the preview out, so a result is always an index of a
    // committed triangle.
    for (int i = 0; i < realTriangleCount; ++i) {
        const AreaTriangle& t = triangles[i];
        if ((t.flags & excludeFlags) != 0) continue;
        Vector3 point;
        if (!IntersectSegmentTriangle(&point, &vertices[t.v[0]], &vertices[t.v[1]], &vertices[t.v[2]], &nearPoint,
                                      &farPoint, 0.000001f))
            continue;
        const Vector3 offset = point - from;
        // Squared distances order the hits just as true distances would, without a root.
        const float distance = Dot(offset, offset);
        if (distance < best) {
            best = distance;
            found = i;
            if (hit) *hit = point;
        }
    }
    return found;
}

void Area::UpdateEditor(Background* view, const InputFrame& input) {
    if (!renderDevice) return;
    PanView(view, input.KeyDown(kKeyShift) ? kFastPanStep : kPanStep, input);
    WorldSpace();

    if (input.KeyStruck(kKeyEquals)) pickRadius += kPickRadiusStep;
    // The test before subtracting keeps the radius from reaching zero: 16 drops to 8, and 8 stays.
    if (input.KeyStruck(kKeyMinus) && pickRadius > kPickRadiusStep) pickRadius -= kPickRadiusStep;

    // A vertex under the point snaps it (at the point's height while an edge is drawn).
    auto snapped = [this](Vector3 point, int32_t skip) {
        int32_t v = PickVertex(point, skip);
        return v >= 0 ? vertices[v] : point;
    };
    if (editMode == 0 && input.MouseStruck(kMouseLeft)) {
        editMode = 1;
        editStart = snapped(MousePlanePoint(input, editHeight), -1);
        editEnd = editStart;
    } else if (editMode == 1 && input.MouseDown(kMouseLeft)) {
        // A right press while drawing cancels the edge. Being in this branch, the same press
        // cannot also start a vertex drag.
        if (input.MouseStruck(kMouseRight))
            editMode = 0;
        else
            editEnd = snapped(MousePlanePoint(input, editHeight), -1);
    } else if (editMode == 1) {
        editMode = 0;
        // The end is the one from the last frame the button was held. Shift counts at the moment
        // of release, not at the press.
        if (!NearlySamePoint(editStart, editEnd)) AddEditEdge(editStart, editEnd, input.KeyDown(kKeyShift));
    } else if (editMode == 0 && input.MouseStruck(kMouseRight)) {
        editStart = MousePlanePoint(input, editHeight);
        dragVertex = PickVertex(editStart, -1);
        if (dragVertex >= 0) {
            // The working plane moves to the vertex's height, so the drag shifts it in x and z
            // only, unless it snaps to another vertex.
            editHeight = vertices[dragVertex].y;
            editMode = 2;
        }
    }
    if (editMode == 2) {
        // Snapping copies the other vertex's position exactly but keeps both entries. Link
        // compares positions, so triangles on either entry can still become neighbours.
        if (dragVertex >= 0 && dragVertex < vertices.Count())
            vertices[dragVertex] = snapped(MousePlanePoint(input, editHeight), dragVertex);
        if (!input.MouseDown(kMouseRight)) editMode = 0;
    }

    bool changed = false;
    if (editMode == 0) {
        if (input.KeyStruck('d')) {
            editStart = MousePlanePoint(input, editHeight);
            if (edges.Count() > 0) {
                int32_t v = PickVertex(editStart, -1);
                if (v >= 0) {
                    editStart = vertices[v];
                    // Going backwards by pairs, end before start, keeps the positions still to be
                    // visited valid: with six entries i runs 4, 2, 0.
                    for (int i = edges.Count() - 2; i >= 0; i -= 2) {
                        // A two-sided edge stores its start negated, hence the abs. Comparing
                        // positions instead of indices also catches edges that use a copy of the
                        // vertex, as AddEditEdge makes for vertex 0.
                        if (SameVertexPosition(vertices[std::abs(int{edges[i]})], editStart) ||
                            SameVertexPosition(vertices[edges[i + 1]], editStart)) {
                            edges.Remove(i + 1);
                            edges.Remove(i);
                        }
                    }
                    changed = true;
                }
            } else {
                int32_t t = PickTriangle(input.X(), input.Y(), nullptr, nullptr, 0);
                if (t >= 0) {
                    triangles.Remove(t);
                    // The preview behind the removed triangle moves down by one, so the boundary
                    // has to move with it.
                    --realTriangleCount;
                    changed = true;
                }
            }
        }
        if (input.KeyStruck(kKeyDelete)) {
            if (input.KeyDown(kKeyCtrl)) {
                Clear();
            } else {
                // Only the outline goes here; vertices that no triangle shares are removed at the
                // end of the frame.
                edges.Free();
                changed = true;
            }
        }
        // The height is fixed while the outline has edges, so the keys cannot spread new edges
        // over several planes.
        if (edges.Count() == 0) {
            if (input.KeyDown('a')) editHeight += heightStep;
            if (input.KeyDown('z')) editHeight -= heightStep;
        }
    }

    // This comes after the outline edits and before the commit, so Enter commits triangles that
    // match the current outline. It also runs while an edge is drawn or a vertex is dragged.
    BuildPreview();

    if (editMode == 0) {
        if (input.KeyStruck(kKeyEnter)) {
            CommitPreview();
            changed = true;
        }
        if (input.KeyStruck(kKeyBackspace)) {
            // Subdivide splits preview triangles too. Without the commit after it, the next
            // BuildPreview would cut the array back to the old count and lose the new pieces.
            Subdivide(input.KeyDown(kKeyCtrl) ? kFineSubdivideLimit : kSubdivideLimit);
            CommitPreview();
            changed = true;
        }
    }
    // Last, because triangles of the previous preview would otherwise still hold vertices of
    // deleted edges. It renumbers the edges and triangles along with the vertices.
    if (changed) DropLooseVertices();
}

void Area::RenderEditor(const InputFrame& input) {
    RenderDevice* d = renderDevice;
    if (!d) return;
    d->SetTexture(0, 0);
    WorldSpace();
    d->SetRenderState(kRsZFunc, input.KeyDown(kKeyAlt) ? kCmpAlways : kCmpLessEqual);
    const Vector3 cursor = MousePlanePoint(input, editHeight);
    DrawMarker3D(&cursor, kWhite, 5.0f);

    // With depth writes off, the translucent triangles do not hide each other.
    d->SetRenderState(kRsZWriteEnable, 0);
    ApplyBlendingString("sa 1-sa");
    // The same conditions under which 'd' deletes a triangle, so the highlighted one is the one
    // that would go.
    const int32_t hovered =
        editMode == 0 && edges.Count() == 0 ? PickTriangle(input.X(), input.Y(), nullptr, nullptr, 0) : -1;
    for (int i = 0; i < realTriangleCount; ++i) {
        const AreaTriangle& t = triangles[i];
        const uint32_t plain = i == hovered ? hoverColor : triangleColor;
        uint32_t colour = plain;
        // A restricted zone outranks both the type colour and the hover highlight.
        if (t.zone != -1) {
            colour = kZoneColor;
        } else if (t.type >= 0) {
            for (int k = 0; k < numTypes; ++k) {
                if (pTypeTable[k].value == t.type) {
                    // The colour comes from the table and the alpha from the plain colour, so
                    // hovering still shows: an entry 0xff204060 over 0x50ffffff gives 0x50204060.
                    colour = (pTypeTable[k].color & 0x00ffffff) | (plain & 0xff000000);
                    break;
                }
            }
        }
        DrawTriangle3D(&vertices[t.v[0]], &vertices[t.v[1]], &vertices[t.v[2]], colour, nullptr);
    }
    for (int i = realTriangleCount; i < triangles.Count(); ++i) {
        const AreaTriangle& t = triangles[i];
        DrawTriangle3D(&vertices[t.v[0]], &vertices[t.v[1]], &vertices[t.v[2]], previewColor, nullptr);
    }

    ApplyBlendingString("1 0");
    for (int i = 0; i + 1 < edges.Count(); i += 2)
        DrawLine3D(&vertices[std::abs(int{edges[i]})], &vertices[edges[i + 1]], kOutlineColor);
    // Edges without a neighbour are the mesh's border or a gap that Link could not join.
    for (int i = 0; i < realTriangleCount; ++i) {
        const AreaTriangle& t = triangles[i];
        for (int k = 0; k < 3; ++k)
            if (!t.pNeighbour[k]) DrawLine3D(&vertices[t.v[k]], &vertices[t.v[(k + 1) % 3]], hoverColor);
    }
    for (const Vector3& v : vertices)
        if (IsPointInFrustum(v)) DrawMarker3D(&v, kBlack, 1.0f);
    if (editMode == 1) DrawLine3D(&editStart, &editEnd, kWhite);

    // Puts back the depth state changed above for whatever is drawn next.
    d->SetRenderState(kRsZFunc, kCmpLessEqual);
    d->SetRenderState(kRsZWriteEnable, 1);
}
