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
    if (!model) return;
    ModelInstance* instance = coreModelCache && modelFile ? coreModelCache->CreateModelInstance(modelFile) : nullptr;
    // A model that cannot be made is not attached: nothing would draw it.
    if (!instance) {
        if (console) console->Printf("Object3D: Cannot load the model to attach - %s", modelFile ? modelFile : "");
        return;
    }
    AttachModelInstance(instance, childBone, parentBone, attachName, false, hidden);
    LoadPendingTextures();
}

AttachedModel* Object3D::AttachModelInstance(ModelInstance* instance, const char* childBone, const char* parentBone,
                                             const char* attachName, bool shared, bool hidden) {
    if (!model || !instance) {
        if (instance && !shared) delete instance;
        return nullptr;
    }
    auto* record = new AttachedModel();
    record->model = instance;
    record->childBone = childBone ? instance->FindBone(childBone) : nullptr;
    record->parentBone = parentBone ? model->FindBone(parentBone) : nullptr;
    if (attachName) record->name = attachName;
    record->hidden = hidden ? 1 : 0;
    record->shared = shared ? 1 : 0;
    record->owner = this;
    attached.AddModel(record);
    PlayAttachedAnim(record, "idle", 0, 1, 1);
    return record;
}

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

AttachedModel* Object3D::HangModelOn(Object3D& carrier, const char* handleBone, ModelBone carrierBone,
                                     const char* attachName) {
    if (!model) return nullptr;
    return carrier.AttachModel(model, model->FindBone(handleBone), carrierBone, attachName);
}

void Object3D::DetachModel(AttachedModel* record) { attached.DetachModel(record); }

void Object3D::RemoveAttachedModel(const char* attachName) { attached.RemoveModels(attachName); }

void Object3D::HideAttachedModel(const char* attachName) { attached.SetHidden(attachName, true); }

void Object3D::RevealAttachedModel(const char* attachName) { attached.SetHidden(attachName, false); }

AttachedModel* Object3D::PlayAttachedAnim(AttachedModel* record, const char* name, float blendIn, float limit,
                                          float speed) {
    if (!record || !record->model || !record->model->coreModel || !name) return nullptr;
    ModelAnim* anim = record->model->coreModel->FindAnim(name, 0, animation.Code(), -1, -1);
    if (!anim) return nullptr;
    record->model->PlayAnim(0, anim, blendIn, limit, speed);
    record->animName = name;
    record->animLimit = limit;
    record->animSpeed = speed;
    return record;
}

void Object3D::ReplayAttachedAnims(float blendIn) {
    for (AttachedModel* record : attached.Models()) {
        if (!record->animName || !record->model || !record->model->coreModel) continue;
        ModelAnim* anim = record->model->coreModel->FindAnim(record->animName->c_str(), 0, animation.Code(), -1, -1);
        if (anim) record->model->PlayAnim(0, anim, blendIn, record->animLimit, record->animSpeed);
    }
}

void Object3D::AnimAttachedModel(const char* attachName, const char* name, float blendIn, float limit, float speed) {
    AttachedModel* record = attached.FindModel(attachName);
    if (!record || !record->model || !name) return;
    record->model->PlayAnimByName(0, name, blendIn, limit, speed);
    record->animName = name;
    record->animLimit = limit;
    record->animSpeed = speed;
}

// ---- particle slots ----

int Object3D::AttachParticleToBone(std::unique_ptr<ObjectEmitter>& emitter, const char* slotName,
                                   const char* boneName) {
    // Without a model there is no bone to carry it: refused like any other slot failure.
    if (!model || !emitter) return -1;
    const int i = attached.FillSlot(emitter, slotName, boneName ? model->FindBone(boneName) : nullptr);
    if (i >= 0) {
        ParticleSlot& slot = attached.Slot(i);
        model->GetBonePosition(slot.bone, &slot.emitter->position, &slot.emitter->direction);
    }
    return i;
}

int Object3D::FindParticleSlot(const char* slotName) const { return attached.FindSlot(slotName); }

void Object3D::ClearParticleSlot(int slot) { attached.ClearSlot(slot); }

void Object3D::ClearParticleSlots() { attached.ClearSlots(); }

void Object3D::StartParticleSlot(int slot, double time) { attached.StartSlot(slot, time); }

void Object3D::StopParticleSlot(int slot) { attached.StopSlot(slot); }

// ---- attached effects ----

AttachedFx* Object3D::AttachEffect(ObjectFx* effect, ModelBone bone, float height) {
    AttachedFx* record = attached.AddEffect(effect, bone, height);
    if (record) WakePasses();
    return record;
}

void Object3D::UpdateAttachedEffects() {
    if (attached.Effects().empty()) return;
    if (timeOffScreen > kEffectsOffScreenLimit) {
        attached.ClearEffects();
        return;
    }
    attached.FollowEffects(model, position);
}

void Object3D::MoveAttachedEffects(const Vector3& delta) { attached.MoveEffects(delta); }

void Object3D::ClearAttachedEffects() { attached.ClearEffects(); }

// ---- static effects ----

StaticFx* Object3D::AddStaticFx(const char* effectClass, const char* effectName, float height, const char* boneName) {
    if (!effectClass) return nullptr;
    StaticFx* record =
        attached.AddStaticFx(effectClass, effectName, height, boneName && model ? model->FindBone(boneName) : nullptr);
    WakePasses();
    return record;
}

void Object3D::CopyStaticFx(const Object3D& prototype) {
    attached.CopyStaticFx(prototype.attached, model, prototype.model);
    WakePasses();
}

void Object3D::StartStaticFx(const Vector3& at, const Vector3& dir) { attached.StartStaticFx(at, dir); }

void Object3D::UpdateStaticFx() { attached.FollowStaticFx(model, position); }

void Object3D::StopStaticFx() { attached.StopStaticFx(); }

void Object3D::StopEffectsByName(const char* effectName) { attached.StopStaticFxByName(effectName); }

void Object3D::ClearStaticFx() { attached.ClearStaticFx(); }

// ---- effect classes ----

EffectClassRef* Object3D::AddEffectClass(const char* classFile) { return attached.AddEffectClass(classFile); }

void Object3D::ClearEffectClasses() { attached.ClearEffectClasses(); }

// ---- sounds ----

int Object3D::PlaySound(const char* soundName, uint8_t playValue, float range, float gain, uint8_t loop, int priority) {
    const int soundId = soundSystem.PlayAt(soundName, loop, &position, range, gain, playValue, priority);
    if (soundId == 0) return 0;
    attached.AddSound(soundId);
    WakePasses();
    return soundId;
}

bool Object3D::StopSound(int soundId) { return attached.StopSound(soundId); }

void Object3D::UpdateSounds() { attached.FollowSounds(position); }

void Object3D::ClearSounds() { attached.ClearSounds(); }

// ---- model layers ----

ModelLayerRef* Object3D::AddModelLayer(const char* layerName, float duration) {
    ModelLayerRef* record = attached.AddLayer(layerName, duration);
    if (record) WakePasses();
    return record;
}

void Object3D::EndModelLayer(const char* layerName) { attached.EndLayer(layerName); }

void Object3D::RemoveModelLayer(const char* layerName) {
    if (attached.RemoveLayer(layerName)) UpdateModelLayers();
}

void Object3D::RemoveModelLayersWithFlag(uint32_t flag) {
    if (attached.RemoveLayersWithFlag(flag)) UpdateModelLayers();
}

void Object3D::ClearModelLayers() { attached.ClearLayers(); }

void Object3D::UpdateModelLayers() {
    attached.AdvanceLayers(static_cast<float>(frameClock.actFrameTime), onScreen != 0);
}
