#pragma once
// What the models ask of the libraries above them: the location their light and shadows come from, the
// dynamic lights, the morph sounds, the effects detail, the effect classes of animation events and the
// location objects a placed model makes. Only app/EngineHooks.cpp (InstallEngineHooks) fills these, at
// start-up; a test may fill one for its fixture. A hook left null is skipped (no location, no lights, no
// sound, no effect), as the effects do when a class cannot be made.

#include <cstdint>

#include "base/Math3D.h"

class LightManager;
class ModelLocation;
class ModelSound;
class ModelTrigger;
class PlacedModel;

// What the static models ask.
struct StaticModelHooks {
    // The current location (models/ModelLocation.h); null while none is loaded. Filled by location.
    ModelLocation* (*currentLocation)() = nullptr;
    // The dynamic lights: how many there are and a colour tinted by them at a world position. Filled by
    // app with graphics' light manager (a test gives lights of its own).
    int (*lightCount)(const LightManager* lights) = nullptr;
    uint32_t (*tintColor)(const LightManager* lights, const Vector3& world, uint32_t colour) = nullptr;
    // The sound part of a morph animation. Filled by effects.
    ModelSound* (*newModelSound)() = nullptr;
    // The location editor is on. Filled by location once its editor exists.
    bool (*locationEditorEnabled)() = nullptr;
    // The effects-detail bits; all set (31) without the hook. Filled by objects.
    uint32_t (*fxDetailFlags)() = nullptr;
};
extern StaticModelHooks staticModelHooks;

// What the animation events ask of the effects: every field is filled by effects once its effect classes
// exist.
struct ModelHooks {
    // The cached effect class of the file, with one more reference when asked; false when it makes none.
    bool (*getFxClass)(const char* classFile, bool addReference) = nullptr;
    void (*releaseFxClass)(const char* classFile) = nullptr;
    // A new effect of the class, started at the position with the direction in the current location and
    // added to its effect list; null when it cannot be made or there is no location.
    void* (*spawnFx)(const char* classFile, const Vector3& position, const Vector3& direction) = nullptr;
};
extern ModelHooks modelHooks;

// What a placed model asks of the location objects.
struct PlacedModelHooks {
    // A new trigger area (models/PlacedModel.h). Filled by location_objects.
    ModelTrigger* (*newTrigger)() = nullptr;
    // A new extended model (a location object) for the location, or null. Filled by location_objects.
    PlacedModel* (*newExtendedModel)(ModelLocation* location) = nullptr;
};
extern PlacedModelHooks placedModelHooks;
