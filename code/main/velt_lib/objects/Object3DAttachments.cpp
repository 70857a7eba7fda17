// Object3D: what rides on the object: models on bones, particle emitters, effects, sounds, model layers.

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

namespace {

// The effect list deletes the effect once it has finished.
void Release(AttachedFx& record) {
    if (record.effect) record.effect->SetAutoDelete(true);
    record.effect = nullptr;
}

void StopEffect(StaticFx& record) {
    if (!record.effect) return;
    if (!record.effect->Finish()) record.effect->SetKill(true);
    record.effect = nullptr;
}

}  // namespace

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

void Object3D::StartParticleSlot(int slot, double time) {
    if (slot < 0 || slot >= kParticleSlots || !attached.Slot(slot).emitter) return;
    attached.Slot(slot).emitter->Start(time);
}

void Object3D::StopParticleSlot(int slot) {
    if (slot < 0 || slot >= kParticleSlots || !attached.Slot(slot).emitter) return;
    attached.Slot(slot).emitter->Stop();
}

// ---- attached effects ----

AttachedFx* Object3D::AttachEffect(ObjectFx* effect, ModelBone bone, float height) {
    if (!effect) return nullptr;
    effect->SetAutoDelete(false);
    attachedEffects.push_back({bone, effect, height});
    WakePasses();
    return &attachedEffects.back();
}

void Object3D::UpdateAttachedEffects() {
    if (attachedEffects.empty()) return;
    if (timeOffScreen > kEffectsOffScreenLimit) {
        ClearAttachedEffects();
        return;
    }
    for (size_t i = 0; i < attachedEffects.size();) {
        AttachedFx& record = attachedEffects[i];
        bool alive = record.effect && record.effect->IsRunning();
        if (alive) {
            if (record.bone && model) {
                Vector3 at, dir;
                model->GetBonePosition(record.bone, &at, &dir);
                if (record.height != 0) at.y = model->position.y + record.height;
                record.effect->SetDirection(dir);
                record.effect->SetPosition(at);
            } else {
                const Vector3 base = model ? model->position : position;
                record.effect->SetPosition(base + Vector3{0, record.height, 0});
            }
            ++i;
        } else {
            Release(record);
            attachedEffects.erase(attachedEffects.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void Object3D::MoveAttachedEffects(const Vector3& delta) {
    for (AttachedFx& record : attachedEffects)
        if (record.effect && record.effect->moveWithModel) record.effect->MoveBy(delta * 0.75f);
}

void Object3D::ClearAttachedEffects() {
    for (AttachedFx& record : attachedEffects) Release(record);
    attachedEffects.clear();
}

// ---- static effects ----

StaticFx* Object3D::AddStaticFx(const char* effectClass, const char* effectName, float height, const char* boneName) {
    if (!effectClass) return nullptr;
    StaticFx record;
    record.bone = boneName && model ? model->FindBone(boneName) : nullptr;
    record.effectClass = effectClass;
    if (effectName) record.effectName = effectName;
    record.height = height;
    staticEffects.push_back(std::move(record));
    WakePasses();
    return &staticEffects.back();
}

void Object3D::CopyStaticFx(const Object3D& prototype) {
    for (const StaticFx& other : prototype.staticEffects) {
        StaticFx record;
        if (other.bone && model && model->calModel && prototype.model && prototype.model->calModel)
            record.bone = model->FindBone(prototype.model->calModel->BoneName(other.bone));
        record.effectClass = other.effectClass;
        record.effectName = other.effectName;
        record.height = other.height;
        staticEffects.push_back(std::move(record));
    }
    WakePasses();
}

void Object3D::StartStaticFx(const Vector3& at, const Vector3& dir) {
    if (!objectEffectHooks.createFx) return;
    for (StaticFx& record : staticEffects) {
        ObjectFx* effect = objectEffectHooks.createFx(record.effectClass.c_str());
        if (!effect) continue;
        effect->attachedToObject = 1;
        effect->Start(at, dir);
        effect->SetAutoDelete(false);
        record.effect = effect;
    }
}

void Object3D::UpdateStaticFx() {
    for (StaticFx& record : staticEffects) {
        if (!record.effect || !record.effect->IsRunning()) continue;
        if (record.bone && model) {
            Vector3 at, dir;
            model->GetBonePosition(record.bone, &at, &dir);
            record.effect->SetDirection(dir);
            record.effect->MoveTo(at);
        } else {
            const Vector3 base = model ? model->position : position;
            record.effect->MoveTo(base + Vector3{0, record.height, 0});
        }
    }
}

void Object3D::StopStaticFx() {
    for (StaticFx& record : staticEffects) StopEffect(record);
}

void Object3D::StopEffectsByName(const char* effectName) {
    if (!effectName) return;
    for (StaticFx& record : staticEffects)
        if (record.effectName && *record.effectName == effectName) StopEffect(record);
}

void Object3D::ClearStaticFx() {
    for (StaticFx& record : staticEffects) {
        ObjectFx* effect = record.effect;
        StopEffect(record);
        if (effect) effect->SetAutoDelete(true);
    }
    staticEffects.clear();
}

// ---- effect classes ----

EffectClassRef* Object3D::AddEffectClass(const char* classFile) {
    if (!classFile) return nullptr;
    std::string key = FileNamePart(classFile, false);
    auto it =
        std::lower_bound(effectClasses.begin(), effectClasses.end(), key,
                         [](const EffectClassRef& r, const std::string& k) { return CompareNoCase(r.key, k) < 0; });
    if (it != effectClasses.end() && EqualNoCase(it->key, key)) return nullptr;
    if (!modelHooks.getFxClass || !modelHooks.getFxClass(classFile, true)) return nullptr;
    return &*effectClasses.insert(it, EffectClassRef{key, classFile});
}

void Object3D::ClearEffectClasses() {
    for (const EffectClassRef& record : effectClasses)
        if (modelHooks.releaseFxClass) modelHooks.releaseFxClass(record.classFile.c_str());
    effectClasses.clear();
}

// ---- sounds ----

int Object3D::PlaySound(const char* soundName, uint8_t playValue, float range, float gain, uint8_t loop, int priority) {
    const int soundId = soundSystem.PlayAt(soundName, loop, &position, range, gain, playValue, priority);
    if (soundId == 0) return 0;
    auto it = std::lower_bound(sounds.begin(), sounds.end(), soundId);
    if (it == sounds.end() || *it != soundId) sounds.insert(it, soundId);
    WakePasses();
    return soundId;
}

bool Object3D::StopSound(int soundId) {
    auto it = std::lower_bound(sounds.begin(), sounds.end(), soundId);
    if (it == sounds.end() || *it != soundId) return false;
    soundSystem.RemoveSource(soundId);
    sounds.erase(it);
    return true;
}

void Object3D::UpdateSounds() {
    std::erase_if(sounds, [this](int soundId) { return !soundSystem.SetSourcePosition(soundId, position); });
}

void Object3D::ClearSounds() {
    for (int soundId : sounds) soundSystem.RemoveSource(soundId);
    sounds.clear();
}

// ---- model layers ----

bool ModelLayerRef::Advance(float seconds) {
    elapsed += seconds;
    return endTime <= 0 || endTime >= elapsed;
}

float ModelLayerRef::Fade() const {
    if (!layer) return 1.0f;
    if (layer->timeStart != 0 && elapsed < layer->timeStart) return elapsed / layer->timeStart;
    const float remaining = endTime - elapsed;
    if (layer->timeStop != 0 && endTime != 0 && remaining < layer->timeStop) return remaining / layer->timeStop;
    return 1.0f;
}

void ModelLayerRef::Draw(ModelInstance* target, const Matrix4x3& world, float fade) const {
    if (layer) layer->Draw(target, world, elapsed, fade);
}

namespace {

std::vector<ModelLayerRef>::iterator LayerBound(std::vector<ModelLayerRef>& list, const char* name) {
    return std::lower_bound(list.begin(), list.end(), name, [](const ModelLayerRef& r, const char* key) {
        return CompareNoCase(r.layer ? r.layer->name : "", key) < 0;
    });
}

ModelLayerRef* FindLayer(std::vector<ModelLayerRef>& list, const char* name) {
    if (!name) return nullptr;
    auto it = LayerBound(list, name);
    return it != list.end() && it->layer && EqualNoCase(it->layer->name, name) ? &*it : nullptr;
}

}  // namespace

const ModelLayerRef* Object3D::FindLayerRef(const ObjectModelLayer* layer) const {
    for (const ModelLayerRef& record : modelLayers)
        if (record.layer == layer) return &record;
    return nullptr;
}

ModelLayerRef* Object3D::AddModelLayer(const char* layerName, float duration) {
    if (!layerName) return nullptr;
    ModelLayerRef* record = FindLayer(modelLayers, layerName);
    if (!record) {
        ObjectModelLayer* layer =
            objectEffectHooks.findModelLayer ? objectEffectHooks.findModelLayer(layerName) : nullptr;
        if (!layer) return nullptr;
        record = &*modelLayers.insert(LayerBound(modelLayers, layer->name), ModelLayerRef{layer, 0, 0, 0});
    }
    record->endTime = duration > 0 ? record->elapsed + duration : duration;
    WakePasses();
    return record;
}

void Object3D::EndModelLayer(const char* layerName) {
    ModelLayerRef* record = FindLayer(modelLayers, layerName);
    if (!record || !record->layer) return;
    const float end = record->endTime > 0 ? record->endTime : 1000000.0f;
    record->endTime = std::min(record->elapsed + record->layer->timeStop, end);
}

void Object3D::RemoveModelLayer(const char* layerName) {
    ModelLayerRef* record = FindLayer(modelLayers, layerName);
    if (!record) return;
    if (currentLayer == record->layer) currentLayer = nullptr;
    modelLayers.erase(modelLayers.begin() + (record - modelLayers.data()));
    UpdateModelLayers();
}

void Object3D::RemoveModelLayersWithFlag(uint32_t flag) {
    const size_t before = modelLayers.size();
    std::erase_if(modelLayers, [flag](const ModelLayerRef& r) { return r.layer && r.layer->HasFlag(flag); });
    if (modelLayers.size() != before) UpdateModelLayers();
}

void Object3D::ClearModelLayers() {
    modelLayers.clear();
    currentLayer = nullptr;
}

void Object3D::UpdateModelLayers() {
    currentLayer = nullptr;
    const float t = static_cast<float>(frameClock.actFrameTime);
    std::erase_if(modelLayers, [t](ModelLayerRef& r) { return !r.Advance(t); });
    if (!onScreen) return;
    int bestLevel = -1000;
    float bestElapsed = 0;
    for (const ModelLayerRef& record : modelLayers) {
        if (!record.layer) continue;
        const int level = record.layer->level;
        if (level > bestLevel || (currentLayer && level == bestLevel && record.elapsed < bestElapsed)) {
            bestLevel = level;
            bestElapsed = record.elapsed;
            currentLayer = record.layer;
        }
    }
}

float Object3D::LayerFade() const {
    if (currentLayer && currentLayer->HasFlag(ObjectModelLayer::kForceAlpha)) {
        const ModelLayerRef* record = FindLayerRef(currentLayer);
        return record ? record->Fade() : 1.0f;
    }
    float best = 0;
    for (const ModelLayerRef& record : modelLayers) best = std::max(best, record.Fade());
    return best;
}
