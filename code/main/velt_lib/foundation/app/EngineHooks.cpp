#include "foundation/app/EngineHooks.h"

#include "foundation/AppState.h"
#include "foundation/app/AppShell.h"
#include "foundation/app/TarnMain.h"
#include "gameflow/FullscreenVideo.h"
#include "gameflow/GameHooks.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "script/ScriptTasks.h"

void InstallEngineHooks() {
    foundationHooks.resetFrameTimer = ResetFrameTimer;
    videoLoopHooks.endFrameCheck = EndFrameCheck;
    displayModeHooks.presentFrame = PresentFrame;
    InstallTextureCacheHooks();
    textureCacheHooks.isScriptTaskRunning = IsScriptTaskRunning;
}
