#pragma once
// The mouse turned into terrain points, ground points, game objects and mouse actions, and placed objects
// entered in the half-cells they cover. The picks run every frame, in play too (the ground point under the
// mouse is where the hero walks); the half-cell placement serves the editor, object groups and bridges. A
// part of the location.

#include <vector>

#include "base/Math3D.h"

class BridgeView;
class DevObjectView;
class GameObject;
class InputFrame;
class LocationBridges;
class ObjectFiling;
class PlacedObject;
class PlacedObjects;
class StandardCamera;
class TerrainRect;
class TerrainSite;
struct FrameLists;
struct MousePick;

class LocationPicks {
public:
    // location: its grid and object manager; pick: what this frame found under the mouse, in the lists'
    // game objects in view, seen from the camera.
    LocationPicks(TerrainSite& location, PlacedObjects& placed, MousePick& pick, const FrameLists& lists,
                  StandardCamera& camera, LocationBridges& bridges, ObjectFiling& filing)
        : location(location),
          placed(placed),
          pick(pick),
          lists(lists),
          camera(camera),
          bridges(bridges),
          filing(filing) {}
    LocationPicks(const LocationPicks&) = delete;
    LocationPicks& operator=(const LocationPicks&) = delete;

    // The ray under the screen pixel: from the camera to the point under it at height -10000; false (and
    // every pick nothing) without a render device.
    static bool MouseRay(int x, int y, Vector3* from, Vector3* to);
    // The nearest square in view that the ray under the pixel meets within *distance (then shortened; null:
    // any distance): the point, the square's index, its nearest corner vertex and half-cell.
    bool PickTerrain(int x, int y, Vector3* hit, int* square, int* vertex, int* cell, float* distance) const;
    // The same on the walk surface in view: the point and the index of the square under it.
    bool PickGround(int x, int y, Vector3* ground, int* square, float* distance) const;
    // The walk surface nearest the point within two squares (the point's square, then the ring of squares
    // round it, then the next ring; in each the square whose centre is nearest): the point moved inside that
    // square and dropped onto its walk triangles. False when no square there has both.
    bool SnapToWalkArea(const Vector3& point, Vector3* ground, TerrainRect** square) const;
    // The nearest game object in view other than excluded that the segment from the camera to end (null: the
    // point under the frame's mouse) meets within *distance (then shortened); null when none.
    GameObject* PickGameObject(const InputFrame& input, const GameObject* excluded, const Vector3* end,
                               float* distance) const;
    // The same over the mouse actions in view, tested on their models.
    DevObjectView* PickMouseAction(const InputFrame& input, const Vector3* end, float* distance) const;
    // The player's picks, each recorded in the location's pick of this frame: the item in view whose screen
    // rectangle holds the image pixel (x, y) (rows counted from the top like the mouse's), the nearest the
    // camera of them; PickGameObject; PickMouseAction.
    GameObject* HoverItem(int x, int y);
    GameObject* HoverGameObject(const InputFrame& input, const GameObject* excluded, const Vector3* end,
                                float* distance);
    DevObjectView* HoverMouseAction(const InputFrame& input, const Vector3* end, float* distance);

    // Places the object on the half-cell (row x (2w + 1) + column). With a bridge, the half-cell takes the
    // bridge and the squares it covers record it. Otherwise the half-cells the object covers from there are
    // checked first: on the upper level each (and the centre) needs a free upper place, on the ground level
    // none may hold a ground object already; then the centre takes the object as its ground object and the
    // covered half-cells as an attached one. False, with every half-cell untouched, when any check fails.
    bool PlaceObjectInCells(PlacedObject* object, int cell, bool upper, BridgeView* bridge);
    // Takes the object out of every half-cell's ground and attached places.
    void RemoveObjectFromCells(PlacedObject* object);
    // Every extended model standing on a half-cell stands there again on the upper level.
    void ReplaceExtendedModels();

private:
    TerrainSite& location;
    PlacedObjects& placed;
    MousePick& pick;
    const FrameLists& lists;
    StandardCamera& camera;
    LocationBridges& bridges;
    ObjectFiling& filing;
};
