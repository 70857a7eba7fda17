/*
 * Declares an Item subclass that adds a single number and overrides the loading, copying, rolling
 * and saving steps so that the number follows the item.
 */
#pragma once
// Armour: body armour, helmets and shields, the item that adds armour points to its wearer.

#include "items/Item.h"

class Armour : public Item {
public:
    // Adds its bit to those the base set, so tests on kind recognise an armour without a cast.
    Armour() { kind |= kKindArmour; }
    ~Armour() override = default;

    const char* ClassName() const override { return "Armour"; }
    uint32_t KindBit() const override { return kKindArmour; }
    bool LoadProperty(ParconCursor& cursor) override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    int32_t ArmourPoints() const override { return armour; }

    void ApplyRoll(const ItemRoll& roll) override;
    std::string GetDescription() const override;
    void SaveItemData(ItemStateData& data) const override;
    void LoadItemData(const ItemStateData& data) override;

    void AfterLoad() override;

    // Starts at 1, the same minimum that AfterLoad enforces.
    int32_t armour = 1;
};
