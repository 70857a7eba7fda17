/*
 * Ties a gadget to an inventory item and turns the item's maximum charges into the gadget's level
 * and running costs. The carrier's calls are passed on to the gadget, which calls back through
 * ConsumeCharge and OnGadgetStopped so that a hero's running list follows what the gadget does.
 * Rolls and saved games both set the maximum through SetMaxCharges, which works out the costs
 * again, limits the charges and rewrites the labels. The quick-slot picture is owned here and is
 * always unlinked before it is deleted.
 */
#include "items/HiTech.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "actors/ActorsHooks.h"
#include "actors/GuiView.h"
#include "actors/Hero.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "items/ItemGenerator.h"
#include "items/ItemRecord.h"
#include "items/ItemText.h"

// The class name is spelt out because a destructor does not dispatch to further derived overrides.
// After an earlier Unload the picture and the gadget are already null, so releasing them again
// does nothing.
HiTech::~HiTech() { HiTech::Unload(); }

// The kind bit is tested first, so the cast is tried for heroes only; an item with no owner or
// with another carrier gives null.
Hero* HiTech::HeroCarrier() const {
    return Owner() && (Owner()->kind & kKindHero) ? dynamic_cast<Hero*>(Owner()) : nullptr;
}

// The link to the item and the attachment go before the delete, so neither is left on a freed
// picture. The pointer ends null, which makes a second call harmless.
void HiTech::DeleteQuickPicture() {
    if (!pGuiObjectQuick) return;
    pGuiObjectQuick->LinkItem(nullptr);
    pGuiObjectQuick->Detach();
    delete pGuiObjectQuick;
    pGuiObjectQuick = nullptr;
}

void HiTech::Unload() {
    // A hero must not keep running an item that goes (its list would point at nothing), even one the item
    // has left.
    if (runningHero) runningHero->RemoveRunningHiTech(this);
    DeleteQuickPicture();
    gadget.reset();
    Item::Unload();
}

void HiTech::SetGadget(std::unique_ptr<HiTechGadget> newGadget) {
    gadget = std::move(newGadget);
    if (!gadget) return;
    // The gadget finds its carrier through this pointer, and with a null one it refuses to start.
    // It must be set here because a gadget's CopyFrom does not copy it.
    gadget->pItem = this;
    // The gadget's own ranges at the item's level from the start: an item no roll or saved game gives its
    // charges (one lying in a location as placed) works at its first level, not with a range of nothing.
    gadget->SetLevelFactor(LevelFactor());
}

bool HiTech::LoadProperty(ParconCursor& cursor) {
    static constexpr ParconKey<HiTech> kKeys[] = {
        {"guiObjectQuick",
         [](HiTech& o, ParconCursor& c) {
             // A repeated key replaces the earlier picture instead of leaking it.
             o.DeleteQuickPicture();
             if (!guiViewHooks.newItemPicture) return;
             o.pGuiObjectQuick = guiViewHooks.newItemPicture(c.list);
             if (!o.pGuiObjectQuick) return;
             o.pGuiObjectQuick->LinkItem(&o);
             o.pGuiObjectQuick->SetEnabled(false);
         }},
        {"hiTechObject",
         [](HiTech& o, ParconCursor& c) {
             // A name that gives no gadget leaves the item with none, not with the one it had
             // before.
             o.gadget.reset();
             o.SetGadget(LoadHiTechGadget(c));
         }},
    };
    if (const ParconKey<HiTech>* key = FindParconKey(kKeys, cursor.ListName())) {
        key->read(*this, cursor);
        return true;
    }
    return Item::LoadProperty(cursor);
}

void HiTech::CopyFrom(const SceneObject& prototype) {
    Item::CopyFrom(prototype);
    const auto* other = dynamic_cast<const HiTech*>(&prototype);
    // Copying an item onto itself would delete the quick picture and then try to copy it.
    if (!other || other == this) return;
    if (other->pGuiObjectQuick) {
        DeleteQuickPicture();
        pGuiObjectQuick = other->pGuiObjectQuick->Copy();
        if (pGuiObjectQuick) pGuiObjectQuick->LinkItem(this);
    }
    // The clone brings the settings but not the progress of a use, and SetGadget fits its ranges
    // to this item's own maximum, not the source's.
    if (other->gadget) SetGadget(other->gadget->Clone());
    // The copied pictures showed the source's charges.
    RefreshChargesText();
}

void HiTech::AfterLoad() {
    Item::AfterLoad();
    if (Picture()) Picture()->SetLabelStyle(kLabelAlignment, kFontSize);
    if (pGuiObjectQuick) pGuiObjectQuick->SetLabelStyle(kLabelAlignment, kQuickFontSize);
    RefreshChargesText();
}

void HiTech::ApplyRoll(const ItemRoll& roll) {
    charges = 1;
    SetMaxCharges(roll.value);
    Item::ApplyRoll(roll);
}

// Example: a maximum of 4 gives factor 3/9, so a charge cost range of 100 to 400 gives 100 + 100 =
// 200. The factor has no upper limit: a maximum of 19 gives 2, twice the way along the range.
// Raising the maximum adds no charges, while lowering it to 5 cuts 8 charges to 5.
void HiTech::SetMaxCharges(int32_t n) {
    maxCharges = std::max(n, 1);
    charges = std::min(charges, maxCharges);
    if (!gadget) {
        chargeCost = 0;
        requireEnergy = 0;
    } else {
        const float factor = LevelFactor();
        const float* cost = gadget->chargeCost;
        const float* energy = gadget->requireEnergy;
        // Only the distance from the first end is rounded. An energy range of 1.5 to 4.5 at 4
        // charges therefore gives 1.5 + 1 = 2.5, keeping its fraction, while the charge cost is
        // cut to a whole number.
        chargeCost = TruncToInt(cost[0] + static_cast<double>(NearestDown(factor * (cost[1] - cost[0]))));
        requireEnergy = energy[0] + static_cast<float>(NearestDown(factor * (energy[1] - energy[0])));
        gadget->SetLevelFactor(factor);
    }
    RefreshChargesText();
}

void HiTech::SetCharges(int32_t n) {
    charges = n;
    RefreshChargesText();
}

int32_t HiTech::RechargeCost() const {
    if (maxCharges <= 0) return 0;
    // The subtraction is done in 64 bits because a very low charge count would overflow 32. With 4
    // of 10 charges at 200 each the result is 1200.
    return TruncToInt(static_cast<double>(maxCharges - static_cast<int64_t>(charges)) * chargeCost);
}

// Both labels are built from the same two numbers, so anything that changes either number has to
// end here or the pictures go stale.
void HiTech::RefreshChargesText() {
    const std::string text = std::to_string(charges) + "/" + std::to_string(maxCharges);
    const uint32_t colour = charges <= 0 ? kNoChargesColour : kChargesColour;
    if (Picture()) Picture()->SetLabel(text, colour);
    if (pGuiObjectQuick) pGuiObjectQuick->SetLabel(text, colour);
}

std::string HiTech::GetDescription() const {
    std::string text;
    // A missing key shows its not-found text, as every looked-up text does; a format that does not fit the
    // numbers is left out.
    if (const char* format = CheckedItemFormat("c._hiTechUsagesCount", "ii", false))
        AppendDescriptionLine(text, FormatItemLine(format, charges, maxCharges), "|");
    if (requireEnergy > 0) {
        if (const char* format = CheckedItemFormat("c._hiTechEnergyOnRun", "i", false))
            AppendDescriptionLine(text, FormatItemLine(format, NearestDown(requireEnergy)), "|");
    }
    AppendDurabilityText(text);
    return text;
}

// The pointer is only dropped, not deleted. A null picture forgets the quick one whichever it is.
void HiTech::ForgetGuiObject(ItemPictureView* picture) {
    Item::ForgetGuiObject(picture);
    if (!picture || picture == pGuiObjectQuick) pGuiObjectQuick = nullptr;
}

int32_t HiTech::GetPrice() const {
    if (cheatSuperItems) return 0;
    // With 5 charges at 200 and a trade price of 1000, RoundPrice gets 2000.
    return RoundPrice(TruncToInt(static_cast<double>(charges) * chargeCost + tradePrice));
}

int32_t HiTech::GetCurrentPrice() const {
    // Charges count for a quarter of their cost here: 5 at 200 add 250 to the sell value.
    return RoundPrice(TruncToInt(sellValue + static_cast<double>(charges) * chargeCost / 4.0));
}

void HiTech::SaveItemData(ItemStateData& data) const {
    Item::SaveItemData(data);
    if (!data.hiTech) return;
    data.charges = charges;
    data.maxCharges = maxCharges;
}

void HiTech::LoadItemData(const ItemStateData& data) {
    Item::LoadItemData(data);
    if (!data.hiTech) return;
    // The charges go in before the maximum because SetMaxCharges limits them: a saved 7 of 5
    // becomes 5 of 5. The costs are not in the saved data and are worked out again by the same
    // call.
    charges = data.charges;
    SetMaxCharges(data.maxCharges);
}

// The charge count is not asked here; StartGadget tests it.
bool HiTech::CanStartGadget(const Vector3& point, bool overWalkArea, GameObject* target, GameObject* targetItem) {
    if (!gadget || !Owner() || !Owner()->IsAlive() || !Owner()->Stats().MeetsRequirements(this)) return false;
    return gadget->CanStart({point, overWalkArea, target, targetItem});
}

bool HiTech::StartGadget(const Vector3& point, bool overWalkArea, GameObject* target, GameObject* targetItem) {
    if (!gadget || !Owner() || !Owner()->Stats().MeetsRequirements(this) || charges <= 0) return false;
    return gadget->Start({point, overWalkArea, target, targetItem});
}

void HiTech::StopGadget(bool withEffects) {
    if (gadget) gadget->Stop(withEffects);
}

// False means that there is no gadget or that it has nothing more to run. The gadget is not idle
// yet at that point: StopGadget brings it there.
bool HiTech::RunGadget(float seconds) { return gadget && gadget->Advance(seconds); }

bool HiTech::IsEnergyLow(float energy, float maxEnergy) const {
    // Low means less than five seconds of running cost, scaled by the game clock. At a cost of 2
    // the limit is 10 at normal speed and 3 when bullet time sets the scale to 0.3.
    if (requireEnergy > 0 && requireEnergy * 5 * frameClock.timeScale > energy) return true;
    return gadget && gadget->IsEnergyLow(energy, maxEnergy);
}

float HiTech::FilterDamage(float amount, uint32_t energyTag) {
    return gadget ? gadget->FilterDamage(amount, energyTag) : 0;
}

void HiTech::OnRunStart() {
    runningHero = HeroCarrier();
    for (ItemPictureView* picture : {Picture(), pGuiObjectQuick})
        if (picture) picture->ShowGadgetRunning(true);
}

void HiTech::OnRunStop() {
    // Cleared so that Unload does not ask a hero to drop an item that no longer runs.
    runningHero = nullptr;
    for (ItemPictureView* picture : {Picture(), pGuiObjectQuick})
        if (picture) picture->ShowGadgetRunning(false);
}

void HiTech::ResumeRunning() {
    if (gadget) gadget->ResumeRunning();
}

void HiTech::ConsumeCharge() {
    if (!Owner()) return;
    // The lowest possible count stays as it is, since taking one more would overflow. Any carrier
    // pays the charge, but only a hero lists the item as running.
    SetCharges(charges > INT32_MIN ? charges - 1 : charges);
    if (Hero* hero = HeroCarrier()) hero->AddRunningHiTech(this);
}

void HiTech::OnGadgetStopped() {
    if (Hero* hero = HeroCarrier()) hero->RemoveRunningHiTech(this);
}
