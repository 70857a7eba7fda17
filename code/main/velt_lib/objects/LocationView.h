#pragma once
// The location as the game objects see it. The location subsystem builds on the objects, so the objects
// reach their location only through this interface, which the location implements.

#include <cstdint>

#include "foundation/Math3D.h"

class GameObject;
class GoList;
class SceneObject;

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
};

class LocationView {
public:
    virtual ~LocationView() = default;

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
    // Drops the object's record from the location's list of model objects.
    virtual void RemoveFromModelRecords(GameObject* object) = 0;

    // The walk surface. A location without a walk area answers as one without ground under any point.
    // Drops the point onto the walk surface into the walker's position and triangle; false (the walker kept)
    // when there is none under it.
    virtual bool DropPoint(const Vector3& /*point*/, WalkerView* /*walker*/) { return false; }
    // The walk surface under the point, moved inside its terrain square; false outside the grid.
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
    // The location editor is on.
    virtual bool EditorEnabled() const { return false; }
};
