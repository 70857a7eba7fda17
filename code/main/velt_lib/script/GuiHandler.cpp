/*
 * Runs the script function an event is bound to, looking its name up afresh at each call, so a
 * script may redefine the function in between.
 */
#include "script/GuiHandler.h"

#include "foundation/Console.h"
#include "lua4/Lua4.h"
#include "script/ScriptHost.h"

void GuiHandler::Set(const char* newName, bool newOneShot) {
    if (newName)
        name = newName;
    else
        name.reset();
    oneShot = newOneShot ? 1 : 0;
}

void GuiHandler::Forget() {
    name.reset();
    oneShot = 0;
}

bool GuiHandler::Call(PushArgs push, void* data) {
    if (!name || !luaState) return false;
    lua4::State* state = luaState;
    lua4::GetGlobal(state, name->c_str());
    bool missing = lua4::IsNil(state, -1);
    lua4::SetTop(state, -2);
    if (missing) {
        Forget();
        return false;
    }
    // From here on the local copy is used: Forget clears the member, and it runs before the script
    // so that a new handler set during the call is kept.
    std::string function = *name;
    if (oneShot) Forget();
    int count = push ? push(state, data) : 0;
    if (lua4::CallGlobal(state, function.c_str(), count, 0) != lua4::kOk && console) console->SetScriptError();
    return true;
}

bool GuiHandler::CallWithId(int32_t id) {
    return Call(
        [](lua4::State* state, void* data) {
            lua4::PushNumber(state, *static_cast<int32_t*>(data));
            return 1;
        },
        &id);
}
