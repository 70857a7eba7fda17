#include "gameflow/GuiCommands.h"

#include "actors/Actor.h"
#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "gameflow/GameManager.h"
#include "gui/GuiHooks.h"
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

// The item joins the current location's objects and is thrown from the actor that held it toward the
// point, or, with that actor gone, put down at the point.
bool DropOnGround(ItemView* item, const Vector3& ground) {
    GoList* objects = currentLocation ? currentLocation->Objects() : nullptr;
    if (!item || !objects) return false;
    // An item lifted from the ground left the list with its old id.
    if (item->id.Value() <= 0 || objects->Get(item->id) != item) {
        item->SetLocation(currentLocation);
        objects->Add(item, -1);
    }
    if (GameObject* holder = objects->Get(item->ownerId, true, kKindActor)) {
        const Vector3 from = holder->GetPosition();
        item->Drop(from, kGroundDropRadius, 1, &ground);
    } else {
        item->Drop(ground, kGroundDropRadius, 2, nullptr);
    }
    return true;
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
    case GuiPlayerCommand::Kind::kDropOnGround: return DropOnGround(command.item, command.ground);
    case GuiPlayerCommand::Kind::kSelectHiTech: return SelectHiTech(command.item);
    }
    return false;
}
