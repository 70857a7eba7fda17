#include "gameflow/GameHooks.h"

#include "foundation/CommandLine.h"
#include "foundation/Console.h"
#include "foundation/Keyboard.h"
#include "foundation/Log.h"
#include "graphics/DisplayMode.h"
#include "graphics/RenderDevice.h"
#include "platform/files/PathResolver.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"

#include <filesystem>
#include <string>

// The game's first form: no locations, GUI or game manager exist yet. What each hook does with the
// parts that do exist is already in place.

unsigned char framePresentedParity = 0;
uint8_t cheatMode = 0;

namespace {
constexpr int kKeyBlank = 32;  // held down, it pauses the script tasks
const char* const kMainScript = "data\\lua_scripts\\_main.lua";
}  // namespace

// Said in the log and on the console: without it a missing game tree shows only "attempt to call a nil
// value" every frame.
void ReportMissingGameData(const char* mainScript, bool given) {
    std::error_code error;
    std::string folder = std::filesystem::current_path(error).string();
    if (!given && !std::filesystem::is_directory(pathResolver.Resolve("data"), error)) {
        appLog->Printf("No \"data\" folder in the working folder \"%s\": the game starts from its own folder\n",
                       folder.c_str());
        console->Printf("No \"data\" folder in \"%s\"", folder.c_str());
    }
    for (const char* function : {"Update", "Render"}) {
        if (ScriptFunctionExists(function)) continue;
        appLog->Printf("The main script \"%s\" defines no %s function (working folder \"%s\")\n", mainScript, function,
                       folder.c_str());
        console->Printf("The main script \"%s\" defines no %s function", mainScript, function);
    }
}

void GameInit() {
    cheatMode = FindArg("-cheat") ? 1 : 0;
    const char* mainScript = FindArgValue("-luamain");
    RunScriptFile(luaState, mainScript ? mainScript : kMainScript);
    ReportMissingGameData(mainScript ? mainScript : kMainScript, mainScript != nullptr);
}

void GameShutdown() {}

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
