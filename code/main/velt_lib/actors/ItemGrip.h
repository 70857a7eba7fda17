#pragma once
// How an actor holds the items of one item type: the bone of its model that carries the item's model, and
// the bones that carry the item's named sub-models (sorted by name, compared without regard to case).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/ModelInstance.h"

struct ParconList;

struct GripSubModel {
    std::string name;
    std::string boneName;
    ModelBone bone = nullptr;
};

class ItemGrip {
public:
    explicit ItemGrip(uint32_t type) : itemType(type) {}

    // Reads the "mainModel" and "subModel" lists after the type name; bones come from the model (null: none).
    void Load(const ParconList* list, const ModelInstance* model);
    // The same grip for another model: its bones found again by name, entries in the same order.
    std::unique_ptr<ItemGrip> CopyFor(const ModelInstance* model) const;
    const GripSubModel* FindSubModel(const char* name) const;
    // Adds the entry or replaces the one of the same name.
    void SetSubModel(const char* name, const char* boneName, const ModelInstance* model);

    uint32_t itemType;
    std::string mainBoneName;
    ModelBone mainBone = nullptr;
    std::vector<GripSubModel> subModels;
};
