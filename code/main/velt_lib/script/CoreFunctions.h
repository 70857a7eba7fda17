#pragma once
// The first engine functions scripts call: the message box, the frame timer, quitting, keyboard and mouse
// queries, the cutscene and choice modes, and the profiler that keeps its numbers in the table "_profile".

#include <span>

#include "script/ScriptHost.h"

// MsgBox ... ProfLeave, in registration order.
std::span<const ScriptFunctionDef> CoreScriptFunctions();

// Cutscene and Choice (registered with the sound functions, after CHECK).
int ScriptCutscene(lua4::State* state);
int ScriptChoice(lua4::State* state);

// A key name as scripts give it: a name of the keyboard's table, or one of the punctuation characters
// " ',-./;=[\]`" as its own code; 255 when neither.
int ParseKeyArg(const char* name);
// A button name ("anybutton" 0, "lbutton" 1, "rbutton" 2, "mbutton" 4, "wheelup" 8, "wheeldown" 16);
// -1 for any other.
int ParseButtonArg(const char* name);

// Starts and ends a measurement of "_profile"[name] at the time now (seconds), as ProfEnter and ProfLeave
// do; the engine brackets its own work with them.
void ProfileEnter(lua4::State* state, const char* name, double now);
void ProfileLeave(lua4::State* state, const char* name, double now);
