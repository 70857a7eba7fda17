#pragma once
// What rides on an object: the effects that follow it (on a bone or at a height), the effects its definition
// starts with it, the effect classes it keeps loaded, the sounds it plays where it stands, the model layers
// drawn over it, the models attached to its bones (owned unless shared, kept in name order without regard to
// case, drawn transparent when the definition says so) and the particle slots, each holding an emitter on a
// bone. The part keeps the lists and their rules; the object hands it its model and position where a rule
// needs them, and wakes its update when something is added.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "objects/ObjectEffects.h"

class ModelInstance;
struct AnimBoneHandle;
using ModelBone = AnimBoneHandle*;

struct AttachedFx {
    ModelBone bone = nullptr;
    ObjectFx* effect = nullptr;  // the effect list owns it
    float height = 0;
};

struct StaticFx {
    ModelBone bone = nullptr;
    std::string effectClass;
    float height = 0;
    ObjectFx* effect = nullptr;
    std::optional<std::string> effectName;
};

struct EffectClassRef {
    std::string key;  // the class file's name without folder and extension
    std::string classFile;
};

struct ModelLayerRef {
    ObjectModelLayer* layer = nullptr;
    float endTime = 0;  // 0 or less: no end
    float elapsed = 0;
    uint8_t persistent = 0;  // from the definition: survives copying

    // Alive while there is no end or it has not passed.
    bool Advance(float seconds);
    float Fade() const;
    void Draw(ModelInstance* model, const Matrix4x3& world, float fade) const;
};

// A model carried on a bone of the object's model.
struct AttachedModel {
    ModelInstance* model = nullptr;  // owned unless shared
    ModelBone childBone = nullptr;   // the attached model's bone fixed to the parent bone
    ModelBone parentBone = nullptr;  // the object's bone that carries it
    std::optional<std::string> name;
    std::optional<std::string> animName;
    float animLimit = 0, animSpeed = 0;
    uint8_t hidden = 0;
    uint8_t transparent = 0;
    uint8_t shared = 0;  // belongs to someone else and is never deleted here
    class Object3D* owner = nullptr;
    std::vector<AttachedModel*> subAttachments;  // not owned: filled and freed by their maker
};

struct ParticleSlot {
    std::optional<std::string> name;
    std::unique_ptr<ObjectEmitter> emitter;
    ModelBone bone = nullptr;
};

class ObjectAttachments {
public:
    static constexpr int kParticleSlots = 10;

    ObjectAttachments() = default;
    ~ObjectAttachments();
    ObjectAttachments(const ObjectAttachments&) = delete;
    ObjectAttachments& operator=(const ObjectAttachments&) = delete;

    // Whether any effect, sound or layer rides on the object: the object's update passes over them all
    // while none does.
    bool AnyRunning() const {
        return !effects.empty() || !staticEffects.empty() || !sounds.empty() || !layers.empty() || currentLayer;
    }

    // ---- effects that follow the object ----
    const std::vector<AttachedFx>& Effects() const { return effects; }
    // Takes the effect (the effect list keeps it and deletes it only once it is released here).
    AttachedFx* AddEffect(ObjectFx* effect, ModelBone bone, float height);
    // Moves each running effect to its bone on the model (its height, when it has one, above the model's
    // foot), or, without a bone, to the model's place (the object's position without a model) raised by its
    // height; releases the finished ones.
    void FollowEffects(const ModelInstance* model, const Vector3& position);
    // Carries the effects that move with the model three quarters of the way.
    void MoveEffects(const Vector3& delta);
    // Releases every effect to the effect list, which deletes it once it has finished.
    void ClearEffects();

    // ---- the definition's effects, started with the object ----
    const std::vector<StaticFx>& StaticEffects() const { return staticEffects; }
    StaticFx* AddStaticFx(const char* effectClass, const char* effectName, float height, ModelBone bone);
    // Takes the prototype's list, its bones found again on the model by their names.
    void CopyStaticFx(const ObjectAttachments& prototype, const ModelInstance* model,
                      const ModelInstance* prototypeModel);
    void StartStaticFx(const Vector3& at, const Vector3& direction);
    void FollowStaticFx(const ModelInstance* model, const Vector3& position);
    void StopStaticFx();
    void StopStaticFxByName(const char* effectName);
    void ClearStaticFx();

    // ---- effect classes the object keeps loaded ----
    const std::vector<EffectClassRef>& EffectClasses() const { return effectClasses; }
    // Loads the class and keeps it, once for each name without regard to case; null when it is kept already
    // or cannot be loaded.
    EffectClassRef* AddEffectClass(const char* classFile);
    void ClearEffectClasses();

    // ---- sounds played where the object stands ----
    const std::vector<int>& Sounds() const { return sounds; }  // ascending
    void AddSound(int soundId);
    // Stops the sound when it is one of the object's.
    bool StopSound(int soundId);
    // Moves the sounds to the position and forgets those that have ended.
    void FollowSounds(const Vector3& position);
    void ClearSounds();
    std::vector<int>& EditSounds() { return sounds; }

    // ---- model layers ----
    const std::vector<ModelLayerRef>& Layers() const { return layers; }  // by layer name without regard to case
    std::vector<ModelLayerRef>& EditLayers() { return layers; }
    // The layer drawn over the model: one of Layers(), or none.
    ObjectModelLayer* CurrentLayer() const { return currentLayer; }
    void SetCurrentLayer(ObjectModelLayer* layer) { currentLayer = layer; }
    // Finds the layer by name and keeps it (once), to end after duration seconds from now (0 or less: never);
    // null when there is no such layer.
    ModelLayerRef* AddLayer(const char* layerName, float duration);
    // Has the layer fade out from now.
    void EndLayer(const char* layerName);
    // True when a layer was taken out.
    bool RemoveLayer(const char* layerName);
    bool RemoveLayersWithFlag(uint32_t flag);
    void ClearLayers();
    // Ages the layers, drops those past their end and, for an object on screen, makes the highest level the
    // current layer (the youngest among equals).
    void AdvanceLayers(float seconds, bool onScreen);
    // The fade of the current layer when it forces its alpha, else the strongest fade of any layer.
    float LayerFade() const;
    const ModelLayerRef* FindLayerRef(const ObjectModelLayer* layer) const;

    // ---- attached models ----
    const std::vector<AttachedModel*>& Models() const { return models; }
    // Takes the record, placed before the records of an equal name; it draws transparent when the
    // attachments do.
    void AddModel(AttachedModel* record);
    // The record of that name, or null (one of several equal names).
    AttachedModel* FindModel(const char* name);
    // Takes the record out and frees it (its model unless shared).
    void DetachModel(AttachedModel* record);
    // Frees the record of that name (null: every record), its model's colour reset to opaque white first.
    void RemoveModels(const char* name);
    // Plays the animation on the model of the record of that name (one of several equal names) and keeps it
    // as the record's, to be played again (see Object3D::ReplayAttachedAnims); nothing without such a record.
    void PlayModelAnim(const char* name, const char* animName, float blendIn, float limit, float speed);
    // Hides or shows the record of that name (null: every record).
    void SetHidden(const char* name, bool hidden);
    bool Transparent() const { return transparent != 0; }
    void SetTransparent(bool value) { transparent = value ? 1 : 0; }

    // ---- particle slots ----
    // The slot (0..kParticleSlots-1), made with the others when the object has none yet; read, an empty slot
    // while it has none.
    ParticleSlot& Slot(int i) { return MakeSlots()[i]; }
    const ParticleSlot& Slot(int i) const;
    void StartSlot(int i, double time);
    void StopSlot(int i);
    // Whether any slot holds an emitter: the update walks the slots only when one does.
    bool AnySlotInUse() const { return slotsInUse > 0; }
    // Puts the emitter into the first empty slot on the bone; the slot's number, or -1 (the emitter stays
    // with the caller) when no slot is empty or there is no bone.
    int FillSlot(std::unique_ptr<ObjectEmitter>& emitter, const char* slotName, ModelBone bone);
    // The slot of that name (compared with case), or -1.
    int FindSlot(const char* slotName) const;
    // Frees the slot's emitter and forgets its name and bone; a number out of range does nothing.
    void ClearSlot(int i);
    void ClearSlots();

private:
    // What the object's update asks about first, together.
    std::vector<AttachedFx> effects;
    std::vector<StaticFx> staticEffects;
    std::vector<int> sounds;                   // ascending
    std::vector<ModelLayerRef> layers;         // sorted by layer name without regard to case
    ObjectModelLayer* currentLayer = nullptr;  // the layer of one of layers, or none
    int slotsInUse = 0;
    uint8_t transparent = 0;
    std::vector<AttachedModel*> models;
    std::vector<EffectClassRef> effectClasses;
    ParticleSlot* MakeSlots();

    // Made when the first emitter comes: few objects carry one, and the slots are large.
    std::unique_ptr<ParticleSlot[]> slots;
};
