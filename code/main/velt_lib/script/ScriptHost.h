#pragma once
// What the application shell asks of the script host. First form: there is no interpreter yet, so
// globals are kept in a table of numbers and calls of script functions do nothing.

void RegisterScriptFunctions();
void CloseScripting();

void SetScriptNumber(const char* name, double value);
// The value of a number global; 0 when it is not set.
double GetScriptNumber(const char* name);
// Calls a script function with an optional text argument; nothing when it does not exist.
void CallScriptFunction(const char* name, const char* textArg);
bool ScriptFunctionExists(const char* name);
// A full garbage collection of the script state.
void CollectScriptGarbage();
