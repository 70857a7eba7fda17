// The 4.0-to-5.1 compiler reads outside data (every script and dostring text). Whatever it accepts
// must be valid 5.1 that keeps the script's lines; whatever it refuses must come with a message.

#include "lua4/Lua4Compiler.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = luaL_newstate();
    std::string_view source(reinterpret_cast<const char*>(data), size);
    std::string out, error;
    if (!lua4::CompileLua40(source, "=fuzz", out, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (std::count(out.begin(), out.end(), '\n') > std::count(source.begin(), source.end(), '\n')) __builtin_trap();
    int status = luaL_loadbuffer(L, out.data(), out.size(), "=fuzz");
    if (status == LUA_ERRSYNTAX) {
        // 5.1's own limits (locals, upvalues, nesting) may refuse what 4.0 accepted; nothing else may.
        const char* message = lua_tostring(L, -1);
        if (!std::strstr(message, "too many") && !std::strstr(message, "overflow") &&
            !std::strstr(message, "has more than") && !std::strstr(message, "complex"))
            __builtin_trap();
    }
    lua_settop(L, 0);
    return 0;
}
