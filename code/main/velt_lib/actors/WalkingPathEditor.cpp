// The walking-path editor: the path's points laid, moved, turned, copied and deleted with the mouse over the
// location, and drawn with the point models.

#include <cmath>

#include "actors/WalkingPath.h"
#include "collision/EditorView.h"
#include "device_api/RenderDevice.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "graphics/Background.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "location/LocationPicks.h"
#include "models/Mdl2.h"

namespace {

constexpr uint32_t kSelectedTint = 0x5555FFFF;
constexpr uint32_t kLineColour = 0xFFFFBB00;
constexpr float kLineRaise = 6.0f;
// How far the mouse must move from a point being placed before its direction follows the mouse.
constexpr float kDragStart = 2.0f;

}  // namespace

int WalkingPath::PickPoint(const InputFrame& input) const {
    int x = 0, y = 0;
    MouseImagePoint(input, &x, &y);
    Vector3 from, to;
    if (!LocationPicks::MouseRay(x, y, &from, &to)) return -1;
    int found = -1;
    // Each hit overwrites the one before without comparing distances. A point whose model did not
    // load cannot be hit.
    for (int i = 0; i < Count(); ++i)
        if (points[static_cast<size_t>(i)]->HitTest(WalkPointModel(points[static_cast<size_t>(i)]->setDir != 0), from,
                                                    to))
            found = i;
    return found;
}

// The selection is current, and placing and dragging last from frame to frame only through the
// early returns below. A path that reaches the end clears both flags.
void WalkingPath::UpdateEditor(Location& location, const InputFrame& input) {
    const bool left = input.Clicked(kMouseLeft), right = input.Clicked(kMouseRight);
    if (current >= Count()) current = -1;  // points removed by a script meanwhile
    if (current >= 0) {
        WalkingPoint& point = *points[static_cast<size_t>(current)];
        if (right) {
            // This also sets current to -1, so the next frame starts without a selection. The
            // reference point is dead from here on.
            RemovePoint(current);
        } else {
            // With no ground or terrain under the mouse the selected point stays put, and a
            // placement under way keeps its flags until there is some again.
            if (!location.Pick().onGround && !location.Pick().onTerrain) return;
            if (placing) {
                if (input.MouseDown(kMouseLeft)) {
                    int x = 0, y = 0;
                    MouseImagePoint(input, &x, &y);
                    Vector3 ground;
                    PickPlanePoint(&ground, x, y, point.pos.y);
                    Vector3 toward = ground - point.pos;
                    // The distance counts only until the drag has begun; after that the mouse may
                    // come closer and still turn the point.
                    if (!dragging && !(toward.Length() > kDragStart)) return;
                    dragging = true;
                    // A mouse right on the point gives no direction to normalize, so the last one
                    // stays.
                    if (toward.Length() > 1e-6f) {
                        toward.Normalize();
                        point.dir = toward;
                    }
                    return;
                }
                // The button is up again, so the point is laid. Laying point 2 puts its copy at 3
                // and selects it, and the copy then follows the mouse with the same direction,
                // animation and waits.
                current = InsertPointCopy(&point, current + 1);
            } else if (left) {
                placing = true;
                return;
            } else {
                point.pos = location.Pick().groundPoint;
            }
        }
    } else if (left) {
        const int hit = PickPoint(input);
        if (hit < 0)
            current = AddPoint(location.Pick().groundPoint, {0, 0, -1}, -1);
        else if (input.KeyDown(kKeyCtrl))
            ShowPointProperties(hit);
        else
            current = hit;
    } else if (right) {
        const int hit = PickPoint(input);
        if (hit >= 0) {
            if (input.KeyDown(kKeyAlt))
                RemovePoint(hit);
            else
                current = InsertPointCopy(points[static_cast<size_t>(hit)].get(), hit + 1);
        }
    }
    ClearEditFlags();
}

void WalkingPath::Draw(int pass) const {
    if (!renderDevice) return;
    for (int i = 0; i < Count(); ++i) {
        const WalkingPoint& point = *points[static_cast<size_t>(i)];
        const Mdl2Model* model = WalkPointModel(point.setDir != 0);
        if (!model) continue;
        Mdl2DrawArgs args;
        args.pass = pass;
        args.colour = i == current ? kSelectedTint : 0;
        DrawMdl2(*model, point.ModelTransform(), args);
    }
    // The lines are in world space, and what draws next expects no transform of ours.
    renderDevice->SetWorldMatrix(&identityMatrix);
    // Lines show a fixed order, which a random path does not have.
    if (randomPoints || points.empty()) return;
    renderDevice->SetTexture(0, 0);
    for (size_t i = 0; i < points.size(); ++i) {
        // The remainder closes the loop as NextPoint does: with 3 points, the last line runs from
        // point 2 back to point 0.
        Vector3 a = points[i]->pos, b = points[(i + 1) % points.size()]->pos;
        a.y += kLineRaise;
        b.y += kLineRaise;
        DrawLine3D(&a, &b, kLineColour);
    }
}
