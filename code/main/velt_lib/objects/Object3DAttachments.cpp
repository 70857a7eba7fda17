// Object3D: what rides on the object (models on bones, particle emitters, effects, sounds, model layers), as
// the object asks its attachments for it with its model, its position and its update's passes.

#include <algorithm>
#include <cstring>

#include "anim/AnimModel.h"
#include "audio/SoundSystem.h"
#include "base/CaseFold.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/Paths.h"
#include "graphics/TextureCache.h"
#include "models/AnimEvent.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"

// ---- attached models ----

void Object3D::AttachModelByName(const char* modelFile, const char* childBone, const char* parentBone,
                                 const char* attachName, bool hidden) {
    // Checked before the cache is asked for anything, so no instance is created that would then
    // need freeing.
    if (!model) return;
    ModelInstance* instance = coreModelCache && modelFile ? coreModelCache->CreateModelInstance(modelFile) : nullptr;
    // A model that cannot be made is not attached: nothing would draw it.
    if (!instance) {
        if (console) console->Printf("Object3D: Cannot load the model to attach - %s", modelFile ? modelFile : "");
        return;
    }
    // The new instance is handed over with shared false, so this method must not free it, whether
    // or not the attaching succeeds.
    AttachModelInstance(instance, childBone, parentBone, attachName, false, hidden);
    LoadPendingTextures();
}

// With shared false the call takes the instance over, even when it fails: a caller that gets
// nullptr must not use the pointer again. With shared true the instance stays the caller's concern
// on failure. A returned record means the model is already in the attached list.
AttachedModel* Object3D::AttachModelInstance(ModelInstance* instance, const char* childBone, const char* parentBone,
                                             const char* attachName, bool shared, bool hidden) {
    if (!model || !instance) {
        if (instance && !shared) delete instance;
        return nullptr;
    }
    auto* record = new AttachedModel();
    record->model = instance;
    // The two bones come from different skeletons: childBone is looked up in the model being
    // attached, parentBone in this object's own model. A null name leaves that bone null.
    record->childBone = childBone ? instance->FindBone(childBone) : nullptr;
    record->parentBone = parentBone ? model->FindBone(parentBone) : nullptr;
    if (attachName) record->name = attachName;
    record->hidden = hidden ? 1 : 0;
    record->shared = shared ? 1 : 0;
    record->owner = this;
    attached.AddModel(record);
    // The result is ignored on purpose of the flow: a model with no "idle" animation stays
    // attached, but its record remembers no animation name from this call, so ReplayAttachedAnims
    // passes over it.
    PlayAttachedAnim(record, "idle", 0, 1, 1);
    return record;
}

// For callers that have already found both bones. The instance is treated as shared, so unlike
// AttachModelInstance a failed call never deletes it.
AttachedModel* Object3D::AttachModel(ModelInstance* instance, ModelBone childBone, ModelBone parentBone,
                                     const char* attachName) {
    if (!model || !instance) return nullptr;
    auto* record = new AttachedModel();
    record->model = instance;
    record->childBone = childBone;
    record->parentBone = parentBone;
    if (attachName) record->name = attachName;
    record->shared = 1;
    record->owner = this;
    attached.AddModel(record);
    PlayAttachedAnim(record, "idle", 0, 1, 1);
    return record;
}

// The roles turn round here: this object's model becomes the attached one, and the record goes
// into the carrier's list with the carrier as owner. The handle bone is looked up in this object's
// model, while carrierBone has to come from the carrier's. Since AttachModel marks the record
// shared, both objects refer to one instance. A carrier without a model gives nullptr.
AttachedModel* Object3D::HangModelOn(Object3D& carrier, const char* handleBone, ModelBone carrierBone,
                                     const char* attachName) {
    if (!model) return nullptr;
    return carrier.AttachModel(model, model->FindBone(handleBone), carrierBone, attachName);
}

// The name, limit and speed are stored only after the animation was found and started. A failed
// request therefore leaves the earlier animation playing and remembered, and a null return tells
// the caller nothing changed.
AttachedModel* Object3D::PlayAttachedAnim(AttachedModel* record, const char* name, float blendIn, float limit,
                                          float speed) {
    if (!record || !record->model || !record->model->coreModel || !name) return nullptr;
    // The search uses the carrying object's animation code, so the same name can resolve
    // differently once that code changes.
    ModelAnim* anim = record->model->coreModel->FindAnim(name, 0, animation.Code(), -1, -1);
    if (!anim) return nullptr;
    record->model->PlayAnim(0, anim, blendIn, limit, speed);
    record->animName = name;
    record->animLimit = limit;
    record->animSpeed = speed;
    return record;
}

// Looks every remembered name up again under the object's current animation code and starts the
// result with the stored limit and speed. A record whose lookup fails keeps its name and current
// animation, so a later call can still match it.
void Object3D::ReplayAttachedAnims(float blendIn) {
    for (AttachedModel* record : attached.Models()) {
        if (!record->animName || !record->model || !record->model->coreModel) continue;
        ModelAnim* anim = record->model->coreModel->FindAnim(record->animName->c_str(), 0, animation.Code(), -1, -1);
        if (anim) record->model->PlayAnim(0, anim, blendIn, record->animLimit, record->animSpeed);
    }
}

// ---- particle slots ----

int Object3D::AttachParticleToBone(std::unique_ptr<ObjectEmitter>& emitter, const char* slotName,
                                   const char* boneName) {
    // Without a model there is no bone to carry it: refused like any other slot failure.
    if (!model || !emitter) return -1;
    // A null bone name fills the slot with a null bone. A negative index means the slot was
    // refused.
    const int i = attached.FillSlot(emitter, slotName, boneName ? model->FindBone(boneName) : nullptr);
    if (i >= 0) {
        ParticleSlot& slot = attached.Slot(i);
        // The bone's place is written straight into the emitter, so it starts at the bone and does
        // not wait for a later update to move it there.
        model->GetBonePosition(slot.bone, &slot.emitter->position, &slot.emitter->direction);
    }
    return i;
}

// ---- attached effects ----

void Object3D::UpdateAttachedEffects() {
    if (attached.Effects().empty()) return;
    // Effects of an object off screen for longer than the limit are dropped altogether instead of
    // being moved. At exactly the limit they are still followed.
    if (onScreen.timeOff > kEffectsOffScreenLimit) {
        attached.ClearEffects();
        return;
    }
    attached.FollowEffects(model, position);
}

// ---- static effects ----

StaticFx* Object3D::AddStaticFx(const char* effectClass, const char* effectName, float height, const char* boneName) {
    if (!effectClass) return nullptr;
    // The bone is looked up only when there is both a name and a model; otherwise the record is
    // made with a null bone.
    StaticFx* record =
        attached.AddStaticFx(effectClass, effectName, height, boneName && model ? model->FindBone(boneName) : nullptr);
    WakePasses();
    return record;
}

void Object3D::CopyStaticFx(const Object3D& prototype) {
    attached.CopyStaticFx(prototype.attached, model, prototype.model);
    WakePasses();
}

void Object3D::UpdateStaticFx() { attached.FollowStaticFx(model, position); }

// ---- sounds ----

int Object3D::PlaySound(const char* soundName, uint8_t playValue, float range, float gain, uint8_t loop, int priority) {
    const int soundId = soundSystem.PlayAt(soundName, loop, &position, range, gain, playValue, priority);
    // Zero means no sound was started, so nothing is recorded and the passes are not woken. Other
    // ids are kept for UpdateSounds, which keeps them at the object's position.
    if (soundId == 0) return 0;
    attached.AddSound(soundId);
    WakePasses();
    return soundId;
}

void Object3D::UpdateSounds() { attached.FollowSounds(position); }

// ---- model layers ----

void Object3D::RemoveModelLayer(const char* layerName) {
    // The layers are worked out again only when one was really removed, so an unknown name costs
    // nothing more.
    if (attached.RemoveLayer(layerName)) UpdateModelLayers();
}

void Object3D::RemoveModelLayersWithFlag(uint32_t flag) {
    if (attached.RemoveLayersWithFlag(flag)) UpdateModelLayers();
}

void Object3D::UpdateModelLayers() {
    attached.AdvanceLayers(static_cast<float>(frameClock.actFrameTime), onScreen.shown != 0);
}
