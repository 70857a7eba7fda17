/*
 * Keeps what an object carries: effects, sounds, model layers, attached models and particle
 * emitters. Entries are added by name, id or bone, and the owner's update then calls the follow
 * and advance methods to move them with the object and drop those that have ended. Layers, effect
 * classes, sounds and attached models stay sorted, so lookups use binary search and each insertion
 * has to keep the order. AdvanceLayers picks the current layer that the drawing and the shadow
 * pass read.
 */
#include "objects/ObjectAttachments.h"

#include <algorithm>

#include "anim/AnimModel.h"
#include "audio/SoundSystem.h"
#include "base/CaseFold.h"
#include "foundation/Paths.h"
#include "models/ModelInstance.h"
#include "models/ModelsHooks.h"
#include "objects/ObjectsHooks.h"

namespace {

// Null names sort before every other name.
int CompareAttachName(const std::optional<std::string>& a, const char* b) {
    if (!a) return b ? -1 : 0;
    if (!b) return 1;
    return CompareNoCase(*a, b);
}

// The first record whose name is not below the name (the insertion point before equal names).
std::vector<AttachedModel*>::iterator LowerBound(std::vector<AttachedModel*>& list, const char* name) {
    return std::lower_bound(list.begin(), list.end(), name, [](const AttachedModel* record, const char* key) {
        return CompareAttachName(record->name, key) < 0;
    });
}

// Returns the model to opaque white, so it does not keep the tint or alpha of the object that
// carried it.
void ResetColour(ModelInstance* model) {
    model->appliedColor = 0xFFFFFFFFu;
    for (auto& mesh : model->submeshBuffers)
        for (SubmeshBuffer& buffer : mesh) buffer.SetColour(0xFFFFFFFFu);
}

void FreeRecord(AttachedModel* record) {
    // A shared model belongs to others as well, so only the record goes.
    if (!record->shared) delete record->model;
    delete record;
}

// The effect list deletes the effect once it has finished.
void Release(AttachedFx& record) {
    if (record.effect) record.effect->SetAutoDelete(true);
    record.effect = nullptr;
}

// Asks the effect to finish and kills it only if it refuses. The pointer is dropped either way, so
// a second call does nothing.
void StopEffect(StaticFx& record) {
    if (!record.effect) return;
    if (!record.effect->Finish()) record.effect->SetKill(true);
    record.effect = nullptr;
}

std::vector<ModelLayerRef>::iterator LayerBound(std::vector<ModelLayerRef>& list, const char* name) {
    return std::lower_bound(list.begin(), list.end(), name, [](const ModelLayerRef& r, const char* key) {
        return CompareNoCase(r.layer ? r.layer->name : "", key) < 0;
    });
}

ModelLayerRef* FindLayer(std::vector<ModelLayerRef>& list, const char* name) {
    if (!name) return nullptr;
    // The bound is only where the name would go, so the entry found there must still be compared.
    // The returned pointer is good until the list changes.
    auto it = LayerBound(list, name);
    return it != list.end() && it->layer && EqualNoCase(it->layer->name, name) ? &*it : nullptr;
}

}  // namespace

ObjectAttachments::~ObjectAttachments() {
    // The list owns its records, so whatever is still attached is freed here.
    for (AttachedModel* record : models) FreeRecord(record);
}

// ---- effects that follow the object ----

AttachedFx* ObjectAttachments::AddEffect(ObjectFx* effect, ModelBone bone, float height) {
    if (!effect) return nullptr;
    // Keeps the effect list from deleting an effect this record still points to. Release hands
    // that duty back.
    effect->SetAutoDelete(false);
    effects.push_back({bone, effect, height});
    return &effects.back();
}

void ObjectAttachments::FollowEffects(const ModelInstance* model, const Vector3& position) {
    // The index moves on only past a living effect. After an erase the next record slides into the
    // same place and must be looked at too.
    for (size_t i = 0; i < effects.size();) {
        AttachedFx& record = effects[i];
        bool alive = record.effect && record.effect->IsRunning();
        if (alive) {
            if (record.bone && model) {
                Vector3 at, dir;
                model->GetBonePosition(record.bone, &at, &dir);
                // A height replaces the bone's own y: a model at 10 with height 150 puts the
                // effect at 160, while x and z still follow the bone.
                if (record.height != 0) at.y = model->position.y + record.height;
                record.effect->SetDirection(dir);
                record.effect->SetPosition(at);
            } else {
                // Without a bone the effect stands above the model's position, or above the given
                // position when there is no model.
                const Vector3 base = model ? model->position : position;
                record.effect->SetPosition(base + Vector3{0, record.height, 0});
            }
            ++i;
        } else {
            Release(record);
            effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void ObjectAttachments::MoveEffects(const Vector3& delta) {
    // Only effects marked to move with the model are shifted, and by three quarters of the way: a
    // move of 4 shifts them 3.
    for (AttachedFx& record : effects)
        if (record.effect && record.effect->moveWithModel) record.effect->MoveBy(delta * 0.75f);
}

void ObjectAttachments::ClearEffects() {
    for (AttachedFx& record : effects) Release(record);
    effects.clear();
}

// ---- the definition's effects ----

StaticFx* ObjectAttachments::AddStaticFx(const char* effectClass, const char* effectName, float height,
                                         ModelBone bone) {
    // The class is required and the name optional. This only stores a record; the effect itself is
    // made by StartStaticFx.
    if (!effectClass) return nullptr;
    StaticFx record;
    record.bone = bone;
    record.effectClass = effectClass;
    if (effectName) record.effectName = effectName;
    record.height = height;
    staticEffects.push_back(std::move(record));
    return &staticEffects.back();
}

void ObjectAttachments::CopyStaticFx(const ObjectAttachments& prototype, const ModelInstance* model,
                                     const ModelInstance* prototypeModel) {
    for (const StaticFx& other : prototype.staticEffects) {
        StaticFx record;
        // A bone handle belongs to its own skeleton, so the match is found by bone name. If either
        // skeleton is missing the copy has no bone and is placed by its height.
        if (other.bone && model && model->calModel && prototypeModel && prototypeModel->calModel)
            record.bone = model->FindBone(prototypeModel->calModel->BoneName(other.bone));
        record.effectClass = other.effectClass;
        record.effectName = other.effectName;
        record.height = other.height;
        staticEffects.push_back(std::move(record));
    }
}

void ObjectAttachments::StartStaticFx(const Vector3& at, const Vector3& dir) {
    // Effects come from a hook. Without it, or when it makes nothing for a class, the record stays
    // without an effect and the follow and stop methods pass over it.
    if (!objectEffectHooks.createFx) return;
    for (StaticFx& record : staticEffects) {
        ObjectFx* effect = objectEffectHooks.createFx(record.effectClass.c_str());
        if (!effect) continue;
        effect->attachedToObject = 1;
        effect->Start(at, dir);
        // The record keeps the pointer, so the effect must not delete itself. Call StopStaticFx
        // before starting again, because the pointer is simply overwritten.
        effect->SetAutoDelete(false);
        record.effect = effect;
    }
}

void ObjectAttachments::FollowStaticFx(const ModelInstance* model, const Vector3& position) {
    for (StaticFx& record : staticEffects) {
        // Unlike FollowEffects, this keeps the record of an effect that has finished, since the
        // definition may start it again.
        if (!record.effect || !record.effect->IsRunning()) continue;
        // With a bone the height is not used; it counts only for effects placed from the model or
        // the object.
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

void ObjectAttachments::StopStaticFx() {
    for (StaticFx& record : staticEffects) StopEffect(record);
}

void ObjectAttachments::StopStaticFxByName(const char* effectName) {
    if (!effectName) return;
    // Names must match exactly, case included, and each record with that name is stopped.
    for (StaticFx& record : staticEffects)
        if (record.effectName && *record.effectName == effectName) StopEffect(record);
}

void ObjectAttachments::ClearStaticFx() {
    for (StaticFx& record : staticEffects) {
        // StopEffect empties the record's pointer, so a copy is kept to let the effect list delete
        // the effect afterwards.
        ObjectFx* effect = record.effect;
        StopEffect(record);
        if (effect) effect->SetAutoDelete(true);
    }
    staticEffects.clear();
}

// ---- effect classes ----

EffectClassRef* ObjectAttachments::AddEffectClass(const char* classFile) {
    // Returns null for a class already listed as well as for one that cannot be loaded. The
    // duplicate test comes before the class is fetched, so each record stands for one fetch and
    // one later release.
    if (!classFile) return nullptr;
    std::string key = FileNamePart(classFile, false);
    auto it =
        std::lower_bound(effectClasses.begin(), effectClasses.end(), key,
                         [](const EffectClassRef& r, const std::string& k) { return CompareNoCase(r.key, k) < 0; });
    if (it != effectClasses.end() && EqualNoCase(it->key, key)) return nullptr;
    if (!modelHooks.getFxClass || !modelHooks.getFxClass(classFile, true)) return nullptr;
    return &*effectClasses.insert(it, EffectClassRef{key, classFile});
}

void ObjectAttachments::ClearEffectClasses() {
    // Releases with the same string the class was fetched with, not with the shortened key.
    for (const EffectClassRef& record : effectClasses)
        if (modelHooks.releaseFxClass) modelHooks.releaseFxClass(record.classFile.c_str());
    effectClasses.clear();
}

// ---- sounds ----

void ObjectAttachments::AddSound(int soundId) {
    // The ids form a sorted set: adding 5 to 3 and 9 gives 3, 5, 9, and adding 5 again changes
    // nothing.
    auto it = std::lower_bound(sounds.begin(), sounds.end(), soundId);
    if (it == sounds.end() || *it != soundId) sounds.insert(it, soundId);
}

bool ObjectAttachments::StopSound(int soundId) {
    auto it = std::lower_bound(sounds.begin(), sounds.end(), soundId);
    // A sound this object does not hold is left playing and reported as false.
    if (it == sounds.end() || *it != soundId) return false;
    soundSystem.RemoveSource(soundId);
    sounds.erase(it);
    return true;
}

void ObjectAttachments::FollowSounds(const Vector3& position) {
    // An id whose source no longer takes a position is dropped in the same pass.
    std::erase_if(sounds, [&position](int soundId) { return !soundSystem.SetSourcePosition(soundId, position); });
}

void ObjectAttachments::ClearSounds() {
    for (int soundId : sounds) soundSystem.RemoveSource(soundId);
    sounds.clear();
}

// ---- model layers ----

bool ModelLayerRef::Advance(float seconds) {
    // An end time of zero or below means no end. With an end of 2 the layer is kept at exactly 2
    // and goes once elapsed passes it.
    elapsed += seconds;
    return endTime <= 0 || endTime >= elapsed;
}

float ModelLayerRef::Fade() const {
    if (!layer) return 1.0f;
    // Fades in from the start: with a timeStart of 2, an elapsed 0.5 gives 0.25.
    if (layer->timeStart != 0 && elapsed < layer->timeStart) return elapsed / layer->timeStart;
    const float remaining = endTime - elapsed;
    // Fades out toward the end: with a timeStop of 1 and 0.25 seconds left the result is 0.25. A
    // layer without an end has no fade out.
    if (layer->timeStop != 0 && endTime != 0 && remaining < layer->timeStop) return remaining / layer->timeStop;
    return 1.0f;
}

void ModelLayerRef::Draw(ModelInstance* target, const Matrix4x3& world, float fade) const {
    if (layer) layer->Draw(target, world, elapsed, fade);
}

const ModelLayerRef* ObjectAttachments::FindLayerRef(const ObjectModelLayer* layer) const {
    for (const ModelLayerRef& record : layers)
        if (record.layer == layer) return &record;
    return nullptr;
}

ModelLayerRef* ObjectAttachments::AddLayer(const char* layerName, float duration) {
    if (!layerName) return nullptr;
    ModelLayerRef* record = FindLayer(layers, layerName);
    // A layer already on the object is reused and keeps its elapsed time, so it does not fade in
    // again.
    if (!record) {
        ObjectModelLayer* layer =
            objectEffectHooks.findModelLayer ? objectEffectHooks.findModelLayer(layerName) : nullptr;
        if (!layer) return nullptr;
        record = &*layers.insert(LayerBound(layers, layer->name), ModelLayerRef{layer, 0, 0, 0});
    }
    // The end is on the layer's own clock: 3 seconds in, a duration of 5 ends it at 8. A duration
    // of 0 leaves it without an end.
    record->endTime = duration > 0 ? record->elapsed + duration : duration;
    return record;
}

void ObjectAttachments::EndLayer(const char* layerName) {
    ModelLayerRef* record = FindLayer(layers, layerName);
    if (!record || !record->layer) return;
    // A layer without an end gets a far one, so the minimum below picks the fade out. At 10
    // seconds with a timeStop of 2 it ends at 12, but an end already set at 11 stays, so this
    // cannot prolong a layer.
    const float end = record->endTime > 0 ? record->endTime : 1000000.0f;
    record->endTime = std::min(record->elapsed + record->layer->timeStop, end);
}

bool ObjectAttachments::RemoveLayer(const char* layerName) {
    ModelLayerRef* record = FindLayer(layers, layerName);
    if (!record) return false;
    // Drawing must not go on with a layer the object no longer holds.
    if (currentLayer == record->layer) currentLayer = nullptr;
    layers.erase(layers.begin() + (record - layers.data()));
    return true;
}

bool ObjectAttachments::RemoveLayersWithFlag(uint32_t flag) {
    const size_t before = layers.size();
    std::erase_if(layers, [flag](const ModelLayerRef& r) { return r.layer && r.layer->HasFlag(flag); });
    return layers.size() != before;
}

void ObjectAttachments::ClearLayers() {
    layers.clear();
    currentLayer = nullptr;
}

// Time runs for the layers off screen too, but a current layer is chosen only on screen.
void ObjectAttachments::AdvanceLayers(float t, bool onScreen) {
    currentLayer = nullptr;
    std::erase_if(layers, [t](ModelLayerRef& r) { return !r.Advance(t); });
    if (!onScreen) return;
    int bestLevel = -1000;
    float bestElapsed = 0;
    for (const ModelLayerRef& record : layers) {
        if (!record.layer) continue;
        const int level = record.layer->level;
        // The highest level wins, and among equals the one with the least elapsed time: of two at
        // level 3 with 4 and 1 seconds, the second. Levels of -1000 or less are not chosen.
        if (level > bestLevel || (currentLayer && level == bestLevel && record.elapsed < bestElapsed)) {
            bestLevel = level;
            bestElapsed = record.elapsed;
            currentLayer = record.layer;
        }
    }
}

float ObjectAttachments::LayerFade() const {
    // A layer with this flag uses its own fade. Otherwise the strongest fade of all the layers
    // counts, so 0.2 and 0.8 give 0.8 whichever is current.
    if (currentLayer && currentLayer->HasFlag(ObjectModelLayer::kForceAlpha)) {
        const ModelLayerRef* record = FindLayerRef(currentLayer);
        return record ? record->Fade() : 1.0f;
    }
    float best = 0;
    for (const ModelLayerRef& record : layers) best = std::max(best, record.Fade());
    return best;
}

// ---- attached models ----

void ObjectAttachments::AddModel(AttachedModel* record) {
    record->transparent = transparent;
    // Takes ownership of the record. It goes in before others of the same name, so FindModel
    // returns the newest of them.
    models.insert(LowerBound(models, record->name ? record->name->c_str() : nullptr), record);
}

AttachedModel* ObjectAttachments::FindModel(const char* name) {
    auto it = LowerBound(models, name);
    // A null name matches a record without a name.
    return it != models.end() && CompareAttachName((*it)->name, name) == 0 ? *it : nullptr;
}

// Frees the record as well as unlinking it, and its model unless shared, so the caller's pointer
// is dead afterwards.
void ObjectAttachments::DetachModel(AttachedModel* record) {
    std::erase(models, record);
    if (record) FreeRecord(record);
}

void ObjectAttachments::RemoveModels(const char* name) {
    // A name removes one record, the first match, while null removes them all.
    if (name) {
        auto it = LowerBound(models, name);
        if (it == models.end() || CompareAttachName((*it)->name, name) != 0) return;
        AttachedModel* record = *it;
        models.erase(it);
        // Has to come before the free, as a shared model lives on and would keep this object's
        // colour.
        if (record->model) ResetColour(record->model);
        FreeRecord(record);
        return;
    }
    for (AttachedModel* record : models) {
        if (record->model) ResetColour(record->model);
        FreeRecord(record);
    }
    models.clear();
}

void ObjectAttachments::PlayModelAnim(const char* name, const char* animName, float blendIn, float limit, float speed) {
    AttachedModel* record = FindModel(name);
    if (!record || !record->model || !animName) return;
    record->model->PlayAnimByName(0, animName, blendIn, limit, speed);
    // What was started is kept in the record beside the model; the blend time is not.
    record->animName = animName;
    record->animLimit = limit;
    record->animSpeed = speed;
}

void ObjectAttachments::SetHidden(const char* name, bool hidden) {
    // Here null stands for all the attached models, not for the unnamed one.
    if (!name) {
        for (AttachedModel* record : models) record->hidden = hidden ? 1 : 0;
    } else if (AttachedModel* record = FindModel(name)) {
        record->hidden = hidden ? 1 : 0;
    }
}

// ---- particle slots ----

ParticleSlot* ObjectAttachments::MakeSlots() {
    // The slots are allocated on first use, so objects without emitters do not pay for them.
    if (!slots) slots = std::make_unique<ParticleSlot[]>(kParticleSlots);
    return slots.get();
}

// Reading before any slot exists gives one shared empty slot instead of allocating. The index is
// not checked, so it must stay below kParticleSlots.
const ParticleSlot& ObjectAttachments::Slot(int i) const {
    static const ParticleSlot empty;
    return slots ? slots[i] : empty;
}

// Uses the first free slot and returns its index. The emitter leaves the caller's pointer only on
// success; after -1 the caller still owns it.
int ObjectAttachments::FillSlot(std::unique_ptr<ObjectEmitter>& emitter, const char* slotName, ModelBone bone) {
    if (!emitter || !bone) return -1;
    ParticleSlot* all = MakeSlots();
    for (int i = 0; i < kParticleSlots; ++i) {
        ParticleSlot& slot = all[i];
        if (slot.emitter) continue;
        // Set while the pointer still holds the emitter, which the move below empties.
        emitter->owner = 1;
        if (slotName)
            slot.name = slotName;
        else
            slot.name.reset();
        slot.bone = bone;
        slot.emitter = std::move(emitter);
        ++slotsInUse;
        return i;
    }
    return -1;
}

int ObjectAttachments::FindSlot(const char* slotName) const {
    if (!slotName || !slots) return -1;
    for (int i = 0; i < kParticleSlots; ++i)
        if (slots[i].name && *slots[i].name == slotName) return i;
    return -1;
}

void ObjectAttachments::ClearSlot(int i) {
    if (i < 0 || i >= kParticleSlots || !slots) return;
    // Tested before the reset, so clearing an empty slot does not lower the count.
    if (slots[i].emitter && slotsInUse > 0) --slotsInUse;
    slots[i].emitter.reset();
    slots[i].name.reset();
    slots[i].bone = nullptr;
}

void ObjectAttachments::StartSlot(int i, double time) {
    if (i < 0 || i >= kParticleSlots || !slots || !slots[i].emitter) return;
    slots[i].emitter->Start(time);
}

void ObjectAttachments::StopSlot(int i) {
    if (i < 0 || i >= kParticleSlots || !slots || !slots[i].emitter) return;
    // Stopping leaves the emitter in its slot, so StartSlot can run it again.
    slots[i].emitter->Stop();
}

void ObjectAttachments::ClearSlots() {
    if (!slots) return;
    // The array itself stays allocated for later use.
    for (int i = 0; i < kParticleSlots; ++i) ClearSlot(i);
}
