#include "app/EngineHooks.h"

#include "app/AppShell.h"
#include "app/TarnMain.h"
#include "bindings/GameBindings.h"
#include "bindings/ObjectBindings.h"
#include "collision/CDO.h"
#include "effects/ClothFunctions.h"
#include "effects/FxSound.h"
#include "foundation/AppState.h"
#include "gameflow/FullscreenVideo.h"
#include "gameflow/GameHooks.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Lights.h"
#include "graphics/TextureCache.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location_objects/Bridge.h"
#include "location_objects/LocationModel.h"
#include "models/ModelHooks.h"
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
    scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
    scriptHostHooks.functionGroups[kScriptGroupCollision] = CDOScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupCloth] = ClothScriptFunctions();
    objectHooks.drawProgressBar = DrawProgressBar;
    objectHooks.visitedFraction = [] { return game.VisitedFraction(); };
    objectHooks.rerollLoadedItem = RerollLoadedItem;
    InstallItemObjectHooks();
    // The background owns the gamma fader: bring-up starts from a neutral ramp that is sent whatever the
    // fader held, and a mode change sends the current ramp to the new surface.
    displayModeHooks.resetGamma = [] {
        background.SetGamma(-1.0f, -1.0f);
        background.SetGamma(0, 0);
        background.UpdateGamma();
    };
    displayModeHooks.applyGammaNow = [] { background.ApplyGammaNow(); };
    backgroundPassHooks.tilesShown = [] {
        return !background.tileData.empty() &&
               !(backgroundHooks.fullscreenBitmapShown && backgroundHooks.fullscreenBitmapShown());
    };
    backgroundPassHooks.uploadTile = UploadScreenTile;
    backgroundHooks.fullscreenBitmapShown = [] { return fullscreenBitmap != nullptr; };
    // The static models reach the location, its objects and the effects' sounds through these, and the
    // light manager's software lights for their tint.
    staticModelHooks.lightCount = [](const LightManager* lights) {
        return static_cast<int>(lights->NearSoftLights().size());
    };
    staticModelHooks.tintColor = [](const LightManager* lights, const Vector3& world, uint32_t colour) {
        return lights->TintColor(world, colour);
    };
    InstallLocationModelHooks();
    InstallLocationObjectHooks();
    InstallBridgeHooks();
    InstallFxSoundHooks();
}
