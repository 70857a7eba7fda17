#include "gameflow/PlayerCommands.h"

#include "actors/Actor.h"
#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "collision/EditorView.h"
#include "device_api/RenderDevice.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Paths.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "gui/GuiManager.h"
#include "location/Location.h"
#include "location_objects/DevMouseAction.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/MovingObject.h"
#include "objects/ToDestroy.h"

namespace {

MovingObject* AsMoving(GameObject* object) {
    return object && (object->kind & kKindMovingObject) ? static_cast<MovingObject*>(object) : nullptr;
}

Actor* AsActor(GameObject* object) {
    return object && (object->kind & kKindActor) ? dynamic_cast<Actor*>(object) : nullptr;
}

// The hero's run toggle: an actor runs while it is set.
void SetRunToggle(MovingObject* hero, bool run) {
    Actor* actor = AsActor(hero);
    if (!actor) return;
    actor->Motion().SetRunKey(run);
    actor->Motion().UpdateMoveAnimation();
}

// Shift stops a walking hero where it stands: an actor goes idle, its queued commands dropped.
void StopHero(MovingObject* hero) {
    if (Actor* actor = AsActor(hero)) {
        if (actor->state & Actor::kStateWalking) actor->GoIdle(0.2f, true, false, false);
        return;
    }
    if (hero->CurrentMoveState() == MovingObject::kWalk) hero->SetMoveState(MovingObject::kIdle);
}

// An item that can be taken into the pack: one with its picture (an item without one cannot be held).
bool HasPicture(const GameObject* item) {
    const auto* view = dynamic_cast<const ItemView*>(item);
    return view && view->Picture();
}

constexpr uint32_t kHintHostile = 0xFFFFBBDDu, kHintTarget = 0xFFFFD6AAu, kHintHoverText = 0xFFFFCCAAu;

}  // namespace

void PlayerCommands::Follow(const Location& location) {
    if (followed != &location) {
        followed = &location;
        runKeyState = 0;
        mouseWalking = 0;
        editorSwitches = location.EditorSwitches();
    }
    // A walk steered by the held button does not carry into or out of the editor.
    if (editorSwitches != location.EditorSwitches()) {
        editorSwitches = location.EditorSwitches();
        mouseWalking = 0;
    }
}

// While the GUI has no cursor modes of its own (repair, charge, identify), every cursor is set: in one,
// "stop", "go" and "select" over an item would be left as the mode set it.
void PlayerCommands::SetCursor(const char* name) {
    cursor = name;
    gui.SetCursor(name);
}

void PlayerCommands::SetWalkCursor(const char* name) {
    if (gui.CursorMode() == 0) SetCursor(name);
}

void PlayerCommands::SetHint(const char* text, uint32_t colour, bool add) {
    if (add) {
        hint += '\n';
        hint += text ? text : "";
    } else {
        hint = text ? text : "";
        hintColour = colour;
    }
    gui.SetHint(text, colour, add ? 1 : 0);
}

// An item's hint: its name, with the count when it holds more than one; no text without a name.
void PlayerCommands::SetItemHint(GameObject* item) {
    const char* name = item->DisplayName();
    const auto* view = dynamic_cast<const ItemView*>(item);
    const int32_t count = view ? view->Quantity() : 1;
    if (name && count > 1) {
        SetHint(FormatText("%s (%d)", name, count).c_str(), 0, false);
        return;
    }
    SetHint(name, 0, false);
}

// The hero's walk to the point: an actor's along a found path at its own pace, else a moving object's at its
// speed.
void PlayerCommands::WalkHero(MovingObject* hero, const Vector3& point) {
    if (Actor* actor = AsActor(hero)) {
        actor->Motion().WalkTo(point);
        return;
    }
    hero->WalkTo(point, hero->MovingSpeed() > 0 ? hero->MovingSpeed() : 100.0f, 0.2f, false);
}

void PlayerCommands::PickUpItem(Location& location, const InputFrame& input, GameObject* item, MovingObject* hero,
                                bool keepQueue) {
    if (hero) {
        if (Actor* actor = AsActor(hero)) actor->Errand().GoPickUp(item, keepQueue);
        return;
    }
    // With nothing to hold it on the mouse the item stays where it lies rather than being lost.
    if (!gui.LiftItem(item, input.X(), input.Y())) return;
    // The item leaves the location without being deleted: the drag window holds it now.
    location.Objects()->Remove(item, false);
    if (location.Pick().hoverItem == item) location.Pick().hoverItem = nullptr;
}

void PlayerCommands::OnHeroChanged(const Location& location, GameObject* previous, GameObject* now) {
    Follow(location);
    if (MovingObject* was = AsMoving(previous)) SetRunToggle(was, false);
    if (MovingObject* hero = AsMoving(now)) SetRunToggle(hero, runKeyState != 0);
    // A new hero may already carry what a quest asks to be brought.
    game.Progress().OnItemTaken(nullptr);
}

void PlayerCommands::Update(Location& location, const InputFrame& input) {
    Follow(location);
    StandardCamera& camera = location.Camera();
    LocationPicks& picks = location.Picks();
    const MousePick& pick = location.Pick();
    MovingObject* hero = AsMoving(camera.TracedActor());
    const bool ctrl = input.KeyDown(kKeyCtrl), shift = input.KeyDown(kKeyShift);
    if ((ctrl ? 1 : 0) != runKeyState) {
        runKeyState = ctrl ? 1 : 0;
        if (hero) SetRunToggle(hero, ctrl);
    }
    if (!input.PointFree()) return;
    if (shift || !input.MouseDown(kMouseLeft)) mouseWalking = 0;
    if (shift && hero) StopHero(hero);

    if (!renderDevice) return;
    int32_t x, y;
    MouseImagePoint(input, &x, &y);
    Vector3 farPoint;
    PickPlanePoint(&farPoint, x, y, -10000);
    const bool struck = input.MouseStruck(kMouseLeft), clicked = input.Clicked(kMouseLeft);

    // Items first: one under another object on screen is still picked by its rectangle.
    if (GameObject* item = picks.HoverItem(x, y)) {
        SetItemHint(item);
        if (struck) PickUpItem(location, input, item, hero, shift);
        return;
    }

    float length = pick.onGround ? (pick.groundPoint - camera.Position()).Length() : 10000000.0f;
    DevObjectView* action = nullptr;
    if (!shift) {
        float d = length;
        action = picks.HoverMouseAction(input, &farPoint, &d);
    }
    bool actionClicks = false;
    if (action) {
        actionClicks = RunMouseAction(action, hero, struck);
        // Its handlers are scripts: the hero may be gone (the traced id no longer resolves).
        hero = AsMoving(camera.TracedActor());
    }
    float d = length;
    GameObject* target = picks.HoverGameObject(input, hero, &farPoint, &d);
    if (target) {
        if ((target->kind & kKindItem) && HasPicture(target)) {
            SetWalkCursor("select");
            SetItemHint(target);
            if (!mouseWalking && !action && struck) PickUpItem(location, input, target, hero, shift);
        } else if (target->kind & kKindToDestroy) {
            const Actor* targetActor = AsActor(target);
            const bool hostile = targetActor && targetActor->Combat().Hostile();
            const bool attackable = !targetActor || targetActor->Combat().Attackable();
            SetHint(target->DisplayName(), hostile ? kHintHostile : kHintTarget, false);
            char hoverText[1024] = {};
            if (static_cast<ToDestroy*>(target)->GetHoverText(hoverText) > 0 && hoverText[0])
                SetHint(hoverText, kHintHoverText, true);
            const bool alive = static_cast<ToDestroy*>(target)->IsAlive();
            if (!action && hero) {
                const bool talk =
                    (targetActor && targetActor->CanTalk()) || (target->kind & kKindNpc) || target->kind == hero->kind;
                const bool go = !mouseWalking && target != hero && alive && clicked;
                Actor* heroActor = AsActor(hero);
                if (talk) {
                    SetCursor("select");
                    if (go && heroActor && AsActor(target)) heroActor->Errand().ApproachAndTalk(AsActor(target), shift);
                } else if (attackable) {
                    const float range = heroActor ? heroActor->Equipment().WeaponAttackRange() : 0;
                    const float distance = heroActor ? heroActor->Combat().DistanceTo(*target)
                                                     : (target->GetPosition() - hero->GetPosition()).Length();
                    SetCursor(range < distance ? "target_far" : "target");
                    if (go && heroActor) heroActor->AttackTarget(target, shift);
                }
            }
        }
        // The commands may run scripts that remove the hero.
        hero = AsMoving(camera.TracedActor());
    }
    if (hero && (hero->kind & kKindHero) && input.Clicked(kMouseRight)) {
        if (auto* user = dynamic_cast<Hero*>(hero))
            user->UseSelectedHiTech(pick.groundPoint, pick.triangle != nullptr, pick.hoverGameObject);
    }

    if (!hero || (target && !mouseWalking)) return;
    if (!action && !(location.Files().walkByMouse && pick.triangle)) {
        SetWalkCursor("stop");
        return;
    }
    if (shift) {
        SetWalkCursor("stop");
        if (clicked) hero->TurnTowards(pick.groundPoint);
        return;
    }
    SetWalkCursor("go");
    if (actionClicks) return;
    if (!input.MouseDown(kMouseLeft) || (!mouseWalking && !clicked)) return;
    if (!hero->IsAlive()) return;
    const float speed = hero->MovingSpeed() > 0 ? hero->MovingSpeed() : 100.0f;
    const bool near = (pick.groundPoint - hero->GetPosition()).Length() < speed * 0.25f;
    if (!(mouseWalking && hero->CurrentMoveState() == MovingObject::kIdle && near)) WalkHero(hero, pick.groundPoint);
    mouseWalking = 1;
}
