#pragma once
// The hi-tech item: an item that carries a gadget, charges (its maximum is also its level, which sets the
// price of a charge and the energy the running gadget costs a second) and a second picture for the hero's
// quick slot. Its carrier starts the gadget at a point, pays it while it runs and lets it filter the damage it
// takes; both pictures show the charges left.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "actors/ItemView.h"
#include "items/HiTechGadget.h"
#include "items/Item.h"

class HiTech : public Item, public HiTechView {
public:
    static constexpr uint32_t kChargesColour = 0xb0fff8cc;
    static constexpr uint32_t kNoChargesColour = 0xe0ff5555;
    static constexpr uint32_t kLabelAlignment = 12;
    static constexpr float kFontSize = 0.45f;
    static constexpr float kQuickFontSize = 0.55f;

    HiTech() { kind |= kKindHiTech; }
    ~HiTech() override;

    const char* ClassName() const override { return "HiTech"; }
    uint32_t KindBit() const override { return kKindHiTech; }
    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    SceneObject* Clone() const override { return CloneAs<HiTech>(); }
    // Charges, the maximum and the costs stay this item's own: a new copy has 1 of 1 and costs nothing until
    // its maximum is set.
    void CopyFrom(const SceneObject& prototype) override;
    void AfterLoad() override;
    // One charge of the roll's value as maximum.
    void ApplyRoll(const ItemRoll& roll) override;
    // The charges and energy lines, then the item's.
    std::string GetDescription() const override;
    void ForgetGuiObject(ItemPictureView* picture) override;
    // The charges left are worth their price; nothing while the "super items" cheat is on.
    int32_t GetPrice() const override;
    int32_t GetCurrentPrice() const override;
    void SaveItemData(ItemStateData& data) const override;
    void LoadItemData(const ItemStateData& data) override;
    HiTechView* AsHiTech() override { return this; }

    // ---- what the carrier calls (HiTechView) ----
    ItemView& AsItem() override { return *this; }
    bool CanStartGadget(const Vector3& point, bool overWalkArea, GameObject* target, GameObject* targetItem) override;
    bool StartGadget(const Vector3& point, bool overWalkArea, GameObject* target, GameObject* targetItem) override;
    void StopGadget(bool withEffects) override;
    bool RunGadget(float seconds) override;
    float EnergyCost(float seconds) const override { return seconds * requireEnergy; }
    bool IsEnergyLow(float energy, float maxEnergy) const override;
    float FilterDamage(float amount, uint32_t energyTag) override;
    void OnSelected() override {}
    void OnDeselected() override {}
    void OnRunStart() override;
    void OnRunStop() override;
    bool HasGadget() const override { return gadget != nullptr; }
    uint32_t GadgetType() const override { return gadget ? gadget->type : 0; }
    uint32_t GadgetStopOnStart() const override { return gadget ? gadget->stopOnStart : 0; }
    bool IsGadgetIdle() const override { return gadget && gadget->state == HiTechGadget::kIdle; }
    bool GadgetStopsOnReuse() const override { return gadget && gadget->stopsOnReuse; }
    void ResumeRunning() override;
    ItemPictureView* QuickSlotPicture() const override { return pGuiObjectQuick; }

    // ---- charges and level ----
    // The maximum (at least 1) and the level it gives: the costs move between the gadget's two ends in whole
    // steps, and the gadget takes the level factor.
    void SetMaxCharges(int32_t n);
    // Stored as given, above the maximum too.
    void SetCharges(int32_t n);
    // What filling the item up costs.
    int32_t RechargeCost() const;
    // "charges/maximum" on both pictures, in the warning colour when none is left.
    void RefreshChargesText();

    // ---- what the gadget calls ----
    // A charge goes; a hero carrier lists the item as running.
    void ConsumeCharge();
    // The gadget stopped: a hero carrier drops the item from its running list.
    void OnGadgetStopped();

    HiTechGadget* Gadget() const { return gadget.get(); }
    // Takes the gadget over (null: none).
    void SetGadget(std::unique_ptr<HiTechGadget> newGadget);

    int32_t charges = 1;
    int32_t maxCharges = 1;
    int32_t chargeCost = 0;                      // the price of one charge at the item's level
    float requireEnergy = 0;                     // energy a second while the gadget runs, at the item's level
    ItemPictureView* pGuiObjectQuick = nullptr;  // owned

private:
    // The item's level as a factor of its gadget's ranges: 0 at one charge, 1 at ten.
    float LevelFactor() const { return static_cast<float>(std::max(maxCharges, 1) - 1) / 9; }
    void DeleteQuickPicture();
    // The carrier as a hero, or null.
    class Hero* HeroCarrier() const;

    std::unique_ptr<HiTechGadget> gadget;
    // The hero whose running list holds the item; it may have left that hero's hands since.
    class Hero* runningHero = nullptr;
};
