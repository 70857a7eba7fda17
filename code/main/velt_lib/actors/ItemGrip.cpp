/*
 * Turns a parcon list into the bone names of a grip and the bones a model has for them. Load files
 * each sub-model through SetSubModel, which keeps the order that FindSubModel's binary search
 * relies on. Names stay beside the bones so that CopyFor can look them up in another model.
 */
#include "actors/ItemGrip.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "foundation/Parcon.h"

namespace {

// With no model the names are still kept, so CopyFor can find the bones later.
ModelBone BoneOf(const ModelInstance* model, const std::string& name) {
    return model && !name.empty() ? model->FindBone(name.c_str()) : nullptr;
}

bool NameBefore(const GripSubModel& entry, const char* name) { return strcasecmp(entry.name.c_str(), name) < 0; }

}  // namespace

void ItemGrip::Load(const ParconList* list, const ModelInstance* model) {
    ParconCursor items(list);
    items.Next();  // the item type name
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key) continue;
        if (std::strcmp(key, "mainModel") == 0) {
            const char* bone = values.NextString(false, nullptr);
            mainBoneName = bone ? bone : "";
            mainBone = BoneOf(model, mainBoneName);
        } else if (std::strcmp(key, "subModel") == 0) {
            const char* name = values.NextString(false, nullptr);
            const char* bone = values.NextString(false, nullptr);
            if (name) SetSubModel(name, bone, model);
        }
    }
}

// The name must not be null; Load checks this first.
void ItemGrip::SetSubModel(const char* name, const char* boneName, const ModelInstance* model) {
    // With "blade" and "hilt" stored, "Grip" goes in between them, while "HILT" stops at "hilt"
    // and replaces it, spelling included.
    auto at = std::lower_bound(subModels.begin(), subModels.end(), name, NameBefore);
    GripSubModel entry{name, boneName ? boneName : "", nullptr};
    entry.bone = BoneOf(model, entry.boneName);
    if (at != subModels.end() && strcasecmp(at->name.c_str(), name) == 0) {
        *at = std::move(entry);
    } else {
        subModels.insert(at, std::move(entry));
    }
}

// The pointer holds only until SetSubModel next inserts, which may move the entries.
const GripSubModel* ItemGrip::FindSubModel(const char* name) const {
    if (!name) return nullptr;
    auto at = std::lower_bound(subModels.begin(), subModels.end(), name, NameBefore);
    return at != subModels.end() && strcasecmp(at->name.c_str(), name) == 0 ? &*at : nullptr;
}

std::unique_ptr<ItemGrip> ItemGrip::CopyFor(const ModelInstance* model) const {
    auto copy = std::make_unique<ItemGrip>(itemType);
    copy->mainBoneName = mainBoneName;
    copy->mainBone = BoneOf(model, mainBoneName);
    copy->subModels = subModels;
    // Until this loop the copied entries still hold the source model's bones.
    for (GripSubModel& entry : copy->subModels) entry.bone = BoneOf(model, entry.boneName);
    return copy;
}
