#pragma once
// The location as the static models see it: the light baker, the extended models and the morph sounds
// reach the current one through staticModelHooks.currentLocation (models/ModelsHooks.h).

#include <cstdint>

#include "base/Math3D.h"
#include "models/ModelsHooks.h"

class PtrArray;

// The location as the light baker and the extended models see it; the location implements it.
class ModelLocation {
public:
    virtual ~ModelLocation() = default;

    // From the sun into the scene.
    virtual Vector3 LightDir() const = 0;
    // Red, green and blue, 0..1.
    virtual Vector3 LightColor() const = 0;
    // The light factor of a point in shadow.
    virtual float ShadowLight() const = 0;
    // The edge length of a terrain square along x.
    virtual float RectSizeX() const = 0;
    // The force-alpha level of the location's settings "FORCE_ALPHA_VHI", "FORCE_ALPHA_HI" or
    // "FORCE_ALPHA_LO".
    virtual uint8_t ForceAlphaLevel(const char* name) const = 0;
    // True when one of the objects (placed objects of the location) lies across start-end; skip is
    // never reported.
    virtual bool RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end,
                                const void* skip) const = 0;
    // True when the terrain blocks the way from start towards the sun.
    virtual bool RayToLight(const Vector3& start) const = 0;
};

// The current location of the hooks, or null.
inline ModelLocation* CurrentModelLocation() {
    return staticModelHooks.currentLocation ? staticModelHooks.currentLocation() : nullptr;
}
