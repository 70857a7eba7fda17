#include "script/ScriptCallOuts.h"

#include "foundation/Console.h"
#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

namespace {

// The value on top as a whole number when it is a number or a text that converts to one; 0 otherwise.
int TopAsInteger() {
    if (!lua4::IsNumber(luaState, -1)) return 0;
    return static_cast<int>(lua4::ToNumber(luaState, -1));
}

}  // namespace

void CallHudClear() {
    if (ScriptFunctionExists("HudClear") && CallScriptFunction("HudClear") != 0) console->SetScriptError();
}

std::string GetSavedGamesDir() {
    if (!luaState) return {};
    const int top = lua4::GetTop(luaState);
    lua4::GetGlobal(luaState, "qz_savedGamesDir");
    // A number would convert to a text in place: only a string counts.
    std::string dir;
    if (lua4::GetType(luaState, -1) == lua4::kTypeString) dir = lua4::ToString(luaState, -1);
    lua4::SetTop(luaState, top);
    return dir;
}

bool ConfigNoAvi() {
    if (!luaState) return false;
    const int top = lua4::GetTop(luaState);
    lua4::GetGlobal(luaState, "_config");
    int value = 0;
    // A "_config" that is no table has no fields: reading one would be a script error outside any protected
    // call.
    if (lua4::IsTable(luaState, -1)) {
        lua4::PushString(luaState, "noAvi");
        lua4::RawGet(luaState, -2);
        value = TopAsInteger();
    }
    lua4::SetTop(luaState, top);
    return value != 0;
}

bool ScriptGlobalIsTrue(const char* name) {
    if (!luaState || !name) return false;
    const int top = lua4::GetTop(luaState);
    lua4::GetGlobal(luaState, name);
    const int value = TopAsInteger();
    lua4::SetTop(luaState, top);
    return value != 0;
}
