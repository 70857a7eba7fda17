/*
 * Fills the hook tables of several engine modules with functions from other modules, so each can
 * call the others through its table. The lambdas read the game, background and bitmap globals when
 * they are called, not when they are installed.
 */
#include "foundation/app/EngineHooks.h"

#include "bindings/ObjectBindings.h"
#include "foundation/AppState.h"
#include "foundation/app/AppShell.h"
#include "foundation/app/TarnMain.h"
#include "gameflow/FullscreenVideo.h"
#include "gameflow/GameHooks.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Lights.h"
#include "graphics/TextureCache.h"
#include "items/Items.h"
#include "objects/GoList.h"
#include "script/BackgroundFunctions.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"

void InstallEngineHooks() {
    foundationHooks.resetFrameTimer = ResetFrameTimer;
    videoLoopHooks.endFrameCheck = EndFrameCheck;
    displayModeHooks.presentFrame = PresentFrame;
    InstallTextureCacheHooks();
    InstallLightManagerHooks();
    textureCacheHooks.isScriptTaskRunning = IsScriptTaskRunning;
    scriptHostHooks.functionGroups[kScriptGroupGame] = ObjectBindingFunctions();
    objectHooks.drawProgressBar = DrawProgressBar;
    objectHooks.visitedFraction = [] { return game.VisitedFraction(); };
    objectHooks.rerollLoadedItem = RerollLoadedItem;
    InstallItemObjectHooks();
    // The background owns the gamma fader: bring-up starts from a neutral ramp that is sent whatever the
    // fader held, and a mode change sends the current ramp to the new surface.
    displayModeHooks.resetGamma = [] {
        // Passing through -1 first makes the step to 0 a change even when the fader already held
        // 0.
        background.SetGamma(-1.0f, -1.0f);
        background.SetGamma(0, 0);
        background.UpdateGamma();
    };
    displayModeHooks.applyGammaNow = [] { background.ApplyGammaNow(); };
    backgroundPassHooks.tilesShown = [] {
        // The other hook is looked up at call time, so it does not matter that it is assigned
        // further down; while it is null, only the tile data decides.
        return !background.tileData.empty() &&
               !(backgroundHooks.fullscreenBitmapShown && backgroundHooks.fullscreenBitmapShown());
    };
    backgroundPassHooks.uploadTile = UploadScreenTile;
    backgroundHooks.fullscreenBitmapShown = [] { return fullscreenBitmap != nullptr; };
}
