#include "gameflow/GameHooks.h"

#include "foundation/CommandLine.h"
#include "foundation/Console.h"
#include "foundation/Keyboard.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderDevice.h"
#include "models/CoreModel.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"

// The game's first form: no locations, GUI or game manager exist yet. What each hook does with the
// parts that do exist is already in place.

unsigned char framePresentedParity = 0;
uint8_t cheatMode = 0;

namespace {
constexpr int kKeyBlank = 32;  // held down, it pauses the script tasks
const char* const kMainScript = "data\\lua_scripts\\_main.lua";
}  // namespace

void GameInit() {
    if (!coreModelCache) coreModelCache = new CoreModelCache();
    coreModelCache->Init();
    cheatMode = FindArg("-cheat") ? 1 : 0;
    const char* mainScript = FindArgValue("-luamain");
    RunScriptFile(luaState, mainScript ? mainScript : kMainScript);
}

void GameShutdown() {
    if (!coreModelCache) return;
    coreModelCache->Shutdown();
    delete coreModelCache;
    coreModelCache = nullptr;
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
}

void GameRenderFrame() {
    // After a script error the frame stays black under the console's error text.
    if (console->GetState() == Console::kScriptError) {
        if (renderDevice) renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000u, 1.0f, 0);
        return;
    }
    if (CallScriptFunction("Render") != 0) console->SetScriptError();
}

void PresentFrame(bool flag) {
    if (renderDevice) renderDevice->Present(flag);
    framePresentedParity ^= 1;
}
