#pragma once
// The lights the objects of a location are drawn with: the light manager they choose theirs from while the
// location is current (null: drawn unlit), and the device lighting last set for an object drawn, which is
// switched only when the family of the objects drawn changes.

#include <cstdint>

#include "base/Math3D.h"

class LightManager;
class SceneObject;

class ObjectLights {
public:
    ObjectLights() = default;
    ObjectLights(const ObjectLights&) = delete;
    ObjectLights& operator=(const ObjectLights&) = delete;

    // The lights the objects choose theirs from (null: drawn unlit).
    LightManager* Manager() const { return manager; }
    void SetManager(LightManager* lights) { manager = lights; }
    // Device lighting for drawing the object (null: off): on for game objects, which then choose their
    // lights from the manager; off for the others.
    void Apply(SceneObject* object);
    // The object family device lighting was last set for (0: none since it was switched off).
    uint32_t LastFamily() const { return lastFamily; }
    // The direction the light points nearest the point shine from onto it; the sun's without a manager.
    Vector3 DirectionAt(const Vector3& point, const Vector3& sun) const;

private:
    LightManager* manager = nullptr;
    uint32_t lastFamily = 0;
};
