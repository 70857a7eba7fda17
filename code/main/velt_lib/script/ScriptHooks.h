#pragma once
// What the script host asks of the libraries above it. Only app/EngineHooks.cpp (InstallEngineHooks)
// fills these, at start-up and before RegisterScriptFunctions; a test may fill one for its fixture.

#include <span>

#include "script/ScriptHost.h"

struct ScriptHostHooks {
    // The script functions of the libraries above, by group, registered after the host's own functions of
    // that group. Filled by app (the game's group comes from bindings).
    std::span<const ScriptFunctionDef> functionGroups[kNumScriptGroups];
    // exit(n): shut down normally, then end the process with status n. Unset, the script only stops.
    // Filled by app.
    void (*requestExit)(int status) = nullptr;
};
extern ScriptHostHooks scriptHostHooks;
