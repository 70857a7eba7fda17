#include "gameflow/GuiCommands.h"

#include "actors/Actor.h"
#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "gameflow/GameManager.h"
#include "gui/GuiHooks.h"
#include "gui/GuiManager.h"
#include "gui_game/HudRules.h"
#include "gui_kit/GuiInputFrame.h"
#include "location/Location.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"

namespace {

// How far round the point a dropped item looks for a free spot.
constexpr float kGroundDropRadius = 50.0f;

Hero* PlayedHero() {
    GameObject* found = game.GetHero();
    return found && (found->kind & kKindHero) ? dynamic_cast<Hero*>(found) : nullptr;
}

// The hero's selected gadget used, or stopped when it runs and stops on reuse.
bool UseGadget() {
    Hero* hero = PlayedHero();
    if (!hero) return false;
    HiTechView* gadget = hero->SelectedHiTech();
    if (!gadget) return false;
    if (!gadget->IsGadgetIdle() && gadget->GadgetStopsOnReuse())
        gadget->StopGadget(true);
    else
        hero->UseHiTech(gadget, Vector3{0, 0, 0}, false, nullptr, nullptr);
    return true;
}

// With the mouse on the current location's ground, the item joins the location's objects and is thrown
// from the actor that held it toward the point under the mouse, or, with that actor gone, put down there.
bool DropOnGround(ItemView* item) {
    GoList* objects = CurrentLocation() ? CurrentLocation()->Objects() : nullptr;
    if (!item || !objects || !CurrentLocation()->Pick().onGround) return false;
    const Vector3 ground = CurrentLocation()->Pick().groundPoint;
    // An item lifted from the ground left the list with its old id.
    if (item->id.Value() <= 0 || objects->Get(item->id) != item) {
        item->SetLocation(CurrentLocation());
        objects->Add(item, -1);
    }
    if (GameObject* holder = objects->Get(item->OwnerId(), true, kKindActor)) {
        const Vector3 from = holder->GetPosition();
        item->Drop(from, kGroundDropRadius, 1, &ground);
    } else {
        item->Drop(ground, kGroundDropRadius, 2, nullptr);
    }
    return true;
}

// An item nobody holds, about to leave the mouse: still among the current location's objects, or given
// back to the living actor of the location that last held it.
bool ReturnItem(ItemView* item) {
    if (!item) return false;
    GoList* objects = CurrentLocation() ? CurrentLocation()->Objects() : nullptr;
    if (item->id.Value() > 0 && objects && objects->Get(item->id) == item) return true;
    auto* holder = objects ? dynamic_cast<Actor*>(objects->Get(item->OwnerId(), true, kKindActor)) : nullptr;
    return holder && holder->IsAlive() && holder->TakeItem(item);
}

bool SelectHiTech(ItemView* item) {
    Hero* hero = PlayedHero();
    if (!hero || !item || !(item->kind & kKindHiTech)) return false;
    hero->SelectHiTech(item->AsHiTech());
    return true;
}

}  // namespace

bool RunGuiPlayerCommand(const GuiPlayerCommand& command) {
    switch (command.kind) {
    case GuiPlayerCommand::Kind::kUseGadget: return UseGadget();
    case GuiPlayerCommand::Kind::kDropOnGround: return DropOnGround(command.item);
    case GuiPlayerCommand::Kind::kSelectHiTech: return SelectHiTech(command.item);
    case GuiPlayerCommand::Kind::kReturnItem: return ReturnItem(command.item);
    }
    return false;
}

bool RunGuiHeroEvent(const GuiHeroEvent& event) {
    Hero* hero = PlayedHero();
    switch (event.kind) {
    case GuiHeroEvent::Kind::kQuickSlotKeys:
        if (!hero) return false;
        HandleHiTechKeys(hero, event.input ? *event.input : GuiInputFrame::Pass());
        return true;
    case GuiHeroEvent::Kind::kFollowHero:
        gui.FollowHero(hero);
        UpdateHud(gui, hero);
        return true;
    }
    return false;
}
