// The current location's frame and fixed step: the camera, the mouse pick, the placed objects' ticks, the
// fade of what hides the hero, the game objects' update, the mouse commands, the frame's render lists and
// the sound listener; and, every 50 ms, the water frame, the wave emitters and the objects' steps.

#include <algorithm>
#include <cmath>

#include "audio/SoundSystem.h"
#include "device_api/RenderDevice.h"
#include "foundation/FrameClock.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "foundation/Paths.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Lights.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/PlacedObject.h"
#include "objects/GameObject.h"
#include "objects/MovingObject.h"
#include "objects/ToDestroy.h"

namespace {

constexpr int kKeyFreeze = 32;
constexpr int kFadeStep = 20;
constexpr float kFarPick = 1000000000.0f;
constexpr float kListenerDistance = 50.0f;

// Integer pixels: the two screen rectangles (left, top, right, bottom) overlap, edges included.
bool RectsOverlap(const int32_t* a, const int32_t* b) {
    return b[2] >= a[0] && b[0] <= a[2] && b[3] >= a[1] && b[1] <= a[3];
}

MovingObject* AsMoving(GameObject* object) {
    return object && (object->kind & kKindMovingObject) ? static_cast<MovingObject*>(object) : nullptr;
}

void SetCursor(const char* name, bool evenInMode) {
    if (!locationFrameHooks.setCursor) return;
    if (!evenInMode && locationFrameHooks.cursorModeActive && locationFrameHooks.cursorModeActive()) return;
    locationFrameHooks.setCursor(name);
}

void SetHint(const char* text, uint32_t colour, bool add) {
    if (locationFrameHooks.setHint) locationFrameHooks.setHint(text, colour, add);
}

// An item's hint: its name, with the count when it holds more than one; no text without a name.
void SetItemHint(GameObject* item) {
    const char* name = item->DisplayName();
    const int32_t count = locationFrameHooks.itemQuantity ? locationFrameHooks.itemQuantity(item) : 1;
    if (name && count > 1) {
        SetHint(FormatText("%s (%d)", name, count).c_str(), 0, false);
        return;
    }
    SetHint(name, 0, false);
}

constexpr uint8_t kTargetHostile = 1, kTargetAttackable = 2;
constexpr uint32_t kHintHostile = 0xFFFFBBDDu, kHintTarget = 0xFFFFD6AAu, kHintHoverText = 0xFFFFCCAAu;

// The hero's walk to the point: its own when the actors give one, else a moving object's at its speed.
void WalkHero(MovingObject* hero, const Vector3& point) {
    if (locationFrameHooks.walkHero) {
        locationFrameHooks.walkHero(hero, point);
        return;
    }
    hero->WalkTo(point, hero->movingSpeed > 0 ? hero->movingSpeed : 100.0f, 0.2f, false);
}

// The least form of a command on a target: the hero turns toward it and walks to it.
void TurnAndWalk(MovingObject* hero, GameObject* target) {
    const Vector3 point = target->GetPosition();
    hero->TurnTowards(point);
    WalkHero(hero, point);
}

// The call on every placed object, then on every dev model. Each is found again by its id: a script an
// object calls may remove objects.
void CallEachPlaced(PlacedObjects& placed, void (SceneObject::*call)()) {
    std::vector<PlacedObjectId> ids;
    ids.reserve(placed.objects.size() + placed.devModels.size());
    for (const PlacedObject* object : placed.objects) ids.push_back(object->locationId);
    for (const PlacedObject* object : placed.devModels) ids.push_back(object->locationId);
    for (PlacedObjectId id : ids)
        if (PlacedObject* object = placed.Find(id)) (object->*call)();
}

}  // namespace

void Location::Update() {
    camera.Update(&cameraView);
    if (!locationUpdateEnabled) {
        goList->RebuildLists();
        return;
    }
    pHoverItem = nullptr;
    pMouseTriangle = nullptr;
    PickUnderMouse();
    if (locationFrameHooks.editorInput)
        locationFrameHooks.editorInput(*this);
    else if (locationEditorEnabled && EditedPath())
        EditPathFrame();
    // The visible set is rebuilt only when the view changed.
    if (look.viewChanged) {
        look.viewChanged = 0;
        placed.renderListDirty = 1;
        // What the map shows is placed again with the visible set.
        mapBackground.needsPlacement = true;
    }
    placed.RebuildRenderList();
    if (renderDevice) renderDevice->SetWorldMatrix(nullptr);
    const bool frozen = keyboard.IsDown(kKeyFreeze);
    if (!frozen) {
        CallEachPlaced(placed, &SceneObject::Tick);
    }
    FadeVisibleObjects(camera.TracedObject());
    if (!frozen) {
        goList->UpdateAll(false);
        if (effectList) effectList->Update();
        water.waveRings.Update();
    }
    if (!locationEditorEnabled) {
        if (frozen) goList->UpdateAll(true);
        MouseCommands();
    }
    if (locationFrameHooks.boxSelection) {
        locationFrameHooks.boxSelection(*this, mouseOnTerrain ? mouseTerrainPoint : mousePlanePoint);
    }
    if (look.viewChanged) {
        look.viewChanged = 0;
        placed.renderListDirty = 1;
        // What the map shows is placed again with the visible set.
        mapBackground.needsPlacement = true;
    }
    placed.RebuildRenderList();
    BuildRenderLists();
    if (!frozen) {
        // A removal may shorten the list under the loop.
        for (size_t i = 0; i < renderList.size(); ++i) renderList[i]->TickVisible();
        devObjects.UpdateAll();
    }
    if (mapBackground.shown) mapBackground.Update(*this);
    Vector3 point, direction;
    Listener(&point, &direction);
    soundSystem.SetListenerPosition(point);
    soundSystem.SetListenerDirection(direction);
    goList->RebuildLists();
}

// The editor's frame while a walking path is edited: the path's editing only; Enter ends it.
void Location::EditPathFrame() {
    WalkingPath* path = EditedPath();
    if (!path) return;
    if (editedPathHooks.update) editedPathHooks.update(*path, *this);
    if (keyboard.IsStruck(kKeyEnter)) {
        if (editedPathHooks.reset) editedPathHooks.reset(*path);
        StopEditingPath();
    }
}

void Location::PickUnderMouse() {
    mouseOnGround = 0;
    mouseOnTerrain = 0;
    editor.mouseVertex = editor.mouseCell = editor.mouseSquare = -1;
    // Without a device there is no view to pick through.
    if (!renderDevice) return;
    int32_t x = mouse.x, y = mouse.y;
    background.ScreenToImage(mouse.x, mouse.y, &x, &y);
    PickPlanePoint(&mousePlanePoint, x, y, 0);
    mouseGroundPoint = mousePlanePoint;
    if (grid.rects.empty()) return;
    float distance = kFarPick;
    int square = -1;
    mouseOnGround = picks.PickGround(x, y, &mouseGroundPoint, &square, &distance) ? 1 : 0;
    mouseTerrainPoint = mouseGroundPoint;
    distance = kFarPick;
    int vertex = -1, cell = -1;
    mouseOnTerrain = picks.PickTerrain(x, y, &mouseTerrainPoint, &square, &vertex, &cell, &distance) ? 1 : 0;
    if (mouseOnTerrain) {
        editor.mouseVertex = vertex;
        editor.mouseCell = cell;
        editor.mouseSquare = square;
    }
    Vector3 dropped;
    const void* triangle = nullptr;
    if (mouseOnTerrain) {
        TerrainRect* nearest = nullptr;
        if (picks.SnapToWalkArea(mouseTerrainPoint, &dropped, &nearest) &&
            DropInSquare(*nearest, dropped, &dropped, &triangle)) {
            mouseGroundPoint = dropped;
            pMouseTriangle = triangle;
        }
    } else if (mouseOnGround && DropOnGround(mouseGroundPoint, &dropped, &triangle)) {
        mouseGroundPoint = dropped;
        pMouseTriangle = triangle;
    }
}

void Location::FadeVisibleObjects(GameObject* hero) {
    fadingObjects.clear();
    for (PlacedObject* object : placed.renderList) {
        const uint8_t fade = object->FadeAlpha();
        int target = 255;
        if (fade != 255 && hero && RectsOverlap(object->screenRect, hero->screenRect)) target = fade;
        const int d = target - object->alpha;
        if (d != 0) {
            object->alpha = static_cast<uint8_t>(object->alpha + std::clamp(d, -kFadeStep, kFadeStep));
            object->OnAlphaChanged();
        }
        object->transparent = object->blended || object->alpha != 255;
        if (object->transparent) fadingObjects.push_back(object);
    }
}

// Binary search by camera distance, farthest first: a key goes before an element nearer by at least one
// unit; within one unit it takes that element's place.
void Location::InsertTransparent(SceneObject* object) {
    size_t lo = 0, hi = transparentList.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const auto c = static_cast<int>(transparentList[mid]->cameraDistance - object->cameraDistance);
        if (c == 0) {
            lo = mid;
            break;
        }
        if (c > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    transparentList.insert(transparentList.begin() + static_cast<std::ptrdiff_t>(lo), object);
}

void Location::BuildRenderLists() {
    visibleGameObjects.clear();
    renderList.assign(placed.renderList.begin(), placed.renderList.end());
    transparentList.assign(fadingObjects.begin(), fadingObjects.end());
    goList->RebuildLists();
    const Vector3 eye = camera.Position();
    for (int i = 0; i < goList->Count3D(); ++i) {
        GameObject* object = goList->Entry3D(i);
        if (!object || !object->IsOnScreen()) continue;
        visibleGameObjects.push_back(object);
        renderList.push_back(object);
        if (!object->IsTransparent()) continue;
        Vector3 p = object->GetPosition();
        p.y = 0;
        object->cameraDistance = (p - eye).Length();
        InsertTransparent(object);
    }
    // The effects the effect list's update found visible; a transparent one is sorted among the transparent
    // objects by its distance from the eye at a height of -5.
    if (!effectList) return;
    const size_t firstEffect = renderList.size();
    effectList->CollectVisible(renderList, eye);
    for (size_t i = firstEffect; i < renderList.size(); ++i)
        if (renderList[i]->IsTransparent()) InsertTransparent(renderList[i]);
}

void Location::Step() {
    if (!locationUpdateEnabled) return;
    // The frame the water pass draws with: until it first advances the pass is skipped.
    if (water.numWaterTextures > 0) water.waterTextureIndex = (water.waterTextureIndex + 1) % water.numWaterTextures;
    const auto chance = static_cast<int>((std::sin(frameClock.gameTime) * 0.5 + 1.3) * 28);
    water.StepWaveEmitters(chance);
    CallEachPlaced(placed, &SceneObject::Step);
    for (size_t i = 0; i < renderList.size(); ++i) renderList[i]->StepVisible();
}

bool Location::Listener(Vector3* point, Vector3* direction) {
    const Vector3 focus = camera.FocusPoint();
    Vector3 d = camera.Position() - focus;
    d.y = 0;
    if (d.Length() > 0) d.Normalize();
    *point = focus + d * kListenerDistance;
    *direction = camera.Direction();
    return true;
}

Vector3 Location::ObjectLightDirection(const Vector3& point) {
    if (!pLightManager) return lightDir;
    Vector3 out;
    pLightManager->ComputeObjectLight(point, &out);
    return out;
}

void Location::PickUpItem(GameObject* item, MovingObject* hero, bool keepQueue) {
    if (hero) {
        if (locationFrameHooks.goPickUp)
            locationFrameHooks.goPickUp(hero, item, keepQueue);
        else
            TurnAndWalk(hero, item);
        return;
    }
    // With nothing to hold it on the mouse the item stays where it lies rather than being lost.
    if (!locationFrameHooks.liftItem) return;
    locationFrameHooks.liftItem(item, mouse.x, mouse.y);
    // The item leaves the location without being deleted: the drag window holds it now.
    goList->Remove(item, false);
    if (pHoverItem == item) pHoverItem = nullptr;
}

void Location::MouseCommands() {
    MovingObject* hero = AsMoving(camera.TracedActor());
    const bool ctrl = keyboard.IsDown(kKeyCtrl), shift = keyboard.IsDown(kKeyShift);
    if ((ctrl ? 1 : 0) != runKeyState) {
        runKeyState = ctrl ? 1 : 0;
        if (hero && locationFrameHooks.setRunToggle) locationFrameHooks.setRunToggle(hero, ctrl);
    }
    if (locationFrameHooks.mouseInGui && locationFrameHooks.mouseInGui()) return;
    if (shift || !mouse.IsDown(kMouseLeft)) mouseWalking = 0;
    if (shift && hero && hero->moveState == MovingObject::kWalk) hero->moveState = MovingObject::kIdle;

    if (!renderDevice) return;
    int32_t x = mouse.x, y = mouse.y;
    background.ScreenToImage(mouse.x, mouse.y, &x, &y);
    Vector3 farPoint;
    PickPlanePoint(&farPoint, x, y, -10000);
    const bool struck = mouse.IsStruck(kMouseLeft), clicked = struck || mouse.IsDoubleClick(kMouseLeft);

    // Items first: one under another object on screen is still picked by its rectangle. The rectangle is
    // the box projected by the device, rows counted from the top like the mouse's: counted from the bottom
    // the mouse would find an item only where the screen's mirror image shows it.
    for (GameObject* object : visibleGameObjects) {
        if (!(object->kind & kKindItem)) continue;
        const int32_t* r = object->screenRect;
        if (x < r[0] || x > r[2] || y < r[1] || y > r[3]) continue;
        object->cameraDistance = (object->GetPosition() - camera.Position()).Length();
        if (!pHoverItem || object->cameraDistance < pHoverItem->cameraDistance) pHoverItem = object;
    }
    if (pHoverItem) {
        SetItemHint(pHoverItem);
        if (struck) PickUpItem(pHoverItem, hero, shift);
        return;
    }

    float length = mouseOnGround ? (mouseGroundPoint - camera.Position()).Length() : 10000000.0f;
    DevObjectView* action = nullptr;
    if (!shift) {
        float d = length;
        action = picks.PickMouseAction(&farPoint, &d);
    }
    bool actionClicks = false;
    if (action && locationFrameHooks.mouseAction) {
        actionClicks = locationFrameHooks.mouseAction(action, hero, struck);
        // Its handlers are scripts: the hero may be gone (the traced id no longer resolves).
        hero = AsMoving(camera.TracedActor());
    }
    float d = length;
    pHoverGameObject = picks.PickGameObject(hero, &farPoint, &d);
    GameObject* target = pHoverGameObject;
    if (target) {
        if (target->kind & kKindItem) {
            SetCursor("select", false);
            SetItemHint(target);
            if (!mouseWalking && !action && struck) PickUpItem(target, hero, shift);
        } else if (target->kind & kKindToDestroy) {
            const uint8_t flags =
                locationFrameHooks.targetFlags ? locationFrameHooks.targetFlags(target) : kTargetAttackable;
            SetHint(target->DisplayName(), flags & kTargetHostile ? kHintHostile : kHintTarget, false);
            char hoverText[1024] = {};
            if (static_cast<ToDestroy*>(target)->GetHoverText(hoverText) > 0 && hoverText[0])
                SetHint(hoverText, kHintHoverText, true);
            const bool alive = static_cast<ToDestroy*>(target)->IsAlive();
            if (!action && hero) {
                const bool talk = (locationFrameHooks.canTalk && locationFrameHooks.canTalk(target)) ||
                                  (target->kind & kKindNpc) || target->kind == hero->kind;
                const bool go = !mouseWalking && target != hero && alive && clicked;
                if (talk) {
                    SetCursor("select", true);
                    if (go) {
                        if (locationFrameHooks.approachAndTalk)
                            locationFrameHooks.approachAndTalk(hero, target, shift);
                        else
                            TurnAndWalk(hero, target);
                    }
                } else if (flags & kTargetAttackable) {
                    const float range = locationFrameHooks.weaponRange ? locationFrameHooks.weaponRange(hero) : 0;
                    const float distance = (target->GetPosition() - hero->GetPosition()).Length();
                    SetCursor(range < distance ? "target_far" : "target", true);
                    if (go) {
                        if (locationFrameHooks.attackTarget)
                            locationFrameHooks.attackTarget(hero, target, shift);
                        else
                            TurnAndWalk(hero, target);
                    }
                }
            }
        }
        // The commands may run scripts that remove the hero.
        hero = AsMoving(camera.TracedActor());
    }
    if (hero && (hero->kind & kKindHero) && locationFrameHooks.useGadget &&
        (mouse.IsStruck(kMouseRight) || mouse.IsDoubleClick(kMouseRight)))
        locationFrameHooks.useGadget(hero, mouseGroundPoint, pMouseTriangle, pHoverGameObject);

    if (!hero || (target && !mouseWalking)) return;
    if (!action && !(files.walkByMouse && pMouseTriangle)) {
        SetCursor("stop", false);
        return;
    }
    if (shift) {
        SetCursor("stop", false);
        if (clicked) hero->TurnTowards(mouseGroundPoint);
        return;
    }
    SetCursor("go", false);
    if (actionClicks) return;
    if (!mouse.IsDown(kMouseLeft) || (!mouseWalking && !clicked)) return;
    if (!hero->IsAlive()) return;
    const float speed = hero->movingSpeed > 0 ? hero->movingSpeed : 100.0f;
    const bool near = (mouseGroundPoint - hero->GetPosition()).Length() < speed * 0.25f;
    if (!(mouseWalking && hero->moveState == MovingObject::kIdle && near)) WalkHero(hero, mouseGroundPoint);
    mouseWalking = 1;
}
