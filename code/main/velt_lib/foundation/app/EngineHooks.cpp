#include "foundation/app/EngineHooks.h"

#include "bindings/ObjectBindings.h"
#include "effects/FxSound.h"
#include "foundation/AppState.h"
#include "foundation/app/AppShell.h"
#include "gameflow/GameHooks.h"
#include "gameflow/GameManager.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location_objects/LocationModel.h"
#include "objects/GoList.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"

void InstallEngineHooks() {
    foundationHooks.resetFrameTimer = ResetFrameTimer;
    displayModeHooks.presentFrame = PresentFrame;
    InstallTextureCacheHooks();
    textureCacheHooks.isScriptTaskRunning = IsScriptTaskRunning;
    scriptHostHooks.functionGroups[kScriptGroupGame] = ObjectBindingFunctions();
    objectHooks.drawProgressBar = DrawProgressBar;
    objectHooks.visitedFraction = [] { return game.VisitedFraction(); };
    objectHooks.rerollLoadedItem = RerollLoadedItem;
    // The static models reach the location, its objects and the effects' sounds through these; the dynamic
    // lights (lightCount, tintColor) join when the light manager does.
    InstallLocationModelHooks();
    InstallLocationObjectHooks();
    InstallFxSoundHooks();
}
