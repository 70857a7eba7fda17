/*
 * Turns a screen pixel into a segment from the camera down through the scene and finds the
 * terrain, walk surface, game object or mouse action it meets first. The pick methods share one
 * convention: the distance passed in limits the search and comes back shortened on a hit, so one
 * pick's result can bound the next. The hover methods also record their answer in the shared pick
 * state. A second group of methods enters placed objects in the grid's half-cells, checking every
 * half-cell before changing one.
 */
#include "location/LocationPicks.h"

#include <algorithm>
#include <cmath>

#include "foundation/InputFrame.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/StandardCamera.h"
#include "location/FrameLists.h"
#include "location/LocationBridges.h"
#include "location/MousePick.h"
#include "location/ObjectFiling.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjects.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"
#include "objects/GoList.h"

// The far end lies on the plane at height -10000, well below the ground, so the segment passes
// through whatever is under the pixel. Without a device both outputs are left untouched.
bool LocationPicks::MouseRay(int x, int y, Vector3* from, Vector3* to) {
    if (!renderDevice) return false;
    GetCameraWorldPos(from);
    PickPlanePoint(to, x, y, -10000);
    return true;
}

bool LocationPicks::PickTerrain(int x, int y, Vector3* hit, int* square, int* vertex, int* cell,
                                float* distance) const {
    const TerrainGrid& grid = location.Grid();
    if (grid.Rects().empty()) return false;
    Vector3 from, to;
    if (!MouseRay(x, y, &from, &to)) return false;
    // Without a distance from the caller the limit is 1e30, in effect none.
    float nearest = distance ? *distance : 1e30f;
    int found = -1;
    // Brought up to date before the pick, which relies on the tree's bounds to find the squares
    // the ray can meet.
    grid.TerrainTree()->RefreshBounds();
    if (!grid.TerrainTree()->Pick(from, to, hit, &nearest, &found, vertex, cell, true) || found < 0) return false;
    if (square) *square = found;
    if (distance) *distance = nearest;
    return true;
}

bool LocationPicks::PickGround(int x, int y, Vector3* ground, int* square, float* distance) const {
    const TerrainGrid& grid = location.Grid();
    if (grid.Rects().empty()) return false;
    Vector3 from, to, point;
    if (!MouseRay(x, y, &from, &to)) return false;
    float nearest = distance ? *distance : 1e30f;
    if (!grid.WalkTree()->RayTest(from, to, &point, &nearest, nullptr, true)) return false;
    if (ground) *ground = point;
    // The walk tree answers with a point only, so the square is looked up again from its x and z.
    if (square) *square = grid.RectIndexAt(point.x, point.z, nullptr, nullptr);
    if (distance) *distance = nearest;
    return true;
}

bool LocationPicks::SnapToWalkArea(const Vector3& point, Vector3* ground, TerrainRect** square) const {
    const TerrainGrid& grid = location.Grid();
    const TerrainRect* home = grid.RectAtPoint(point.x, point.z);
    if (!home) return false;
    TerrainRect* best = nullptr;
    // Ring 0 is the point's own square, ring 1 the 8 squares round it, ring 2 the next 16. The
    // search ends with the first ring that has a candidate, so a square in ring 1 wins even if one
    // in ring 2 has a nearer centre.
    for (int ring = 0; ring <= 2 && !best; ++ring) {
        float nearest = 0;
        for (int row = home->Row() - ring; row <= home->Row() + ring; ++row) {
            for (int column = home->Column() - ring; column <= home->Column() + ring; ++column) {
                // The ring's border only: the squares inside were searched before.
                if (std::abs(row - home->Row()) != ring && std::abs(column - home->Column()) != ring) continue;
                TerrainRect* rect = grid.RectAt(column, row);
                // Squares beyond the grid's edge come back null, and a square lacking either of
                // its two walk triangles cannot be stood on.
                if (!rect || rect->WalkTriangleIndex1() < 0 || rect->WalkTriangleIndex2() < 0) continue;
                // The middle of two opposite corners. The distance to it is taken in three
                // dimensions, so the point's height counts too.
                const Vector3 centre = (rect->GroundCorners()[0] + rect->GroundCorners()[2]) * 0.5f;
                const float distance = (centre - point).Length();
                if (!best || distance < nearest) {
                    best = rect;
                    nearest = distance;
                }
            }
        }
    }
    if (!best) return false;
    if (square) *square = best;
    return grid.DropInSquare(*best, point, ground, nullptr);
}

GameObject* LocationPicks::PickGameObject(const InputFrame& input, const GameObject* excluded, const Vector3* end,
                                          float* distance) const {
    Vector3 from, to;
    if (!MouseRay(input.X(), input.Y(), &from, &to)) return nullptr;
    // Only the far end is replaced; the segment still starts at the camera.
    if (end) to = *end;
    float nearest = distance ? *distance : 1e30f;
    // With a hit point asked for, each test narrows the distance: the nearest object wins.
    Vector3 hit;
    GameObject* picked = location.Objects()->PickByRay(from, to, &hit, &nearest, excluded);
    if (picked && distance) *distance = nearest;
    return picked;
}

DevObjectView* LocationPicks::PickMouseAction(const InputFrame& input, const Vector3* end, float* distance) const {
    Vector3 from, to;
    if (!MouseRay(input.X(), input.Y(), &from, &to)) return nullptr;
    if (end) to = *end;
    float nearest = distance ? *distance : 1e30f;
    DevObjectView* picked = nullptr;
    for (PlacedObject* model : placed.devModels) {
        DevObjectView* action = model->MouseAction();
        // A model counts only while its mouse action is in the list of visible ones, so an action
        // out of view cannot be picked through its model.
        if (!action || std::find(placed.visibleMouseActions.begin(), placed.visibleMouseActions.end(), action) ==
                           placed.visibleMouseActions.end())
            continue;
        Vector3 hit;
        // Each hit shortens nearest, so a later model replaces the pick only by being closer,
        // whatever the order of the list.
        if (model->RayTest(from, to, &hit, &nearest, nullptr)) picked = action;
    }
    if (picked && distance) *distance = nearest;
    return picked;
}

GameObject* LocationPicks::HoverItem(int x, int y) {
    // The rectangle is the box projected by the device, rows counted from the top like the mouse's: counted
    // from the bottom the mouse would find an item only where the screen's mirror image shows it.
    GameObject*& hover = pick.hoverItem;
    // hover refers to the recorded field itself, so an item already there competes through its
    // stored cameraDistance and stays when nothing nearer is found. Nothing in this method clears
    // it.
    for (GameObject* object : lists.visibleGameObjects) {
        if (!(object->kind & kKindItem)) continue;
        const int32_t* r = object->screenRect;
        // The rectangle is left, top, right, bottom, and its borders count as inside.
        if (x < r[0] || x > r[2] || y < r[1] || y > r[3]) continue;
        object->cameraDistance = (object->GetPosition() - camera.Position()).Length();
        if (!hover || object->cameraDistance < hover->cameraDistance) hover = object;
    }
    return hover;
}

GameObject* LocationPicks::HoverGameObject(const InputFrame& input, const GameObject* excluded, const Vector3* end,
                                           float* distance) {
    // Assigned on a miss as well, so a null result clears the object recorded before.
    return pick.hoverGameObject = PickGameObject(input, excluded, end, distance);
}

DevObjectView* LocationPicks::HoverMouseAction(const InputFrame& input, const Vector3* end, float* distance) {
    return pick.mouseAction = PickMouseAction(input, end, distance);
}

bool LocationPicks::PlaceObjectInCells(PlacedObject* object, int cell, bool upper, BridgeView* bridge) {
    TerrainGrid& grid = location.Grid();
    if (cell < 0 || static_cast<size_t>(cell) >= grid.Cells().size()) return false;
    // Comes before the null test on object, because with a bridge the object is not used and may
    // be null.
    if (bridge) return bridges.PlaceBridgeInCells(bridge, cell);
    if (!object) return false;
    TerrainCell* centre = grid.Cells()[static_cast<size_t>(cell)].get();
    std::vector<CoveredCell> covered;
    if (!object->GetCoveredCells(centre->column, centre->row, covered, false, true)) return false;
    std::vector<TerrainCell*> cells;
    for (const CoveredCell& record : covered) {
        // An object's list may reach past the grid's edge: those half-cells do not exist to cover.
        if (TerrainCell* c = grid.CellAt(record.column, record.row)) cells.push_back(c);
    }
    auto fits = [upper](const TerrainCell* c) { return upper ? c->HasFreeOverSlot() : !c->HasVertexObject(); };
    // The centre needs a free ground place on the upper level too, as the object is always entered
    // there as a ground object.
    if (!fits(centre) || !centre->HasFreeVertexSlot() || !std::all_of(cells.begin(), cells.end(), fits)) return false;
    // Each covered half-cell needs a free attached place, counting the covered list's own repeats.
    for (TerrainCell* c : cells) {
        // A half-cell listed twice takes two attached places: with only one free, 2 > 1 refuses
        // the object.
        const auto uses = std::count(cells.begin(), cells.end(), c);
        int free = 0;
        for (SceneObject* slot : c->overObjects) free += slot ? 0 : 1;
        if (uses > free) return false;
    }
    // No check follows from here on, which is what keeps a refusal from leaving the object half
    // entered.
    centre->AddVertexObject(object);
    for (TerrainCell* c : cells) c->AddOverObject(object);
    return true;
}

void LocationPicks::RemoveObjectFromCells(PlacedObject* object) { filing.RemoveObjectFromCells(object); }

void LocationPicks::ReplaceExtendedModels() {
    TerrainGrid& grid = location.Grid();
    for (size_t index = 0; index < grid.Cells().size(); ++index) {
        for (int slot = 0; slot < TerrainCell::kMaxVertexObjects; ++slot) {
            // The cast gives null both for an empty place and for a scene object that is not a
            // placed one.
            auto* object = dynamic_cast<PlacedObject*>(grid.Cells()[index]->vertexObjects[slot]);
            if (!object || !(object->classFlags & kLocationClassExtended)) continue;
            // Taken out first, or its own entries would occupy places that the new placement has
            // to find free.
            RemoveObjectFromCells(object);
            PlaceObjectInCells(object, static_cast<int>(index), true, nullptr);
        }
    }
}
