#include "gameflow/GameHooks.h"

#include "audio/SoundManager.h"
#include "collision/CDO.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/Console.h"
#include "foundation/Keyboard.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderDevice.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"

// The game's first form: no locations, GUI or game manager exist yet. What each hook does with the
// parts that do exist is already in place.

namespace {
constexpr int kKeyBlank = 32;  // held down, it pauses the script tasks
const char* const kMainScript = "data\\lua_scripts\\_main.lua";
constexpr int kSoundChannels = 3;
}  // namespace

void GameInit() {
    cheatMode = FindArg("-cheat") ? 1 : 0;
    // Without an audio device the manager stays unready and every sound call is quietly ignored.
    SoundInit(nullptr, nullptr, true, kSoundChannels);
    RegisterCDOFunctions();
    RegisterScriptClasses();
    RegisterFactoryClasses();
    // From here on the global background is the scene's: its loads keep to the camera and the location.
    background.Reset(1.0f);
    const char* mainScript = FindArgValue("-luamain");
    RunScriptFile(luaState, mainScript ? mainScript : kMainScript);
}

void GameShutdown() {
    SoundDone();
    cdoList.Clear();
    cdoFileName.clear();
}

void GameStep() {}

void GameUpdate() {
    console->HandleKeys(keyboard);
    if (console->GetState() == Console::kTyping || console->GetState() == Console::kScriptError) return;
    if (CallScriptFunction("Update") != 0) console->SetScriptError();
    if (!keyboard.IsDown(kKeyBlank) && RunTasks() != 0) console->SetScriptError();
}

void GameFrame() {
    if (console->GetState() != Console::kClosed) return;
    UpdateSounds();
    background.UpdateGamma();
    background.UpdateFade();
}

void GameRenderFrame() {
    // After a script error the frame stays black under the console's error text.
    if (console->GetState() == Console::kScriptError) {
        if (renderDevice) renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000u, 1.0f, 0);
        return;
    }
    DrawBackgroundFrame();
    if (CallScriptFunction("Render") != 0) console->SetScriptError();
    DrawBackgroundOverlay();
}

void PresentFrame(bool flag) {
    if (renderDevice) renderDevice->Present(flag);
    framePresentedParity ^= 1;
}
