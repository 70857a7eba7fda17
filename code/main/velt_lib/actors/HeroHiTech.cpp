// The hero's hi-tech use: the items whose gadgets run.

#include <algorithm>
#include <cstring>
#include <vector>

#include "actors/ActorState.h"
#include "actors/GuiView.h"
#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "audio/SoundManager.h"
#include "foundation/AppState.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"

void Hero::AddRunningHiTech(HiTechView* item) {
    if (!item || std::find(runningHiTech.begin(), runningHiTech.end(), item) != runningHiTech.end()) return;
    runningHiTech.push_back(item);
    item->OnRunStart();
}

void Hero::RemoveRunningHiTech(HiTechView* item) {
    if (!item) {
        // Emptied first: a gadget's stop may ask for its item's removal again.
        const std::vector<HiTechView*> listed = std::move(runningHiTech);
        runningHiTech.clear();
        for (HiTechView* running : listed) {
            running->StopGadget(false);
            running->OnRunStop();
        }
        return;
    }
    const auto found = std::find(runningHiTech.begin(), runningHiTech.end(), item);
    if (found == runningHiTech.end()) return;
    runningHiTech.erase(found);
    item->StopGadget(false);
    item->OnRunStop();
}

namespace {

constexpr float kShieldLayerSeconds = 1.7f;

HiTechView* HiTechOf(GameObject* object) {
    auto* item = dynamic_cast<ItemView*>(object);
    return item && (item->kind & kKindHiTech) ? item->AsHiTech() : nullptr;
}

bool Listed(const std::vector<HiTechView*>& list, const HiTechView* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

const char* ShieldLayerName(uint32_t energyTag) {
    if (energyTag == kEnergyEn1) return "hit_shield_en1";
    if (energyTag == kEnergyEn2) return "hit_shield_en2";
    if (energyTag == kEnergyEn3) return "hit_shield_en3";
    return nullptr;
}

}  // namespace

// ---- selection and use ----

HiTechView* Hero::SelectedHiTech() const {
    // An item that left the hero (sold, dropped, destroyed) is selected no more: it is looked for among the
    // carried ones by its address alone, never read.
    if (!Equipment().SelectedHiTech()) return nullptr;
    for (const auto& attached : Equipment().AttachedItems())
        if (attached->item == Equipment().SelectedHiTech()) return HiTechOf(attached->item);
    for (ItemView* carried : Equipment().Backpack())
        if (carried == Equipment().SelectedHiTech()) return HiTechOf(carried);
    return nullptr;
}

void Hero::DeselectHiTech(HiTechView* item) {
    HiTechView* selected = SelectedHiTech();
    if (!selected) Equipment().SelectHiTech(nullptr);
    if (!selected || (item && item != selected)) return;
    Equipment().SelectHiTech(nullptr);
    selected->OnDeselected();
}

bool Hero::SelectHiTech(HiTechView* item) {
    DeselectHiTech(nullptr);
    if (!item) return false;
    ItemView& owned = item->AsItem();
    if (owned.Owner() != this && !TakeItem(&owned)) return false;
    Equipment().SelectHiTech(&owned);
    item->OnSelected();
    return true;
}

bool Hero::UseHiTech(HiTechView* item, const Vector3& point, bool overWalkArea, GameObject* target,
                     GameObject* targetItem) {
    if (!item || !item->CanStartGadget(point, overWalkArea, target, targetItem)) return false;
    // Collected first: each stop takes its item out of the running list.
    const uint32_t excluded = item->GadgetStopOnStart();
    std::vector<HiTechView*> stopping;
    for (HiTechView* running : runningHiTech)
        if (running->GadgetType() & excluded) stopping.push_back(running);
    for (HiTechView* running : stopping)
        if (Listed(runningHiTech, running)) running->StopGadget(true);
    return item->StartGadget(point, overWalkArea, target, targetItem);
}

void Hero::UseSelectedHiTech(const Vector3& point, bool overWalkArea, GameObject* target) {
    HiTechView* item = SelectedHiTech();
    if (!item || !IsAlive()) return;
    if (!item->IsGadgetIdle() && item->GadgetStopsOnReuse())
        item->StopGadget(true);
    else
        UseHiTech(item, point, overWalkArea, target, nullptr);
}

// ---- paying, energy, damage ----

void Hero::Update() {
    Actor::Update();
    if (IsAlive()) PayRunningHiTech(static_cast<float>(frameClock.actFrameTime));
}

void Hero::PayRunningHiTech(float seconds) {
    // A stop may take other items out of the list: the walk goes on with those still listed.
    const std::vector<HiTechView*> listed = runningHiTech;
    for (HiTechView* item : listed) {
        if (!Listed(runningHiTech, item)) continue;
        float cost = cheatSuperItems && IsHero() ? 0.0f : item->EnergyCost(seconds);
        if (cost != cost) cost = 0;  // a cost that is no number would leave the hero's energy none
        bool done = false;
        if (cost > Stats().Energy()) {
            item->StopGadget(true);
            SoundEnergyAlarm();
            done = true;
        } else {
            Stats().SpendEnergy(cost);
            if (!item->RunGadget(seconds)) {
                item->StopGadget(true);
                done = true;
            }
        }
        if (!done) continue;
        const auto still = std::find(runningHiTech.begin(), runningHiTech.end(), item);
        if (still != runningHiTech.end()) {
            runningHiTech.erase(still);
            item->OnRunStop();
        }
    }
}

void Hero::SoundEnergyAlarm() { Stats().SoundEnergyAlarm(false); }

void Hero::OnEnergySet(float before) {
    if (characteristicsPanel) characteristicsPanel->RefreshLine("energy");
    if (!(Stats().Energy() < before) || !IsHero()) return;
    for (HiTechView* item : runningHiTech) {
        if (!item->IsEnergyLow(Stats().Energy(), Stats().ActEnergyMax())) continue;
        if (auto* where = Where()) where->OnLowEnergy().Call(nullptr, nullptr);
        SoundEnergyAlarm();
        return;
    }
}

float Hero::FilterDamageThroughHiTech(float amount, uint32_t energyTag) {
    const std::vector<HiTechView*> listed = runningHiTech;
    for (HiTechView* item : listed) {
        if (amount == 0) break;
        if (Listed(runningHiTech, item)) amount = item->FilterDamage(amount, energyTag);
    }
    return amount;
}

float Hero::Damage(float amount, const Vector3* source, GameObject* attacker, uint32_t energyTag, float attackerSkill,
                   bool indirect) {
    if (!Vitals().CanGetDamage() || IsDead()) return 0;
    // The hero may dodge every hit, shrapnel and area damage too (an actor dodges only direct ones); the
    // gadgets see only hits that land. A dodged direct hit is the actor's to answer.
    if (Combat().DecideDodge(attackerSkill) == 2) {
        if (!indirect) return Actor::Damage(amount, source, attacker, energyTag, attackerSkill, indirect);
        Combat().ForgetDodge();
        TryGuard(source, attacker, energyTag, attackerSkill);
        return 0;
    }
    if (amount != 0) {
        amount = FilterDamageThroughHiTech(amount, energyTag);
        if (amount == 0)
            if (const char* layer = ShieldLayerName(energyTag)) Attachments().AddLayer(layer, kShieldLayerSeconds);
    }
    const float done = Actor::Damage(amount, source, attacker, energyTag, attackerSkill, indirect);
    if (characteristicsPanel) characteristicsPanel->RefreshLine("life");
    return done;
}

void Hero::OnItemDetached(ItemView* /*item*/) {
    RecalcArmour();
    if (characteristicsPanel) characteristicsPanel->RefreshLine("armour");
}

void Hero::OnDetachingItem(ItemView* item) {
    if (HiTechView* hiTech = item ? item->AsHiTech() : nullptr) DeselectHiTech(hiTech);
}

// ---- the panels' places and quick slots ----

void Hero::OnHiTechObjectCreated(ItemPlaceView* place, bool isInventoryPlace) {
    if (!place) return;
    (isInventoryPlace ? hiTechPlaces : hiTechSlots).push_back(place);
}

void Hero::RegisterHiTechPlaces(GuiPanelView* panel, bool inventory) {
    (inventory ? hiTechPlaces : hiTechSlots).clear();
    for (int i = 0; panel && i < panel->PlaceCount(); ++i) {
        ItemPlaceView* place = panel->PlaceAt(i);
        if (place->HoldsHiTech()) OnHiTechObjectCreated(place, inventory);
    }
}

namespace {

// The index of the inventory place, when the hi-tech panel exists and the picture is a hi-tech item's with a
// quick-slot picture; -1 otherwise.
int QuickSlotIndex(const std::vector<ItemPlaceView*>& places, const std::vector<ItemPlaceView*>& slots,
                   ItemPlaceView* place, ItemPictureView* picture, HiTechView** item) {
    if (!place || !picture || slots.empty()) return -1;
    *item = HiTechOf(picture->LinkedItem());
    if (!*item || !(*item)->QuickSlotPicture()) return -1;
    const auto found = std::find(places.begin(), places.end(), place);
    if (found == places.end()) return -1;
    const auto index = static_cast<size_t>(found - places.begin());
    return index < slots.size() ? static_cast<int>(index) : -1;
}

}  // namespace

void Hero::OnHiTechPlaced(ItemPlaceView* place, ItemPictureView* picture) {
    HiTechView* item = nullptr;
    const int i = hiTechPanel ? QuickSlotIndex(hiTechPlaces, hiTechSlots, place, picture, &item) : -1;
    if (i >= 0) hiTechSlots[static_cast<size_t>(i)]->Put(item->QuickSlotPicture());
}

void Hero::OnHiTechRemoved(ItemPlaceView* place, ItemPictureView* picture) {
    HiTechView* item = nullptr;
    const int i = hiTechPanel ? QuickSlotIndex(hiTechPlaces, hiTechSlots, place, picture, &item) : -1;
    if (i < 0) return;
    RemoveRunningHiTech(item);
    item->QuickSlotPicture()->Detach();
}

// ---- saved game ----

void Hero::SaveHiTech(HeroRecord& record) const {
    record.selectedHiTech = SavedItemHandle(*this, Equipment().SelectedHiTech());
    record.hiTechRun.clear();
    for (HiTechView* running : runningHiTech)
        if (const int32_t handle = SavedItemHandle(*this, &running->AsItem())) record.hiTechRun.push_back(handle);
}

void Hero::RestoreHiTech(const HeroRecord& record) {
    // The selection and the running gadgets are found again by their handles among the items the restore
    // made: the attached ones first, then the backpack's, where this hero keeps hi-tech items it uses.
    auto attached = [&record](int32_t handle) -> HiTechView* {
        if (handle == 0) return nullptr;
        ItemView* item = record.FindItem(handle, kKindHiTech, true);
        if (!item) item = record.FindItem(handle, kKindHiTech, false);
        return item ? item->AsHiTech() : nullptr;
    };
    DeselectHiTech(nullptr);
    if (HiTechView* selected = attached(record.selectedHiTech)) Equipment().SelectHiTech(&selected->AsItem());
    for (const int32_t handle : record.hiTechRun) {
        HiTechView* item = attached(handle);
        if (!item || !item->HasGadget()) continue;
        AddRunningHiTech(item);
        item->ResumeRunning();
    }
    // The holograms spawned again hold their hi-tech item's handle: the item it names among those restored,
    // none when it names none.
    for (GameObject* hologram : holograms) {
        HologramLink* link = objectHooks.hologramLinkOf ? objectHooks.hologramLinkOf(hologram) : nullptr;
        if (!link || link->hiTechHandle == 0) continue;
        HiTechView* item = attached(link->hiTechHandle);
        link->hiTech = item ? &item->AsItem() : nullptr;
        link->hiTechHandle = 0;
    }
}
