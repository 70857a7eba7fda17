/*
 * Runs Lua 4.0 code and gathers what it prints or alerts; the two callbacks get only the Lua
 * state, so they find their runner through the static active pointer, which allows one live runner
 * at a time.
 */
#include "support/Lua4TestUtil.h"

ScriptRunner* ScriptRunner::active = nullptr;

namespace {

int CapturePrint(lua4::State* state) {
    int n = lua4::GetTop(state);
    for (int i = 1; i <= n; ++i) {
        lua4::GetGlobal(state, "tostring");
        lua4::PushValue(state, i);
        lua4::Call(state, 1, 1);
        const char* text = lua4::ToString(state, -1);
        if (i > 1) ScriptRunner::active->printed += '\t';
        ScriptRunner::active->printed += text ? text : "?";
        // Drops the tostring result, but only after its text is copied, so the stack is back to
        // the n arguments.
        lua4::SetTop(state, n);
    }
    ScriptRunner::active->printed += '\n';
    return 0;
}

int CaptureAlert(lua4::State* state) {
    const char* text = lua4::ToString(state, 1);
    ScriptRunner::active->alerted += text ? text : "";
    return 0;
}

}  // namespace

ScriptRunner::ScriptRunner() {
    active = this;
    state = lua4::Open();
    lua4::OpenBaseLib(state);
    lua4::OpenMathLib(state);
    lua4::OpenStringLib(state);
    lua4::OpenIoLib(state);
    // Registered after the base library, whose own print and _ALERT would otherwise replace these.
    lua4::Register(state, "print", CapturePrint);
    lua4::Register(state, "_ALERT", CaptureAlert);
}

ScriptRunner::~ScriptRunner() {
    lua4::Close(state);
    active = nullptr;
}

int ScriptRunner::Run(const std::string& code, const char* chunkName) {
    return lua4::DoBuffer(state, code.data(), code.size(), chunkName ? chunkName : code.c_str());
}
