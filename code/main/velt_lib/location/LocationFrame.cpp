// The current location's frame and fixed step: the camera, the mouse pick, the placed objects' ticks, the
// fade of what hides the hero, the game objects' update, the commands the game gives, the frame's render
// lists and the sound listener; and, every 50 ms, the water frame, the wave emitters and the objects' steps.

#include <algorithm>
#include <cmath>

#include "audio/SoundSystem.h"
#include "collision/EditorView.h"
#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/Lights.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/PlacedObject.h"
#include "objects/GameObject.h"

namespace {

constexpr int kKeyFreeze = 32;
constexpr int kFadeStep = 20;
constexpr float kFarPick = 1000000000.0f;
constexpr float kListenerDistance = 50.0f;

// Integer pixels: the two screen rectangles (left, top, right, bottom) overlap, edges included.
bool RectsOverlap(const int32_t* a, const int32_t* b) {
    return b[2] >= a[0] && b[0] <= a[2] && b[3] >= a[1] && b[1] <= a[3];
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

void Location::Update(const InputFrame& input, FrameCommands* commands) {
    // The frame is the pass's while the update runs: the game objects' thinking hears it through FrameInput
    // (an update run inside this one, as a script may start, leaves it as it found it).
    const InputPass pass(input);
    camera.Update(&cameraView, input);
    if (!locationUpdateEnabled) {
        goList->RebuildLists();
        if (GameObject* traced = camera.TracedActor(); traced && locationFrameHooks.refreshTracedActor)
            locationFrameHooks.refreshTracedActor(traced);
        return;
    }
    mousePick.hoverItem = nullptr;
    mousePick.mouseAction = nullptr;
    mousePick.triangle = nullptr;
    PickUnderMouse(input);
    if (locationFrameHooks.editorInput)
        locationFrameHooks.editorInput(*this, input);
    else if (locationEditorEnabled && Editor().EditedPath())
        EditPathFrame(input);
    // A developer holds the visible set as it stands with Scroll Lock, to look round what it holds.
    if (devMode && input.KeyDown(kKeyScrollLock)) look.viewChanged = 0;
    // The visible set is rebuilt only when the view changed.
    if (look.viewChanged) {
        look.viewChanged = 0;
        placed.renderListDirty = 1;
    }
    placed.RebuildRenderList();
    if (renderDevice) renderDevice->SetWorldMatrix(nullptr);
    const bool frozen = input.KeyDown(kKeyFreeze);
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
        if (commands) commands->Run(*this, input);
    }
    if (locationFrameHooks.boxSelection) {
        locationFrameHooks.boxSelection(*this, mousePick.onTerrain ? mousePick.terrainPoint : mousePick.planePoint,
                                        input);
    }
    if (look.viewChanged) {
        look.viewChanged = 0;
        placed.renderListDirty = 1;
    }
    placed.RebuildRenderList();
    BuildRenderLists();
    if (!frozen) {
        // A removal may shorten the list under the loop.
        for (size_t i = 0; i < lists.renderList.size(); ++i) lists.renderList[i]->TickVisible();
        devObjects.UpdateAll();
    }
    if (mapBackground.shown) mapBackground.Update(files.camera, [this] { UpdateMapVisibility(); });
    Vector3 point, direction;
    Listener(&point, &direction);
    soundSystem.SetListenerPosition(point);
    soundSystem.SetListenerDirection(direction);
    goList->RebuildLists();
}

// The editor's frame while a walking path is edited: the path's editing only; Enter ends it.
void Location::EditPathFrame(const InputFrame& input) {
    WalkingPath* path = Editor().EditedPath();
    if (!path) return;
    if (editedPathHooks.update) editedPathHooks.update(*path, *this, input);
    if (input.KeyStruck(kKeyEnter)) {
        if (editedPathHooks.reset) editedPathHooks.reset(*path);
        Editor().StopEditingPath();
    }
}

void Location::PickUnderMouse(const InputFrame& input) {
    mousePick.onGround = 0;
    mousePick.onTerrain = 0;
    editor.mouseVertex = editor.mouseCell = editor.mouseSquare = -1;
    // Without a device there is no view to pick through.
    if (!renderDevice) return;
    int32_t x, y;
    MouseImagePoint(input, &x, &y);
    PickPlanePoint(&mousePick.planePoint, x, y, 0);
    mousePick.groundPoint = mousePick.planePoint;
    if (grid.Rects().empty()) return;
    float distance = kFarPick;
    int square = -1;
    mousePick.onGround = picks.PickGround(x, y, &mousePick.groundPoint, &square, &distance) ? 1 : 0;
    mousePick.terrainPoint = mousePick.groundPoint;
    distance = kFarPick;
    int vertex = -1, cell = -1;
    mousePick.onTerrain = picks.PickTerrain(x, y, &mousePick.terrainPoint, &square, &vertex, &cell, &distance) ? 1 : 0;
    if (mousePick.onTerrain) {
        editor.mouseVertex = vertex;
        editor.mouseCell = cell;
        editor.mouseSquare = square;
    }
    Vector3 dropped;
    const void* triangle = nullptr;
    if (mousePick.onTerrain) {
        TerrainRect* nearest = nullptr;
        if (picks.SnapToWalkArea(mousePick.terrainPoint, &dropped, &nearest) &&
            grid.DropInSquare(*nearest, dropped, &dropped, &triangle)) {
            mousePick.groundPoint = dropped;
            mousePick.triangle = triangle;
        }
    } else if (mousePick.onGround && DropOnGround(mousePick.groundPoint, &dropped, &triangle)) {
        mousePick.groundPoint = dropped;
        mousePick.triangle = triangle;
    }
}

void Location::FadeVisibleObjects(GameObject* hero) {
    lists.fadingObjects.clear();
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
        if (object->transparent) lists.fadingObjects.push_back(object);
    }
}

// Binary search by camera distance, farthest first: a key goes before an element nearer by at least one
// unit; within one unit it takes that element's place.
void Location::InsertTransparent(SceneObject* object) {
    size_t lo = 0, hi = lists.transparentList.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const auto c = static_cast<int>(lists.transparentList[mid]->cameraDistance - object->cameraDistance);
        if (c == 0) {
            lo = mid;
            break;
        }
        if (c > 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    lists.transparentList.insert(lists.transparentList.begin() + static_cast<std::ptrdiff_t>(lo), object);
}

void Location::BuildRenderLists() {
    lists.visibleGameObjects.clear();
    lists.renderList.assign(placed.renderList.begin(), placed.renderList.end());
    lists.transparentList.assign(lists.fadingObjects.begin(), lists.fadingObjects.end());
    goList->RebuildLists();
    const Vector3 eye = camera.Position();
    for (int i = 0; i < goList->Count3D(); ++i) {
        GameObject* object = goList->Entry3D(i);
        if (!object || !object->IsOnScreen()) continue;
        lists.visibleGameObjects.push_back(object);
        lists.renderList.push_back(object);
        if (!object->IsTransparent()) continue;
        Vector3 p = object->GetPosition();
        p.y = 0;
        object->cameraDistance = (p - eye).Length();
        InsertTransparent(object);
    }
    // The effects the effect list's update found visible; a transparent one is sorted among the transparent
    // objects by its distance from the eye at a height of -5.
    if (!effectList) return;
    const size_t firstEffect = lists.renderList.size();
    effectList->CollectVisible(lists.renderList, eye);
    for (size_t i = firstEffect; i < lists.renderList.size(); ++i)
        if (lists.renderList[i]->IsTransparent()) InsertTransparent(lists.renderList[i]);
}

void Location::Step() {
    if (!locationUpdateEnabled) return;
    // The frame the water pass draws with: until it first advances the pass is skipped.
    if (water.numWaterTextures > 0) water.waterTextureIndex = (water.waterTextureIndex + 1) % water.numWaterTextures;
    const auto chance = static_cast<int>((std::sin(frameClock.gameTime) * 0.5 + 1.3) * 28);
    water.StepWaveEmitters(chance);
    CallEachPlaced(placed, &SceneObject::Step);
    for (size_t i = 0; i < lists.renderList.size(); ++i) lists.renderList[i]->StepVisible();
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

Vector3 Location::ObjectLightDirection(const Vector3& point) { return objectLights.DirectionAt(point, lightDir); }
