#pragma once
// What the static models need of the subsystems above them: the location their light and shadows come
// from, the dynamic lights, the morph sounds and the effects detail. The location and the shell fill
// these at start-up; a hook left null is skipped (no location, no lights, no sound).

#include <cstdint>

#include "base/Math3D.h"

class LightManager;
class ModelSound;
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

struct StaticModelHooks {
    ModelLocation* (*currentLocation)() = nullptr;
    // The dynamic lights: how many there are and a colour tinted by them at a world position.
    int (*lightCount)(const LightManager* lights) = nullptr;
    uint32_t (*tintColor)(const LightManager* lights, const Vector3& world, uint32_t colour) = nullptr;
    // The sound part of a morph animation.
    ModelSound* (*newModelSound)() = nullptr;
    bool (*locationEditorEnabled)() = nullptr;
    // The effects-detail bits; all set (31) without the hook.
    uint32_t (*fxDetailFlags)() = nullptr;
};
extern StaticModelHooks staticModelHooks;

// The current location of the hooks, or null.
inline ModelLocation* CurrentModelLocation() {
    return staticModelHooks.currentLocation ? staticModelHooks.currentLocation() : nullptr;
}
