#include "foundation/app/EngineHooks.h"

#include "foundation/AppState.h"
#include "foundation/app/AppShell.h"
#include "gameflow/GameHooks.h"
#include "graphics/DisplayMode.h"
#include "graphics/Lights.h"
#include "graphics/TextureCache.h"
#include "script/ScriptTasks.h"

void InstallEngineHooks() {
    foundationHooks.resetFrameTimer = ResetFrameTimer;
    displayModeHooks.presentFrame = PresentFrame;
    InstallTextureCacheHooks();
    InstallLightManagerHooks();
    textureCacheHooks.isScriptTaskRunning = IsScriptTaskRunning;
}
