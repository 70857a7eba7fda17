#pragma once
// What the location editor keeps between frames and what its frame found: the picks under the mouse, the
// held and hovered objects, the brush's level and value switches, the copied tile, the drawing switches and
// the autosave's clock. The editor's key table (location_objects/EditorInput) works on it; the location's
// drawing reads it. A part of the location (Location::Editor()).

#include <cstdint>
#include <memory>

#include "base/Math3D.h"

class GameObject;
class PlacedObject;
class WalkingPath;

struct EditorState {
    // The terrain under the mouse as the frame's pick found it (-1 none), before the editor's rules.
    int32_t mouseVertex = -1, mouseCell = -1, mouseSquare = -1;
    // This frame's picks (-1 none), and the last successful ones, kept while Shift freezes the pick.
    int32_t pickedVertex = -1, pickedCell = -1, pickedSquare = -1;
    int32_t curPickVertex = -1, curPickCell = -1, curPickSquare = -1;
    int32_t previousPickedVertex = -1;
    // This frame's objects: the placed object and the game object under the mouse, the held game object.
    PlacedObject* pickedObject = nullptr;
    GameObject* pickedGameObject = nullptr;
    GameObject* heldGameObject = nullptr;
    // The held object fits the picked half-cell this frame.
    uint8_t heldPlaceable = 0;
    // The mouse point on the level y = 0, this frame and the last.
    Vector3 editCursorPoint, lastCursorPoint;
    // The level of the level brush.
    int32_t brushLevel = 0;
    // The layer-0 tile copied for pasting (its record, -1 none, and quarter turns).
    int32_t copiedTile = -1;
    uint8_t copiedRotation = 0;
    // The walk mesh drawn over the location (Ctrl + Tab).
    uint8_t walkMeshShown = 0;
    // Debug views: 1 vertex normals and wave emitters, 2 grid lines, 4 game-object buckets, 8 object buckets.
    uint8_t debugDrawFlags = 0;
    // Bit 1: game objects' models are drawn, bit 2: their bone chains (Ctrl + s cycles 1, 3, 2).
    uint8_t modelViewFlags = 1;
    // Debug views of the squares: 1 mesh normals, 2 squares holding game objects.
    uint8_t showRectObjects = 0;
    // Seconds to the next autosave; it starts at the game's setting on the editor's first frame.
    float autosaveTimer = 0;
    bool autosaveStarted = false;

    // The walking path the editor edits (an actor's AI owns it), or null. The editor holds it with the path's
    // life token, so a path deleted with its AI or its actor (cleared, removed, unloaded, the AI reloaded or
    // restored) is no longer edited or drawn. While one is edited the editor's frame is the path's editing
    // only (Location::EditPathFrame), and Enter ends it.
    WalkingPath* EditedPath() const { return editedPathAlive.expired() ? nullptr : editedPath; }
    void EditWalkingPath(WalkingPath* path, std::weak_ptr<const void> alive) {
        editedPath = path;
        editedPathAlive = path ? std::move(alive) : std::weak_ptr<const void>{};
    }
    void StopEditingPath() { EditWalkingPath(nullptr, {}); }

private:
    WalkingPath* editedPath = nullptr;
    std::weak_ptr<const void> editedPathAlive;
};
