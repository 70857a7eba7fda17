#pragma once
// The location as the game objects see it. The location subsystem builds on the objects, so the objects
// reach their location only through this interface, which the location implements.

#include <cstdint>

class GameObject;
class GoList;
class SceneObject;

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
    // The path the location was loaded from; empty when none.
    virtual const char* Path() const = 0;
    // Takes a game object out of the location's model list, buckets and squares and clears its location.
    virtual void DetachGameObject(GameObject* object) = 0;
    // Drops the object's record from the location's list of model objects.
    virtual void RemoveFromModelRecords(GameObject* object) = 0;
};
