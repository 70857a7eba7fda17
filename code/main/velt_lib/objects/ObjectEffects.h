#pragma once
// What a game object asks of the effects that ride on it: running effects, particle emitters and model
// layers. The effects library builds on the objects, so it implements these interfaces and is reached through
// objectEffectHooks (objects/ObjectsHooks.h); until it is, no effect, emitter or layer can be made and the
// objects carry none.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Math3D.h"

class LocationView;
class ModelInstance;
class SceneObject;

// An effect attached to a game object, as its saved state keeps it: enough to make it again from its file,
// resume it where and as old as it was, and attach it again at the bone or the height.
struct SavedEffectRecord {
    uint32_t serial = 0;  // "adr": the effect's serial, written in base 36 (never an address)
    std::string fileName;
    Vector3 position;
    Vector3 direction{0, 0, 1};
    float time = 0;        // the effect's age
    std::string boneName;  // empty: attached at the height
    float height = 0;
};

// The record's text in a saved game: "(adr S)" (the serial in base 36), "(fileName "F")", "(pos x y z)" and
// "(dir x y z)" with three decimals, "(time t)" with four, then "(bone "B")" or "(height h)"; numbers in the
// C locale whatever the program's.
std::string SavedEffectText(const SavedEffectRecord& record);
// Reads the keyed lists of such a text (elements 1.. of the list); unknown keys are skipped and a value
// missing reads as empty or 0, so a damaged record never stops the game. A coordinate beyond 100000 (or no
// number) reads as 0, a direction's z as 1. False without a file name.
struct ParconList;
bool ReadSavedEffect(const ParconList* list, SavedEffectRecord* record);

// A location's list of running effects (effects/FxList.h), held by the location through this view.
class EffectListView {
public:
    virtual ~EffectListView() = default;
    // The per-frame pass: visibility, age, advance and deletion.
    virtual void Update() = 0;
    // Deletes every effect.
    virtual void Clear() = 0;
    // Appends the effects the last update found visible, in the order of adding, for the location to draw
    // with its own lists; each transparent one gets its camera distance, from the eye to its position taken
    // at a height of -5.
    virtual void CollectVisible(std::vector<SceneObject*>& out, const Vector3& eye) const = 0;

    // Told of each effect the list deletes, before it goes (the location takes it out of its frame lists);
    // nobody when unset.
    std::function<void(SceneObject*)> onDelete;
};

// A running effect of the location's effect list.
class ObjectFx {
public:
    virtual ~ObjectFx() = default;
    virtual void SetPosition(const Vector3& position) = 0;
    virtual void SetDirection(const Vector3& direction) = 0;
    // Moves the effect and carries its existing parts along.
    virtual void MoveTo(const Vector3& position) = 0;
    virtual void MoveBy(const Vector3& delta) = 0;
    // Places the effect and starts it in the current location.
    virtual void Start(const Vector3& position, const Vector3& direction) = 0;
    virtual bool IsRunning() const = 0;
    // False when the effect cannot end by itself.
    virtual bool Finish() = 0;
    virtual bool IsSaveable() const = 0;
    // The effect list deletes the effect once it has finished.
    virtual void SetAutoDelete(bool on) = 0;
    // The effect list deletes it at its next update.
    virtual void SetKill(bool on) = 0;
    // What a saved game keeps of it: its serial, file, position, direction and age.
    virtual void FillSaved(SavedEffectRecord* /*record*/) const {}

    uint8_t moveWithModel = 0;     // follows its owner's moves
    uint8_t attachedToObject = 0;  // updated only while attached effects are shown
};

// A particle emitter carried on a bone; the slot that holds it owns it.
class ObjectEmitter {
public:
    virtual ~ObjectEmitter() = default;
    virtual void Start(double time) = 0;
    virtual void Stop() = 0;

    uint8_t owner = 0;
    Vector3 position;
    Vector3 direction;
};

// A shell drawn over a model for a while (freeze, shield and the like), from the model-layer library.
class ObjectModelLayer {
public:
    static constexpr uint32_t kRemoveOnDie = 1;
    static constexpr uint32_t kForceAlpha = 2;

    virtual ~ObjectModelLayer() = default;
    // Draws the layer over every sub-mesh of the model; a fade of 0 or more scales the colour's alpha.
    virtual void Draw(ModelInstance* model, const Matrix4x3& world, float elapsed, float fade) = 0;
    bool HasFlag(uint32_t flag) const { return (stateFlags & flag) != 0; }

    const char* name = "";
    float modelAlpha = 1.0f;  // the model's alpha factor while this layer is current
    int32_t level = 0;
    float timeStart = 0;  // seconds of fade-in
    float timeStop = 0;   // seconds of fade-out
    uint8_t onAttached = 0;
    uint32_t stateFlags = 0;
};

// A dynamic point light a location object carries (a moving terrain effect's "light"): its settings come
// from the owner's definition list; it shines in the location it is attached to.
class ObjectLight {
public:
    virtual ~ObjectLight() = default;
    // The light's keys: every element of the list that is a list ("color", "range", "attenuation0..2").
    virtual void Load(const ParconList* list) = 0;
    virtual void Attach(LocationView* where, const Vector3& at) = 0;
    virtual void SetPosition(const Vector3& at) = 0;
    // Registers the light again without moving it.
    virtual void Refresh() = 0;
    virtual void Detach() = 0;
    virtual void SwitchOn() = 0;
    virtual void SwitchOff() = 0;
    // A new light with the same settings and position, attached nowhere.
    virtual ObjectLight* Copy() const = 0;
};

// A particle system a location object owns and updates and draws itself (a terrain effect's emitter): not
// in the registry of the scripts' systems.
class ObjectParticles {
public:
    virtual ~ObjectParticles() = default;
    // The emitter's place; the particles already out stay where they are.
    virtual void SetPosition(const Vector3& at) = 0;
    virtual void SetDirection(const Vector3& direction) = 0;
    // The floor of every generator, in world height.
    virtual void SetFloor(float height) = 0;
    // Every generator's light and smoke tints, and (not 0) the colour replacing theirs.
    virtual void SetTints(bool light, bool smoke) = 0;
    virtual void SetColour(uint32_t argb) = 0;
    // One step of dt seconds (0: the frame time).
    virtual void Update(float dt) = 0;
    // Draws the particles with the system's texture; a non-zero tint colours them all, alpha scales them.
    virtual void Render(uint32_t tint, uint8_t alpha) = 0;
    // Emits for ever, or stops emitting (the particles out live on).
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool Emitting() const = 0;
    virtual int LiveCount() const = 0;
    // A copy of the system without its live particles.
    virtual ObjectParticles* Clone() const = 0;
};
