#include "gameflow/GameHooks.h"

#include "foundation/Console.h"
#include "foundation/CommandLine.h"
#include "foundation/Keyboard.h"
#include "graphics/DisplayMode.h"
#include "script/ScriptHost.h"

// The game's first form: no locations, GUI or game manager exist yet. What each hook does with the
// parts that do exist is already in place.

unsigned char framePresentedParity = 0;
uint8_t cheatMode = 0;

void GameInit() {
    cheatMode = FindArg("-cheat") ? 1 : 0;
}

void GameShutdown() {}

void GameStep() {}

void GameUpdate() {
    console->HandleKeys(keyboard);
    if (console->GetState() == Console::kTyping || console->GetState() == Console::kScriptError) return;
    CallScriptFunction("Update", nullptr);
}

void GameFrame() {
    if (console->GetState() != Console::kClosed) return;
}

void GameRenderFrame() {}

void PresentFrame(bool flag) {
    if (renderDevice) renderDevice->Present(flag);
    framePresentedParity ^= 1;
}
