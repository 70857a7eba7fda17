#pragma once
// The location as the game objects see it. The location subsystem builds on the objects, so the objects
// reach their location only through this interface, which the location implements.

#include <cstdint>

#include "base/Math3D.h"
#include "foundation/InputFrame.h"

class GameObject;
class GoList;
class SceneObject;
struct AreaTriangle;  // a triangle of the location's walk area; only the location looks inside

// A walker: the place of an object on the location's walkable area.
class WalkerView {
public:
    virtual ~WalkerView() = default;
    // Drops the path; position, triangle, radius and mask stay.
    virtual void Reset() = 0;
    virtual void ClearTriangle() = 0;
    // The walk triangle the walker stands on: its reserved word and corners; false when it stands on none.
    virtual bool Triangle(int32_t* reserved, Vector3 corners[3]) const = 0;

    Vector3 position;
    float radius = 0;
    uint32_t acceptMask = 0;

    // Walking along found paths (moving objects).
    // The unit direction of the segment the walker follows.
    Vector3 direction{0, 0, 1};
};

// Walking along found paths (moving objects): a path the location finds for a walker, a fixed number of
// points each on a triangle of the walk area. The walker that walks it does not own it.
class PathView {
public:
    virtual ~PathView() = default;
    virtual void Clear() = 0;
    virtual int Length() const = 0;
    virtual int Capacity() const = 0;
    // The point at the index (0 <= index < Length()).
    virtual Vector3 Point(int index) const = 0;
};

class LocationView {
public:
    virtual ~LocationView() = default;

    // The player's input of the pass in progress (the location's update makes its frame the pass's): what a
    // game object's thinking hears.
    virtual const InputFrame& FrameInput() const { return InputFrame::Pass(); }

    // The map icons' default colour.
    virtual uint32_t MapColor() const = 0;
    // The size of a terrain square along x.
    virtual float RectSizeX() const = 0;
    // The location's object manager.
    virtual GoList* Objects() = 0;
    // The editor's picked object, or null.
    virtual const SceneObject* CurrentObject() const = 0;
    // Makes the object the editor's picked object.
    virtual void SetCurrentObject(SceneObject* /*object*/) {}
    // The path the location was loaded from; empty when none.
    virtual const char* Path() const = 0;
    // Takes a game object out of the location's model list, buckets and squares and clears its location.
    virtual void DetachGameObject(GameObject* object) = 0;
    // Drops the object's records from the location's lists of model objects: what this frame drew of it and
    // found under the mouse (the object left the manager's 3D list: removed, deleted or disabled).
    virtual void RemoveFromModelRecords(GameObject* object) = 0;

    // The walk surface. A location without a walk area answers as one without ground under any point.
    // Drops the point onto the walk surface into the walker's position and triangle; false (the walker kept)
    // when there is none under it.
    virtual bool DropPoint(const Vector3& /*point*/, WalkerView* /*walker*/) { return false; }
    // The walk surface under the point (moved inside its terrain square only when the walk surface is not
    // right under it); false outside the grid.
    virtual bool DropOnGround(const Vector3& /*point*/, Vector3* /*out*/) { return false; }
    // The height of the walk surface under (x, z); the terrain's where there is none; 0 outside the grid.
    virtual float SurfaceHeightAt(float /*x*/, float /*z*/) const { return 0.0f; }
    // A new walker on the walk area (null when the location has none), and its deletion.
    virtual WalkerView* NewWalker() { return nullptr; }
    virtual void DeleteWalker(WalkerView* /*walker*/) {}

    // Files the object in the game-object buckets and terrain squares the rectangle touches, and takes it out.
    virtual void AddGameObjectToBuckets(GameObject* /*object*/, float /*x0*/, float /*z0*/, float /*x1*/,
                                        float /*z1*/) {}
    virtual void AddGameObjectToRects(GameObject* /*object*/, float /*x0*/, float /*z0*/, float /*x1*/, float /*z1*/) {}
    virtual void RemoveGameObjectFromBuckets(GameObject* /*object*/) {}
    virtual void RemoveGameObjectFromRects(GameObject* /*object*/) {}

    // Device lighting for the object about to be drawn (null: lighting off), and the direction of the light
    // that falls on a point (zero without lights).
    virtual void ApplyObjectLighting(const GameObject* /*object*/) {}
    virtual Vector3 ObjectLightDirection(const Vector3& /*point*/) { return Vector3(); }
    // Bit 1: game-object models are drawn; bit 2: their bone chains (read while the editor is on).
    virtual uint8_t ModelViewFlags() const { return 1; }
    // The location editor is on: the switch the location points its view at is set (no switch: never). Read
    // by every actor's update, without a call.
    bool EditorEnabled() const { return editorSwitch && *editorSwitch; }

    // Walking along found paths (moving objects). A location without a linked walk area finds no path.
    // The walk area is built and linked, so paths can be found on it.
    virtual bool WalkAreaLinked() const { return false; }
    // A new empty path of that many points, owned by the caller until DeletePath; null without a walk area.
    virtual PathView* NewPath(int /*capacity*/) { return nullptr; }
    virtual void DeletePath(PathView* /*path*/) {}
    // Drops the point onto the walk surface: the point on it and its triangle; false when there is none.
    virtual bool DropPointOnArea(const Vector3& /*point*/, Vector3* /*out*/, AreaTriangle** /*triangle*/) {
        return false;
    }
    // Finds a path from the walker to the point on the goal triangle within the radius in terrain squares
    // and starts the walker on it, smoothed when asked; false (the walker reset) when there is none.
    virtual bool FindPath(WalkerView* /*walker*/, const Vector3& /*point*/, AreaTriangle* /*triangle*/,
                          PathView* /*path*/, int /*radius*/, bool /*smooth*/) {
        return false;
    }
    // Advances the walker along its path by the distance, stepping round other walkers (re-planning within
    // the radius in squares); false once the walk has ended.
    virtual bool RequestPath(WalkerView* /*walker*/, float /*distance*/, int /*radius*/) { return false; }
    // Developer drawing of walk paths: switched on, and one path drawn.
    virtual bool PathDisplayOn() const { return false; }
    virtual void DrawPath(const PathView* /*path*/) {}

protected:
    const uint8_t* editorSwitch = nullptr;  // see EditorEnabled
};

// What a game object of the location hears: its location's frame, or the pass's while it has none.
inline const InputFrame& FrameInputOf(const LocationView* location) {
    return location ? location->FrameInput() : InputFrame::Pass();
}
