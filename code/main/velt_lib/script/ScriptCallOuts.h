#pragma once
// Engine code reading what the game's scripts set as configuration, and calling the script functions that
// show messages: the libraries below the bindings use these beside the script host. A script function that
// is not defined is not called; one that fails puts the console into its script-error state.

#include <string>

// The script function "HudClear", when defined.
void CallHudClear();
// The global "qz_savedGamesDir" when it is a string; empty otherwise.
std::string GetSavedGamesDir();
// Field "noAvi" of the table "_config": true when it is a number other than 0 (or a text that converts to
// one). False when "_config" is nil, not a table, or the field is anything else.
bool ConfigNoAvi();
// The named global is a number other than 0 (or a text that converts to one).
bool ScriptGlobalIsTrue(const char* name);
