#pragma once
// What rides on an object's bones: the models attached to them (owned unless shared, kept in name order
// without regard to case, drawn transparent when the definition says so) and the particle slots, each
// holding an emitter on a bone.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "objects/ObjectEffects.h"

class ModelInstance;
struct AnimBoneHandle;
using ModelBone = AnimBoneHandle*;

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
    // Hides or shows the record of that name (null: every record).
    void SetHidden(const char* name, bool hidden);
    bool Transparent() const { return transparent != 0; }
    void SetTransparent(bool value) { transparent = value ? 1 : 0; }

    // ---- particle slots ----
    ParticleSlot& Slot(int i) { return slots[i]; }
    const ParticleSlot& Slot(int i) const { return slots[i]; }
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
    std::vector<AttachedModel*> models;
    uint8_t transparent = 0;
    ParticleSlot slots[kParticleSlots];
    int slotsInUse = 0;
};
