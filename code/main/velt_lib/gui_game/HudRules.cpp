/*
 * Turns the state of the hero and the location into what the HUD shows, and struck quick-slot keys
 * into gadget selections. UpdateHud first gathers ratios and counts into locals that start at 0,
 * then writes them to the manager's HUD lists, so a missing hero needs no path of its own. In the
 * life and energy lists an object with pictures is scaled by a ratio, and one without shows a
 * number if it is a label. HandleHiTechKeys changes the hero's selection, which UpdateHud reads to
 * point the mirror at the matching slot.
 */
#include "gui_game/HudRules.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "foundation/Clock.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/GuiWarnings.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiButtonEx.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiLabel.h"
#include "location/CurrentLocation.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

// A maximum of 0 or less gives 0 instead of a division by zero, and so does a negative value.
// There is no upper limit: 120 of 100 gives 1.2.
float Ratio(float value, float most) { return most > 0 && value > 0 ? value / most : 0.0f; }

// An object without pictures shows text only when it is of a kind (a label); one with pictures shows the
// text too when it is a label.
void ShowCount(GuiObject* object, long long count) {
    // The kind is checked before the cast; an object that is no label is left alone.
    if (object->IsKind(kGuiKindLabel)) static_cast<GuiLabel*>(object)->SetText(std::to_string(count));
}

HiTechView* HiTechOf(ItemView* item) { return item && (item->kind & kKindHiTech) ? item->AsHiTech() : nullptr; }

// The bounds themselves fall to the lower step: 30 of 100 gets the middle colour, 10 of 100 the
// last one.
uint32_t ConditionColour(float ratio) {
    if (ratio > 0.3f) return 0xFF4C8CCC;
    if (ratio > 0.1f) return 0xFFCCBB99;
    return 0xFFCC0000;
}

}  // namespace

void RefreshTalkAlert(GuiManager& manager) {
    GuiWindow* alert = manager.TalkAlertWindow();
    if (alert && alert->IsKind(kGuiWindowTalkAlert)) static_cast<TalkAlert*>(alert)->Refresh();
    // Noted even when there is no alert window, or one of another kind; otherwise UpdateHud would
    // find the alert pending on each call.
    manager.NoteTalkAlertRefreshed();
}

void UpdateHud(GuiManager& manager, Hero* hero) {
    float life = 0, energy = 0, condition = 0, experience = 0;
    int32_t medkits = 0, batteryUnits = 0, freePoints = 0;
    long long energyUnits = 0;
    if (hero) {
        life = Ratio(hero->Vitals().Hp(), hero->Vitals().MaxHp());
        const ActorStats& stats = hero->Stats();
        // The energy base stands in as the maximum while the actual maximum is not above 0.
        energy = Ratio(stats.Energy(), stats.ActEnergyMax() > 0 ? stats.ActEnergyMax() : stats.EnergyBase());
        condition = Ratio(stats.Condition(), stats.ConditionMax());
        // Every kit of a stack counts, as a use takes one kit of it, not the stack.
        std::vector<ItemView*> kits;
        hero->Equipment().CollectItems(0x4000000, 3, &kits, nullptr);
        // A quantity below 1 still counts as one kit: stacks of 3 and 0 make 4.
        for (const ItemView* kit : kits) medkits += std::max(kit->Quantity(), 1);
        hero->Equipment().CollectItems(0x20000, 2, nullptr, &batteryUnits);
        // Guards the division; only full charges count, so 25 units at 10 a charge give 2.
        if (stats.BatteryUnitsPerCharge() > 0)
            energyUnits = static_cast<long long>(std::floor(batteryUnits / stats.BatteryUnitsPerCharge()));
        const int32_t level = LevelReachedBy(hero->experience);
        // The bar runs between the two thresholds around the current experience: from 1000 to
        // 2000, an experience of 1250 fills 0.25 of it. Thresholds that do not rise give an empty
        // bar instead of a division by zero.
        const int32_t start = ExperienceForLevel(level - 1), next = ExperienceForLevel(level);
        experience =
            next > start ? std::clamp(static_cast<float>(hero->experience - start) / (next - start), 0.0f, 1.0f) : 0.0f;
        freePoints = hero->freePoints;
    }
    const auto fill = [](GuiObject* object, float ratio, bool vertical) {
        if (vertical)
            object->SetImagesScaleY(ratio);
        else
            object->SetImagesScaleX(ratio);
    };
    for (GuiObject* object : manager.HudObjects(GuiManager::HudList::kLife)) {
        if (object->HasPictures())
            fill(object, life, true);
        else
            ShowCount(object, medkits);
    }
    for (GuiObject* object : manager.HudObjects(GuiManager::HudList::kEnergy)) {
        if (object->HasPictures())
            fill(object, energy, true);
        else
            ShowCount(object, energyUnits);
    }
    for (GuiObject* object : manager.HudObjects(GuiManager::HudList::kCondition)) {
        // Condition has no count to show, so objects without pictures are passed over.
        if (!object->HasPictures()) continue;
        fill(object, condition, false);
        object->SetImagesColor(ConditionColour(condition));
    }
    for (GuiObject* object : manager.HudObjects(GuiManager::HudList::kLevel))
        if (object->HasPictures()) fill(object, experience, true);
    // Without a location the enemy labels are not written and keep their last text.
    if (GoList* objects = CurrentLocation() ? CurrentLocation()->Objects() : nullptr) {
        long long enemies = 0;
        for (int i = 0; i < objects->CountActors(); ++i) {
            auto* actor = dynamic_cast<Actor*>(objects->EntryActor(i));
            if (actor && (actor->kind & kKindEnemy) && actor->IsAlive()) ++enemies;
        }
        for (GuiObject* object : manager.HudObjects(GuiManager::HudList::kEnemyCount)) ShowCount(object, enemies);
    }
    for (GuiObject* object : manager.HudObjects(GuiManager::HudList::kBattery)) ShowCount(object, batteryUnits);

    // Loops over a copy, so a state change that alters the manager's list cannot upset the loop.
    for (GuiObject* button : std::vector<GuiObject*>(manager.NewLevelButtons()))
        if (button->IsKind(kGuiKindButtonEx))
            static_cast<GuiButtonEx*>(button)->SetStateIfChanged(freePoints > 0 ? "red" : nullptr, true);
    if (GuiObject* mirrorObject = manager.HiTechMirror(); mirrorObject && mirrorObject->IsKind(kGuiKindPlaceMirror)) {
        // Stays null without a hero, without a selection or when the selected gadget lies in no
        // quick slot; the mirror then gets no source.
        GuiPlace* shown = nullptr;
        HiTechView* selected = hero ? hero->SelectedHiTech() : nullptr;
        for (ItemPlaceView* slot : hero&& selected ? hero->HiTechSlots() : std::vector<ItemPlaceView*>{}) {
            auto* place = dynamic_cast<GuiHiTechPlace*>(slot);
            ItemView* item = place ? place->FirstItem() : nullptr;
            if (item && (item->kind & kKindHiTech) && item->AsHiTech() == selected) shown = place;
        }
        auto* mirror = static_cast<GuiPlaceMirror*>(mirrorObject);
        // The source is set only on a change, not on each update.
        if (mirror->pSource != shown) mirror->SetSource(shown);
    }
    GuiWindow* defective = manager.DefectiveItemsWindow();
    // Called without a hero too, which is what hides the warning pictures then.
    if (defective && defective->IsKind(kGuiWindowDefectiveItems))
        static_cast<DefectiveItems*>(defective)->UpdateFor(hero, GetTime());
    if (manager.TalkAlertPending()) RefreshTalkAlert(manager);
}

bool HandleHiTechKeys(Hero* hero, const GuiInputFrame& input) {
    if (!hero) return false;
    bool struck = false;
    // Every slot whose key was struck: its gadget is selected, an empty slot (or one holding no gadget)
    // selects none. A copy: a selection may take the item into the hero's slots.
    const std::vector<ItemPlaceView*> slots = hero->HiTechSlots();
    for (ItemPlaceView* slot : slots) {
        auto* place = dynamic_cast<GuiHiTechPlace*>(slot);
        if (!place || !place->shortcut.active || place->shortcut.FirstStruckKey(input.Keys()) == 0) continue;
        // Set before the selection is looked at, so the result tells that a shortcut was struck
        // even if the selection stays the same.
        struck = true;
        HiTechView* item = HiTechOf(place->FirstItem());
        // A gadget already selected is not selected again. When two slots are struck in one frame,
        // the later one in the list decides.
        if (!item || item != hero->SelectedHiTech()) hero->SelectHiTech(item);
    }
    return struck;
}
