#pragma once
// What the game objects ask of the libraries above them. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up; a test may fill one for its fixture. Each may be null (a test, or a part
// that does not exist yet), and callers then do without: no bar, no drop, no effect.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Math3D.h"

class GameObject;
class LocationView;
class ObjectEmitter;
class ObjectFx;
class ObjectParticles;
class ObjectModelLayer;
class EffectListView;
struct HologramLink;
struct SavedEffectRecord;

// What the object manager and the destroyable objects ask.
struct ObjectHooks {
    // Draws a progress frame at once. Filled by gameflow.
    void (*drawProgressBar)(int percent, int centreX, int centreY, int width, int height,
                            const char* background) = nullptr;
    // The fraction of the game's locations visited, the level items are rolled for. Filled by gameflow.
    float (*visitedFraction)() = nullptr;
    // An item read from the object save text: re-rolled for the level, identified and fully repaired.
    // Filled by items.
    void (*rerollLoadedItem)(GameObject* item, float level) = nullptr;

    // What destroyable objects ask at their death and for their loot.
    // The hero's position (the actor the location camera follows); false when there is none. Filled by
    // actors once the hero exists.
    bool (*heroPosition)(Vector3* out) = nullptr;
    // Drops the item into the world near the position, thrown toward the point when there is one. Filled
    // by items.
    bool (*dropItem)(GameObject* item, const Vector3& position, const Vector3* toward) = nullptr;
    // Re-rolls an item made to be dropped for the level with the level factor; false when it is no item.
    // Filled by items.
    bool (*rerollDropItem)(GameObject* item, float level, float levelFactor) = nullptr;
    // A new random item for the level, not in any location; null when none is made. Filled by items.
    GameObject* (*generateItem)(float level, LocationView* location, float levelFactor) = nullptr;
    // A death reported to the quests. Filled by gameflow once the quests exist.
    void (*onObjectKilled)(GameObject* object) = nullptr;
    // A new, unloaded decoy hologram; null when the class is missing. Filled by items.
    GameObject* (*newHologram)() = nullptr;
    // The link of a hologram object; null for an object that is none. Filled by items (its hologram class).
    HologramLink* (*hologramLinkOf)(GameObject* object) = nullptr;
    // Binds frame 0 of the health-bar sprite to stage 0; false when there is none. Filled by gui once the
    // health bar exists.
    bool (*bindHealthBar)() = nullptr;
};
extern ObjectHooks objectHooks;

// What a game object asks of the effects that ride on it (objects/ObjectEffects.h): every field is filled
// by effects once its effect classes exist; until then no effect, emitter or layer is made.
struct ObjectEffectHooks {
    // A new effect of the class named by the file's extension, added to the current location's effect list;
    // null when none can be made.
    ObjectFx* (*createFx)(const char* classFile) = nullptr;
    // A new effect of the class started at the position with the direction in the current location; null
    // when none can be made.
    ObjectFx* (*spawnFx)(const char* classFile, const Vector3& position, const Vector3& direction) = nullptr;
    // A particle emitter from a generator file, not registered with the particle systems; null when none.
    ObjectEmitter* (*createEmitter)(const char* generatorFile, float lifeTime, float stopTime,
                                    const char* textureDirectory) = nullptr;
    // The loaded layer of that name (any case); null when none.
    ObjectModelLayer* (*findModelLayer)(const char* name) = nullptr;
    // Developer drawing of a vertical cylinder (lines).
    void (*drawCylinder)(const Vector3& base, float radius, float height, int segments, uint32_t argb) = nullptr;

    // Named effect lists (chests): one effect of every class of the list started at the position with the
    // direction in the location's effect list, deleted once finished when autoDelete is set; the number
    // started.
    int (*spawnNamed)(const std::vector<std::string>& classFiles, const Vector3& position, const Vector3& direction,
                      bool autoDelete, LocationView* location) = nullptr;
    // A new, empty effect list for a location.
    EffectListView* (*newEffectList)() = nullptr;
    // The saved effect made again from its class, resumed at its place and age and added to the location's
    // effect list; null when none can be made.
    ObjectFx* (*resumeFx)(const SavedEffectRecord& record, LocationView* location) = nullptr;
    // A particle system from a generator file (a missing one is fatal) at the position, emitting along the
    // direction with the texture, every generator's gravity set and the first one bouncing off its floor;
    // null when none can be made.
    ObjectParticles* (*newParticles)(const char* generatorFile, const Vector3& position, const Vector3& direction,
                                     const char* textureName, float gravity, bool bounce) = nullptr;
};
extern ObjectEffectHooks objectEffectHooks;
