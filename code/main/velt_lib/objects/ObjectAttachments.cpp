#include "objects/ObjectAttachments.h"

#include <algorithm>

#include "base/CaseFold.h"
#include "models/ModelInstance.h"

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

void ResetColour(ModelInstance* model) {
    model->appliedColor = 0xFFFFFFFFu;
    for (auto& mesh : model->submeshBuffers)
        for (SubmeshBuffer& buffer : mesh) buffer.SetColour(0xFFFFFFFFu);
}

void FreeRecord(AttachedModel* record) {
    if (!record->shared) delete record->model;
    delete record;
}

}  // namespace

ObjectAttachments::~ObjectAttachments() {
    for (AttachedModel* record : models) FreeRecord(record);
}

// ---- attached models ----

void ObjectAttachments::AddModel(AttachedModel* record) {
    record->transparent = transparent;
    models.insert(LowerBound(models, record->name ? record->name->c_str() : nullptr), record);
}

AttachedModel* ObjectAttachments::FindModel(const char* name) {
    auto it = LowerBound(models, name);
    return it != models.end() && CompareAttachName((*it)->name, name) == 0 ? *it : nullptr;
}

void ObjectAttachments::DetachModel(AttachedModel* record) {
    std::erase(models, record);
    if (record) FreeRecord(record);
}

void ObjectAttachments::RemoveModels(const char* name) {
    if (name) {
        auto it = LowerBound(models, name);
        if (it == models.end() || CompareAttachName((*it)->name, name) != 0) return;
        AttachedModel* record = *it;
        models.erase(it);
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

void ObjectAttachments::SetHidden(const char* name, bool hidden) {
    if (!name) {
        for (AttachedModel* record : models) record->hidden = hidden ? 1 : 0;
    } else if (AttachedModel* record = FindModel(name)) {
        record->hidden = hidden ? 1 : 0;
    }
}

// ---- particle slots ----

int ObjectAttachments::FillSlot(std::unique_ptr<ObjectEmitter>& emitter, const char* slotName, ModelBone bone) {
    if (!emitter || !bone) return -1;
    for (int i = 0; i < kParticleSlots; ++i) {
        ParticleSlot& slot = slots[i];
        if (slot.emitter) continue;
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
    if (!slotName) return -1;
    for (int i = 0; i < kParticleSlots; ++i)
        if (slots[i].name && *slots[i].name == slotName) return i;
    return -1;
}

void ObjectAttachments::ClearSlot(int i) {
    if (i < 0 || i >= kParticleSlots) return;
    if (slots[i].emitter && slotsInUse > 0) --slotsInUse;
    slots[i].emitter.reset();
    slots[i].name.reset();
    slots[i].bone = nullptr;
}

void ObjectAttachments::ClearSlots() {
    for (int i = 0; i < kParticleSlots; ++i) ClearSlot(i);
}
