#include "script/ScriptHost.h"

#include <map>
#include <string>

namespace {
std::map<std::string, double> numberGlobals;
}

void RegisterScriptFunctions() {
    numberGlobals.clear();
}

void CloseScripting() {
    numberGlobals.clear();
}

void SetScriptNumber(const char* name, double value) {
    if (name) numberGlobals[name] = value;
}

double GetScriptNumber(const char* name) {
    auto it = name ? numberGlobals.find(name) : numberGlobals.end();
    return it == numberGlobals.end() ? 0.0 : it->second;
}

void CallScriptFunction(const char*, const char*) {}

bool ScriptFunctionExists(const char*) {
    return false;
}

void CollectScriptGarbage() {}
