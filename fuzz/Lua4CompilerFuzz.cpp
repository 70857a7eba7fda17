// The 4.0-to-5.1 compiler reads outside data (every script and dostring text). Whatever it accepts
// must be valid 5.1 that keeps the script's lines, and so must the functions it sets apart to be loaded on
// their own; whatever it refuses must come with a message.

#include "lua4/Lua4Compiler.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 5.1's own limits (locals, upvalues, nesting) may refuse what 4.0 accepted; nothing else may.
void CheckLoads(lua_State* L, const std::string& code) {
    int status = luaL_loadbuffer(L, code.data(), code.size(), "=fuzz");
    if (status == LUA_ERRSYNTAX) {
        const char* message = lua_tostring(L, -1);
        if (!std::strstr(message, "too many") && !std::strstr(message, "overflow") &&
            !std::strstr(message, "has more than") && !std::strstr(message, "complex"))
            __builtin_trap();
    }
    lua_settop(L, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = luaL_newstate();
    std::string_view source(reinterpret_cast<const char*>(data), size);
    std::string out, error;
    std::vector<std::string> pieces;
    if (!lua4::CompileLua40(source, "=fuzz", out, error, nullptr, nullptr, &pieces)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (std::count(out.begin(), out.end(), '\n') > std::count(source.begin(), source.end(), '\n')) __builtin_trap();
    CheckLoads(L, out);
    for (const std::string& piece : pieces) CheckLoads(L, piece);
    return 0;
}
