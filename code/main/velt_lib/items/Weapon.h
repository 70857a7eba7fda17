#pragma once
// The weapon: an item an actor fights with, carrying its ranges, speeds, damage, the missiles it fires (one
// default and one per energy type), its energy cost per shot, its volley and the bones of its blades and
// muzzle.

#include "items/Item.h"

class Weapon : public Item, public WeaponView {
public:
    Weapon() { kind |= kKindWeapon; }
    ~Weapon() override;

    const char* ClassName() const override { return "Weapon"; }
    uint32_t KindBit() const override { return kKindWeapon; }
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    void SetLocation(LocationView* newLocation) override;
    WeaponView* AsWeapon() override { return this; }

    void ApplyRoll(const ItemRoll& roll) override;
    std::string GetDescription() const override;
    void SaveItemData(ItemStateData& data) const override;
    void LoadItemData(const ItemStateData& data) override;
    bool SetEnergyType(uint32_t tag) override;

    void AfterLoad() override;

private:
    void FreeMissiles();
    // Replaces an energy missile with one of the file the cursor reads next.
    void ReplaceEnergyMissile(GameObject*& slot, ParconCursor& cursor);
    // A missile prototype of the file, in no object list.
    GameObject* MakeMissile(const char* file) const;
};
