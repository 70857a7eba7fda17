#include "app/EngineHooks.h"

#include "app/AppShell.h"
#include "app/TarnMain.h"
#include "bindings/GameBindings.h"
#include "bindings/ObjectBindings.h"
#include "collision/CDO.h"
#include "effects/ClothFunctions.h"
#include "effects/EffectEntries.h"
#include "effects/FxSound.h"
#include "effects/Lightning.h"
#include "foundation/FoundationHooks.h"
#include "gameflow/GameHooks.h"
#include "gameflow/GameManager.h"
#include "gameflow/GameflowHooks.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/Lights.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/Bridge.h"
#include "location_objects/LocationModel.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"
#include "script/BackgroundFunctions.h"
#include "script/ScriptHooks.h"
#include "script/ScriptTasks.h"

void InstallEngineHooks() {
    // foundation
    foundationHooks.resetFrameTimer = ResetFrameTimer;

    // graphics
    displayModeHooks.requestTimerReset = ResetFrameTimer;
    displayModeHooks.presentFrame = PresentFrame;
    textureCacheHooks.isScriptTaskRunning = IsScriptTaskRunning;
    backgroundHooks.fullscreenBitmapShown = [] { return fullscreenBitmap != nullptr; };

    // script
    scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
    scriptHostHooks.functionGroups[kScriptGroupCollision] = CDOScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupCloth] = ClothScriptFunctions();
    scriptHostHooks.requestExit = RequestExit;

    // models: the location their light and shadows come from, the light manager's software lights for
    // their tint, the effects' sounds, and the location objects a placed model makes.
    staticModelHooks.currentLocation = CurrentLocationForModels;
    staticModelHooks.lightCount = [](const LightManager* lights) {
        return static_cast<int>(lights->NearSoftLights().size());
    };
    staticModelHooks.tintColor = [](const LightManager* lights, const Vector3& world, uint32_t colour) {
        return lights->TintColor(world, colour);
    };
    staticModelHooks.newModelSound = NewFxSound;
    staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
    placedModelHooks.newTrigger = NewAreaTrigger;
    placedModelHooks.newExtendedModel = NewExtendedModel;

    // objects: the game's progress bar and level, and what destroyable objects ask of the items.
    objectHooks.drawProgressBar = DrawProgressBar;
    objectHooks.visitedFraction = [] { return game.VisitedFraction(); };
    objectHooks.rerollLoadedItem = RerollLoadedItem;
    objectHooks.dropItem = [](GameObject* object, const Vector3& position, const Vector3* toward) {
        auto* item = dynamic_cast<Item*>(object);
        return item && item->Drop(position, 50.0f, 2, toward);
    };
    objectHooks.rerollDropItem = [](GameObject* object, float level, float levelFactor) {
        return itemGenerator.Reroll(dynamic_cast<Item*>(object), level, levelFactor, 2.5f, 0.3f);
    };
    objectHooks.generateItem = [](float level, LocationView* location, float levelFactor) -> GameObject* {
        return itemGenerator.Generate(level, location, levelFactor, 0, nullptr, 2.5f, 1.0f);
    };
    objectHooks.newHologram = []() -> GameObject* { return new Hologram(); };
    objectHooks.hologramLinkOf = [](GameObject* object) -> HologramLink* {
        auto* hologram = dynamic_cast<Hologram*>(object);
        return hologram ? &hologram->link : nullptr;
    };

    // location
    bridgeHooks.newBridge = NewBridge;

    // gameflow
    videoLoopHooks.endFrameCheck = EndFrameCheck;

    InstallEffectHooks();
}

void InstallEffectHooks() {
    // The models' effect events and the game objects' effects: the class cache, the location's effect
    // list and the effect classes.
    modelHooks.getFxClass = GetFxClass;
    modelHooks.releaseFxClass = ReleaseFxClass;
    modelHooks.spawnFx = SpawnModelFx;
    objectEffectHooks.createFx = CreateObjectFx;
    objectEffectHooks.spawnFx = SpawnObjectFx;
    objectEffectHooks.spawnNamed = SpawnNamedFx;
    objectEffectHooks.drawCylinder = DrawCylinderOnce;
    objectEffectHooks.newEffectList = NewEffectList;
    objectEffectHooks.resumeFx = ResumeSavedFx;
}
