// The state behind the facade: tags as metatables, the globals proxy that gives 4.0 its global tag
// methods, the compiled chunks' helpers, the 4.0 error path and the facade's operations.

#include "lua4/Lua4Compiler.h"
#include "lua4/Lua4Internal.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace lua4 {

char tagTablesKey;
char userdataKey;
char globalsKey;
char proxyKey;
char helpersKey;
char refsKey;
char weakRefsKey;
char freeRefsKey;
char silentError;
char errorInHandler;
char mainChunksKey;
static char piecesKey;    // the makers of functions loaded apart, by their text (weak values)
static char contentsKey;  // a table whose tag has "gettable" or "settable" methods: the table holding its contents

namespace {

const char* const eventNames[] = {"gettable", "settable", "index", "getglobal", "setglobal", "add", "sub",     "mul",
                                  "div",      "pow",      "unm",   "lt",        "concat",    "gc",  "function"};
constexpr int kNumEvents = 15;

// Which events a basic tag accepts (rows: userdata, nil, number, string, table, function).
const bool validEvents[kNumBasicTags][kNumEvents] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1},
    {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0},
};

const char* const typeNames40[] = {"userdata", "nil", "number", "string", "table", "function"};

constexpr int kEventGc = 13;

int FindEvent(const char* name) {
    for (int i = 0; i < kNumEvents; ++i) {
        if (std::strcmp(name, eventNames[i]) == 0) return i;
    }
    return -1;
}

// The event's number, or 4.0's error for a name it does not take for this tag.
int CheckEvent(lua_State* L, const char* event, int tag) {
    int e = FindEvent(event);
    if (e < 0) {
        for (const char* retired : {"le", "gt", "ge"}) {
            if (std::strcmp(event, retired) == 0) RaiseError(L, "event `%.50s' is deprecated", event);
        }
        RaiseError(L, "`%.50s' is not a valid event name", event);
    }
    if (e == kEventGc && tag == kTypeTable) RaiseError(L, "event `gc' for tables is deprecated");
    return e;
}

void PushRegistry(lua_State* L, const char* key) {
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void PushWeakTable(lua_State* L, const char* mode) {  // "k" or "v"
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
}

void SetRegistry(lua_State* L, const char* key) {  // pops the value
    lua_pushlightuserdata(L, const_cast<char*>(key));
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// ---- tag methods in 5.1 form ----

// 4.0 runs "gettable" and "settable" methods on every access of a table, 5.1 its __index and __newindex
// only for absent keys. So while a tag has either method, each table of that tag stays empty and keeps
// its contents in a table of its own (under contentsKey, a key no script can make), and both metamethods
// are the two functions below. Raw access (rawget, next, getn, ...) goes to the contents.

int ContentsGet(lua_State* L) {  // (table or userdata, key)
    CheckMachineStack(L);
    lua_settop(L, 2);
    lua_getmetatable(L, 1);
    lua_getfield(L, 3, "gettable");
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        if (lua_istable(L, 1)) {
            PushContents(L, 1);
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (!lua_isnil(L, -1)) return 1;
        }
        lua_getfield(L, 3, "index");
        if (lua_isnil(L, -1)) {
            if (!lua_istable(L, 1)) RaiseError(L, "attempt to index a %.10s value", TypeName40(Type40(L, 1)));
            return 1;
        }
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 2, 1);
    return 1;
}

int ContentsSet(lua_State* L) {  // (table or userdata, key, value)
    CheckMachineStack(L);
    lua_settop(L, 3);
    lua_getmetatable(L, 1);
    lua_getfield(L, 4, "settable");
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 0);
        return 0;
    }
    if (!lua_istable(L, 1)) RaiseError(L, "attempt to index a %.10s value", TypeName40(Type40(L, 1)));
    PushContents(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// Whether the tag table at mt has a "gettable" or "settable" method.
bool HasAccessMethods(lua_State* L, int mt) {
    mt = AbsIndex(L, mt);
    lua_getfield(L, mt, "gettable");
    lua_getfield(L, mt, "settable");
    bool has = !lua_isnil(L, -1) || !lua_isnil(L, -2);
    lua_pop(L, 2);
    return has;
}

bool HasContentsTable(lua_State* L, int index) {
    index = AbsIndex(L, index);
    lua_pushlightuserdata(L, &contentsKey);
    lua_rawget(L, index);
    bool has = lua_istable(L, -1);
    lua_pop(L, 1);
    return has;
}

// Moves the contents of the table at index into a table of their own, or back.
void MoveContentsOut(lua_State* L, int index) {
    index = AbsIndex(L, index);
    if (HasContentsTable(L, index)) return;
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    lua_pushnil(L);
    while (lua_next(L, -2)) {  // clearing fields while walking another table
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, index);
    }
    lua_pushlightuserdata(L, &contentsKey);
    lua_insert(L, -2);
    lua_rawset(L, index);
}

void MoveContentsBack(lua_State* L, int index) {
    index = AbsIndex(L, index);
    if (!HasContentsTable(L, index)) return;
    PushContents(L, index);
    lua_pushlightuserdata(L, &contentsKey);
    lua_pushnil(L);
    lua_rawset(L, index);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, index);
    }
    lua_pop(L, 1);
}

// After a tag's "gettable"/"settable" methods came or went: every table of it moves its contents. The
// table of globals keeps them where the layer reads them.
void MoveTagContents(lua_State* L, int mt, int tag, bool out) {
    mt = AbsIndex(L, mt);
    lua_getfield(L, mt, "tables");
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    PushRealGlobals(L);
    lua_pushnil(L);
    while (lua_next(L, -3)) {
        lua_pop(L, 1);
        if (TagOf(L, -1) == tag && !lua_rawequal(L, -1, -2)) {
            if (out)
                MoveContentsOut(L, -1);
            else
                MoveContentsBack(L, -1);
        }
    }
    lua_pop(L, 2);
}

// Records the table at index as one of the tag's (a weak set in the tag table at mt).
void AddTagTable(lua_State* L, int mt, int index) {
    mt = AbsIndex(L, mt);
    index = AbsIndex(L, index);
    lua_getfield(L, mt, "tables");
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        PushWeakTable(L, "k");
        lua_pushvalue(L, -1);
        lua_setfield(L, mt, "tables");
    }
    lua_pushvalue(L, index);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// How ArithmeticTm hands the operands over (its upvalue 3).
enum ArithmeticKind { kArithBinary, kArithConverting, kArithUnary };

int ArithmeticTm(lua_State* L) {
    CheckMachineStack(L);
    int kind = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
    lua_pushvalue(L, lua_upvalueindex(1));
    // 4.0 converts the left operand of + - * / to a number before it looks for a method: "10" + m hands
    // the method 10. The right one stays as written.
    if (kind == kArithConverting && lua_type(L, 1) == LUA_TSTRING && lua_isnumber(L, 1))
        lua_pushnumber(L, lua_tonumber(L, 1));
    else
        lua_pushvalue(L, 1);
    if (kind == kArithUnary)
        lua_pushnil(L);
    else
        lua_pushvalue(L, 2);
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_call(L, 3, 1);
    return 1;
}

// Rebuilds the 5.1 metamethods of one tag table (at index mt) after its 4.0 method for event changed.
void Apply51(lua_State* L, int mt, int event) {
    mt = AbsIndex(L, mt);
    auto setFromField = [&](const char* field, const char* meta) {
        lua_getfield(L, mt, field);
        lua_setfield(L, mt, meta);
    };
    switch (event) {
    case 0:  // gettable
    case 1:  // settable
    case 2:  // index
        if (HasAccessMethods(L, mt)) {
            lua_pushcfunction(L, ContentsGet);
            lua_setfield(L, mt, "__index");
            lua_pushcfunction(L, ContentsSet);
            lua_setfield(L, mt, "__newindex");
        } else {
            setFromField("index", "__index");
            lua_pushnil(L);
            lua_setfield(L, mt, "__newindex");
        }
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: {
        static const char* const metaNames[] = {"__add", "__sub", "__mul", "__div", "__pow", "__unm", "__lt"};
        lua_getfield(L, mt, eventNames[event]);
        if (lua_isnil(L, -1)) {
            lua_setfield(L, mt, metaNames[event - 5]);
            break;
        }
        lua_pushstring(L, eventNames[event]);
        lua_pushinteger(L, event == 10 ? kArithUnary : event <= 8 ? kArithConverting : kArithBinary);
        lua_pushcclosure(L, ArithmeticTm, 3);
        lua_setfield(L, mt, metaNames[event - 5]);
        break;
    }
    case 13: setFromField("gc", "__gc"); break;
    case 14: setFromField("function", "__call"); break;
    default: break;  // concat, getglobal, setglobal: read by the layer itself
    }
}

// ---- globals ----

int GlobalIndexTm(lua_State* L) {  // (proxy, name)
    CheckMachineStack(L);
    PushRealGlobals(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (PushTagMethod(L, TagOf(L, -1), "getglobal")) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_call(L, 2, 1);
    }
    return 1;
}

int GlobalNewIndexTm(lua_State* L) {  // (proxy, name, value)
    CheckMachineStack(L);
    PushRealGlobals(L);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (PushTagMethod(L, TagOf(L, -1), "setglobal")) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_pushvalue(L, 3);
        lua_call(L, 3, 0);
        return 0;
    }
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// Plain reads and writes of globals go straight to the table; the tag-method path is switched on
// only while some tag has a getglobal or setglobal method.
void UpdateProxy(State* S, lua_State* L) {
    PushRegistry(L, &proxyKey);
    lua_getmetatable(L, -1);
    if (S->numGetGlobalTms > 0)
        lua_pushcfunction(L, GlobalIndexTm);
    else
        PushRealGlobals(L);
    lua_setfield(L, -2, "__index");
    if (S->numSetGlobalTms > 0)
        lua_pushcfunction(L, GlobalNewIndexTm);
    else
        PushRealGlobals(L);
    lua_setfield(L, -2, "__newindex");
    lua_pop(L, 2);
    UpdateThreadGlobals(S);
}

// ---- the compiled chunks' helpers ----

// The name the compiler gave operand `index' (from 0) in a list of lines "kind name"; empty when none.
void OperandName(const char* names, int index, char* out, size_t outSize) {
    out[0] = '\0';
    if (!names) return;
    for (int i = 0; i < index; ++i) {
        names = std::strchr(names, '\n');
        if (!names) return;
        ++names;
    }
    size_t length = std::strcspn(names, "\n");
    if (length == 0 || length >= outSize) return;
    std::memcpy(out, names, length);
    out[length] = '\0';
}

// 4.0's error for an operand of a failing operation: named as the compiler wrote it (line `operand' of
// names, "kind name"), or by its type alone.
[[noreturn]] void OperandError(lua_State* L, const char* action, const char* names, int operand, int index) {
    char name[128] = "";
    OperandName(names, operand, name, sizeof(name));
    const char* type = TypeName40(Type40(L, index));
    const char* space = std::strchr(name, ' ');
    if (space) {
        RaiseError(L, "attempt to %s %.*s `%.40s' (a %.10s value)", action, static_cast<int>(space - name), name,
                   space + 1, type);
    }
    RaiseError(L, "attempt to %s a %.10s value", action, type);
}

void ConcatValues(lua_State* L, int first, int last, const char* names) {
    // As 4.0: from the right, joining every run of strings and numbers, a tag method for anything else.
    bool lastIsOperand = true;  // not yet a result of joining
    while (last > first) {
        if (!IsStringOrNumber(L, last - 1) || !IsStringOrNumber(L, last)) {
            if (!PushTagMethod(L, TagOf(L, last - 1), "concat") && !PushTagMethod(L, TagOf(L, last), "concat")) {
                int bad = IsStringOrNumber(L, last - 1) ? last : last - 1;
                OperandError(L, "concat", bad == last - 1 || lastIsOperand ? names : nullptr, bad - first, bad);
            }
            // 4.0 turns a left number into its text before it looks for the method: 1 .. m hands it "1".
            if (lua_type(L, last - 1) == LUA_TNUMBER) ToString40(L, last - 1, nullptr);
            lua_pushvalue(L, last - 1);
            lua_pushvalue(L, last);
            lua_pushstring(L, "concat");
            lua_call(L, 3, 1);
            lua_replace(L, last - 1);
            lua_settop(L, last - 1);
            --last;
            lastIsOperand = false;
            continue;
        }
        int from = last - 1;
        while (from > first && IsStringOrNumber(L, from - 1)) --from;
        luaL_Buffer b;
        luaL_buffinit(L, &b);
        for (int i = from; i <= last; ++i) {
            if (lua_type(L, i) == LUA_TNUMBER) {
                char text[32];
                std::snprintf(text, sizeof(text), "%.16g", lua_tonumber(L, i));
                luaL_addstring(&b, text);
            } else {
                size_t length = 0;
                const char* s = lua_tolstring(L, i, &length);
                luaL_addlstring(&b, s, length);
            }
        }
        luaL_pushresult(&b);
        lua_replace(L, from);
        lua_settop(L, from);
        last = from;
        lastIsOperand = false;
    }
}

int ConcatHelper(lua_State* L) {  // (operand names, operands...)
    CheckMachineStack(L);
    int n = lua_gettop(L);
    ConcatValues(L, 2, n, lua_tostring(L, 1));
    return 1;
}

int RawNext(lua_State* L) {
    lua_settop(L, 2);
    if (lua_next(L, 1)) return 2;
    lua_pushnil(L);
    return 1;
}

int ForInHelper(lua_State* L) {
    if (!lua_istable(L, 1)) RaiseError(L, "`for' table must be a table");
    lua_pushcfunction(L, RawNext);
    PushContents(L, 1);
    lua_pushnil(L);
    return 3;
}

// Gives a table a constructor made the default table tag, whose methods act on every untagged table.
int TableHelper(lua_State* L) {  // (table), the default tag's metatable as upvalue 1
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, 1);
    return 1;
}

// Builds the tables a deep constant constructor wrote as data (see the compiler's TableData), each with
// the default table tag. The text comes from the compiler alone; it is still read with every bound checked.
int DataHelper(lua_State* L) {  // (text), the default tag's metatable as upvalue 1
    constexpr int kMaxDepth = 256;
    enum Store : unsigned char { kRoot, kListItem, kRecordValue };
    Store store[kMaxDepth];  // how each open table is stored in the one around it when it closes
    int next[kMaxDepth];     // each open table's next list index
    size_t length = 0;
    const char* p = luaL_checklstring(L, 1, &length);
    const char* end = p + length;
    int depth = 0;
    auto malformed = [L]() { RaiseError(L, "malformed table data"); };
    auto open = [&](Store how) {
        if (depth == kMaxDepth || !lua_checkstack(L, 4)) malformed();
        lua_newtable(L);
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_setmetatable(L, -2);
        store[depth] = how;
        next[depth++] = 1;
    };
    // Pushes a scalar (answers true), or opens a table (answers false).
    auto value = [&](Store how) {
        if (p == end) malformed();
        char kind = *p++;
        if (kind == 'n') {
            char* stop = nullptr;
            unsigned long long bits = std::strtoull(p, &stop, 16);  // Lua strings end in a NUL
            if (stop == p || stop >= end || *stop != ';') malformed();
            p = stop + 1;
            double number = 0;
            std::memcpy(&number, &bits, sizeof(number));
            lua_pushnumber(L, number);
        } else if (kind == 's') {
            char* stop = nullptr;
            unsigned long size = std::strtoul(p, &stop, 10);
            if (stop == p || stop >= end || *stop != ':' || size > static_cast<size_t>(end - stop - 1)) malformed();
            lua_pushlstring(L, stop + 1, size);
            p = stop + 1 + size;
        } else if (kind == 'z') {
            lua_pushnil(L);
        } else if (kind == '{') {
            open(how);
            return false;
        } else {
            malformed();
        }
        return true;
    };
    lua_settop(L, 1);
    if (p == end || *p++ != '{') malformed();
    open(kRoot);
    while (depth > 0) {
        if (p == end) malformed();
        char entry = *p++;
        if (entry == '}') {
            --depth;
            if (store[depth] == kListItem)
                lua_rawseti(L, -2, next[depth - 1]++);
            else if (store[depth] == kRecordValue)
                lua_rawset(L, -3);
        } else if (entry == 'L') {
            if (!value(kListItem)) continue;
            if (lua_isnil(L, -1))
                lua_pop(L, 1);  // a nil item still takes its index
            else
                lua_rawseti(L, -2, next[depth - 1]);
            ++next[depth - 1];
        } else if (entry == 'R') {
            if (!value(kRoot) || lua_isnil(L, -1)) malformed();  // keys are numbers or strings
            if (!value(kRecordValue)) continue;
            if (lua_isnil(L, -1))
                lua_pop(L, 2);
            else
                lua_rawset(L, -3);
        } else {
            malformed();
        }
    }
    return 1;
}

int ForNumHelper(lua_State* L) {
    if (!lua_isnumber(L, 3)) RaiseError(L, "`for' step must be a number");
    if (!lua_isnumber(L, 2)) RaiseError(L, "`for' limit must be a number");
    if (!lua_isnumber(L, 1)) RaiseError(L, "`for' initial value must be a number");
    lua_pushnumber(L, lua_tonumber(L, 1));
    lua_pushnumber(L, lua_tonumber(L, 2));
    lua_pushnumber(L, lua_tonumber(L, 3));
    return 3;
}

int PassHelper(lua_State* L) { return lua_gettop(L); }

int PowHelper(lua_State* L) {  // (operand names, a, b)
    CheckMachineStack(L);
    if (!PushTagMethod(L, TagOf(L, 2), "pow") && !PushTagMethod(L, TagOf(L, 3), "pow")) {
        int bad = lua_type(L, 2) == LUA_TNUMBER ? 3 : 2;
        OperandError(L, "perform arithmetic on", lua_tostring(L, 1), bad - 2, bad);
    }
    if (lua_tocfunction(L, -1) == MathPow && lua_type(L, 2) == LUA_TNUMBER && lua_type(L, 3) == LUA_TNUMBER) {
        lua_pushnumber(L, std::pow(lua_tonumber(L, 2), lua_tonumber(L, 3)));  // what it would answer
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_pushstring(L, "pow");
    lua_call(L, 3, 1);
    return 1;
}

// 4.0's `a <= b', which is `not (b < a)', with an error that names the operands as written. The compiler
// calls it only where a NaN may decide the result and an operand cannot be read twice.
int LessEqualHelper(lua_State* L) {  // (a, b)
    int t1 = lua_type(L, 1), t2 = lua_type(L, 2);
    if (t1 == LUA_TNUMBER && t2 == LUA_TNUMBER) {
        lua_pushboolean(L, !(lua_tonumber(L, 2) < lua_tonumber(L, 1)));
        return 1;
    }
    if (t1 != t2) RaiseError(L, "attempt to compare %s with %s", lua_typename(L, t1), lua_typename(L, t2));
    lua_pushboolean(L, !lua_lessthan(L, 2, 1));
    return 1;
}

std::string LoadError40(const char* message, const char* chunkName);

// A function nested too deep for 5.1 to read in one chunk: its maker's text, loaded once as a chunk of the
// caller's name with the text's lines where they stood in the script, and called with the upvalues' values.
int PieceHelper(lua_State* L) {  // (line, prelude, text, upvalues...)
    CheckMachineStack(L);        // 5.1's parser may run below: as much room as a chunk's compilation
    int line = static_cast<int>(lua_tointeger(L, 1));
    PushRegistry(L, &piecesKey);
    lua_pushvalue(L, 3);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_Debug ar;
        const char* chunkName = "?";
        if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "S", &ar)) chunkName = ar.source;
        size_t preludeLength = 0, textLength = 0;
        const char* prelude = lua_tolstring(L, 2, &preludeLength);
        const char* text = lua_tolstring(L, 3, &textLength);
        std::string source(prelude, preludeLength);
        source.append(static_cast<size_t>(std::max(0, line - 1)), '\n');
        source.append(text, textLength);
        if (luaL_loadbuffer(L, source.data(), source.size(), chunkName) != 0) {
            std::string message = LoadError40(lua_tostring(L, -1), chunkName);
            RaiseError(L, "%s", message.c_str());
        }
        PushRegistry(L, &proxyKey);
        lua_setfenv(L, -2);
        PushRegistry(L, &helpersKey);
        for (int i = 1; i <= kNumCompiledHelpers; ++i) lua_rawgeti(L, -i, i);
        lua_remove(L, -kNumCompiledHelpers - 1);
        lua_call(L, kNumCompiledHelpers, 1);
        lua_pushvalue(L, 3);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    int upvalues = lua_gettop(L) - 5;
    lua_replace(L, 1);
    lua_settop(L, upvalues + 3);
    lua_pushvalue(L, 1);
    lua_replace(L, 3);
    lua_call(L, upvalues, 1);
    return 1;
}

int ForStepHelper(lua_State* L) {  // (counter, step)
    if (lua_type(L, 1) != LUA_TNUMBER) RaiseError(L, "`for' index must be a number");
    lua_pushnumber(L, lua_tonumber(L, 1) + lua_tonumber(L, 2));
    return 1;
}

// ---- the error path ----

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// 5.1 puts "chunk:line:" before errors raised in a function; 4.0 does not.
const char* StripPosition(lua_State* L, const char* message) {
    for (int level = 1; level <= 2; ++level) {
        lua_Debug ar;
        if (!lua_getstack(L, level, &ar)) break;
        lua_getinfo(L, "Sl", &ar);
        if (ar.currentline <= 0) continue;
        char prefix[LUA_IDSIZE + 32];
        std::snprintf(prefix, sizeof(prefix), "%s:%d: ", ar.short_src, ar.currentline);
        if (StartsWith(message, prefix)) return message + std::strlen(prefix);
    }
    return message;
}

// 5.1 names variables as kind 'name'; 4.0 as kind `name', with no name for upvalues and "field" for methods.
void Translate(const char* in, char* out, size_t outSize) {
    static const char* const kinds[] = {"global", "local", "field", "method", "upvalue"};
    size_t o = 0;
    auto put = [&](const char* s, size_t n) {
        for (size_t i = 0; i < n && o + 1 < outSize; ++i) out[o++] = s[i];
    };
    while (*in) {
        bool done = false;
        for (const char* kind : kinds) {
            size_t k = std::strlen(kind);
            if (std::strncmp(in, kind, k) != 0 || in[k] != ' ' || in[k + 1] != '\'') continue;
            const char* name = in + k + 2;
            const char* close = std::strstr(name, "' (a ");
            if (!close) continue;
            // 4.0 names only fields read with a constant name; 5.1 says field '?' for the others.
            bool nameless = close == name + 1 && name[0] == '?';
            if (std::strcmp(kind, "upvalue") == 0 || nameless) {
                // "upvalue 'x' (a nil value)" becomes "a nil value"
                const char* type = close + 5;
                const char* end = std::strchr(type, ')');
                if (!end) continue;
                put("a ", 2);
                put(type, static_cast<size_t>(end - type));
                in = end + 1;
            } else {
                const char* shown = std::strcmp(kind, "method") == 0 ? "field" : kind;
                put(shown, std::strlen(shown));
                put(" `", 2);
                put(name, static_cast<size_t>(close - name));
                put("' (a ", 5);
                in = close + 5;
            }
            done = true;
            break;
        }
        if (done) continue;
        if (StartsWith(in, "'for' ")) {
            put("`for' ", 6);
            in += 6;
            continue;
        }
        if (StartsWith(in, "invalid key to 'next'")) {
            put("invalid key for `next'", 22);
            in += 21;
            continue;
        }
        put(in, 1);
        ++in;
    }
    out[o] = '\0';
}

const char* const statusNames[] = {"ok",           "run-time error", "file error",
                                   "syntax error", "memory error",   "error in error handling"};

struct LoadJob {
    const char* text;
    size_t length;
    const char* chunkName;
    const std::string* code;
    const std::string* error;
    bool returnsMain;
    int status;
    int ref;
};

// A limit of 5.1's own that the compiler did not foresee, in 4.0's form. 5.1 writes
// "chunk:line: message near 'token'" (the line is the script's: the text keeps its lines).
std::string LoadError40(const char* message, const char* chunkName) {
    const char* text = message;
    int line = 0;
    for (const char* c = message; *c; ++c) {  // the first ":digits: "
        if (*c != ':' || !std::isdigit(static_cast<unsigned char>(c[1]))) continue;
        char* stop = nullptr;
        long number = std::strtol(c + 1, &stop, 10);
        if (stop[0] == ':' && stop[1] == ' ') {
            line = static_cast<int>(number);
            text = stop + 2;
            break;
        }
    }
    std::string body = text, token = "<eof>";
    size_t near = body.rfind(" near '");
    if (near != std::string::npos && body.size() > near + 8 && body.back() == '\'') {
        token = body.substr(near + 7, body.size() - near - 8);
        body.resize(near);
    }
    if (body.find("local variables") != std::string::npos) body = "too many local variables (limit=200)";
    if (body.find("syntax levels") != std::string::npos) body = "function or expression too complex";
    return SyntaxError40(body, token, line, chunkName);
}

// Loads the chunk and makes its main function: the compiled text returns it, holding the helpers.
int LoadJobRun(lua_State* L) {
    LoadJob* job = static_cast<LoadJob*>(lua_touserdata(L, 1));
    if (job->error) {
        ReportError(nullptr, L, job->error->c_str());
        job->status = kErrorSyntax;
        return 0;
    }
    int status = luaL_loadbuffer(L, job->code->data(), job->code->size(), job->chunkName);
    if (status != 0) {
        job->status = status == LUA_ERRMEM ? kErrorMemory : kErrorSyntax;
        char message[512];
        std::snprintf(
            message, sizeof(message), "%s",
            status == LUA_ERRMEM ? lua_tostring(L, -1) : LoadError40(lua_tostring(L, -1), job->chunkName).c_str());
        ReportError(nullptr, L, message);
        return 0;
    }
    PushRegistry(L, &proxyKey);  // not the thread's globals, which may be the bare table
    lua_setfenv(L, -2);
    if (job->returnsMain) {
        PushRegistry(L, &helpersKey);
        for (int i = 1; i <= kNumCompiledHelpers; ++i) lua_rawgeti(L, -i, i);
        lua_remove(L, -kNumCompiledHelpers - 1);
        lua_call(L, kNumCompiledHelpers, 1);
        PushRegistry(L, &mainChunksKey);  // tracebacks call it the main chunk
        lua_pushvalue(L, -2);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    }
    job->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    job->status = kOk;
    return 0;
}

// Only where the engine itself called in: inside a host function the exception would meet Lua frames.
[[noreturn]] void RethrowNow(State* S) {
    std::exception_ptr pending = S->pendingException;
    S->pendingException = nullptr;
    std::rethrow_exception(pending);
}

inline void RethrowPending(State* S) {
    if (S->pendingException && S->hostDepth == 0) [[unlikely]]
        RethrowNow(S);
}

// A host closure's own upvalues: the State, the function, the number of the script's upvalues and the name
// it was registered under (nil when it has none); the script's upvalues follow.
constexpr int kNameUpvalue = 4;
constexpr int kFirstUserUpvalue = 5;

// Host functions: the engine's functions see the facade's State; their exceptions stop here.
int HostTrampoline(lua_State* L) {
    // The State owns the interpreter's allocator: one call answers it (the first upvalue holds it too).
    void* owner = nullptr;
    lua_getallocf(L, &owner);
    State* S = static_cast<State*>(owner);
    CheckMachineStack(L, S);
    if (S->pendingException) RaiseSilent(L);  // the script is being stopped: no more engine work
    HostFunction function = reinterpret_cast<HostFunction>(lua_touserdata(L, lua_upvalueindex(2)));
    int numUser = static_cast<int>(lua_tointeger(L, lua_upvalueindex(3)));
    // 4.0 hands a C closure its upvalues after its arguments; the fourth is the function's own name.
    for (int i = 1; i <= numUser; ++i) lua_pushvalue(L, lua_upvalueindex(kFirstUserUpvalue - 1 + i));
    lua_State* outer = S->L;
    S->L = L;
    ++S->hostDepth;
    int results = 0;
    try {
        results = function(S);
    } catch (...) {
        S->pendingException = std::current_exception();
        results = -1;
    }
    --S->hostDepth;
    S->L = outer;
    if (results < 0 || S->pendingException) {  // its own or one from a script it ran (dostring...)
        // Nothing the script set up (call with "x", dostring, handlers) may catch it: its next instruction
        // stops it again, until the engine's own call returns and re-throws.
        StopThisThread(L);
        RaiseSilent(L);
    }
    return results;
}

}  // namespace

bool IsLayerFunction(lua_CFunction f) {
    return f && (f == ErrorHook || f == ConcatHelper || f == ForInHelper || f == ForNumHelper || f == PassHelper ||
                 f == PowHelper || f == LessEqualHelper || f == PieceHelper || f == ForStepHelper || f == RawNext ||
                 f == ArithmeticTm || f == GlobalIndexTm || f == GlobalNewIndexTm || f == LoadJobRun ||
                 f == ContentsGet || f == ContentsSet || f == TableHelper || f == DataHelper);
}

// ---- shared helpers ----

static bool MachineStackLow(const State* S) {
    const char* limit = S->stackLimit;
    char probe;
    return limit && &probe < limit;
}

static bool MachineStackLow(lua_State* L) {
    void* owner = nullptr;
    lua_getallocf(L, &owner);
    return MachineStackLow(static_cast<State*>(owner));
}

void CheckMachineStack(lua_State* L) {
    if (MachineStackLow(L)) RaiseError(L, "stack overflow");
}

void CheckMachineStack(lua_State* L, const State* S) {
    if (MachineStackLow(S)) RaiseError(L, "stack overflow");
}

// The engine's entry points answer a run-time error instead of raising one where no script runs.
static bool RefuseWhenStackLow(State* S) {
    if (!MachineStackLow(S)) return false;
    const char* limit = S->stackLimit;
    S->stackLimit = S->stackFloor;
    ReportError(S, S->L, "stack overflow");
    S->stackLimit = limit;
    return true;
}

State* GetState(lua_State* L) { return static_cast<State*>(lua_touserdata(L, lua_upvalueindex(1))); }

void PushLibFunction(lua_State* L, State* state, lua_CFunction function) {
    lua_pushlightuserdata(L, state);
    lua_pushcclosure(L, function, 1);
}

void SetLibFunction(lua_State* L, State* state, const char* name, lua_CFunction function) {
    PushRealGlobals(L);
    PushLibFunction(L, state, function);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

int Type40(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNONE: return kTypeNone;
    case LUA_TNIL: return kTypeNil;
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? kTypeNumber : kTypeNil;
    case LUA_TNUMBER: return kTypeNumber;
    case LUA_TSTRING: return kTypeString;
    case LUA_TTABLE: return kTypeTable;
    case LUA_TFUNCTION: return kTypeFunction;
    default: return kTypeUserdata;
    }
}

const char* TypeName40(int type40) {
    if (type40 < 0 || type40 >= kNumBasicTags) return "no value";
    return typeNames40[type40];
}

int TagOf(lua_State* L, int index) {
    int type = Type40(L, index);
    if (type != kTypeTable && type != kTypeUserdata) return type == kTypeNone ? kTypeNil : type;
    if (!lua_getmetatable(L, index)) return type;
    lua_getfield(L, -1, "tag");
    int tag = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : type;
    lua_pop(L, 2);
    return tag;
}

void PushTagTable(lua_State* L, int tag) {
    PushRegistry(L, &tagTablesKey);
    lua_rawgeti(L, -1, tag);
    lua_remove(L, -2);
}

bool PushTagMethod(lua_State* L, int tag, const char* event) {
    PushTagTable(L, tag);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_getfield(L, -1, event);
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

void PushRealGlobals(lua_State* L) { PushRegistry(L, &globalsKey); }

void PushContents(lua_State* L, int index) {
    index = AbsIndex(L, index);
    if (lua_getmetatable(L, index)) {  // untagged tables that never had a tag have none
        lua_pop(L, 1);
        lua_pushlightuserdata(L, &contentsKey);
        lua_rawget(L, index);
        if (lua_istable(L, -1)) return;
        lua_pop(L, 1);
    }
    lua_pushvalue(L, index);
}

void CheckContents(lua_State* L, int index) {
    CheckType(L, index, LUA_TTABLE);
    PushContents(L, index);
    lua_replace(L, index);
}

void GetGlobal40(lua_State* L, const char* name) { lua_getfield(L, LUA_GLOBALSINDEX, name); }

void SetGlobal40(lua_State* L, const char* name) { lua_setfield(L, LUA_GLOBALSINDEX, name); }

void PushNumberText(lua_State* L, double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.16g", value);
    lua_pushstring(L, text);
}

bool IsStringOrNumber(lua_State* L, int index) {
    int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

const char* ToString40(lua_State* L, int index, size_t* length) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        index = AbsIndex(L, index);
        PushNumberText(L, lua_tonumber(L, index));
        lua_replace(L, index);
    }
    if (lua_type(L, index) != LUA_TSTRING) return nullptr;
    return lua_tolstring(L, index, length);
}

[[noreturn]] void RaiseError(lua_State* L, const char* format, ...) {
    char message[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    lua_pushstring(L, message);
    lua_error(L);
    __builtin_unreachable();
}

[[noreturn]] void RaiseSilent(lua_State* L) {
    lua_pushlightuserdata(L, &silentError);
    lua_error(L);
    __builtin_unreachable();
}

bool IsMainChunk(lua_State* L) {
    PushRegistry(L, &mainChunksKey);
    lua_insert(L, -2);
    lua_rawget(L, -2);
    bool isMain = lua_toboolean(L, -1);
    lua_pop(L, 2);
    return isMain;
}

const char* FindTagMethodEvent(lua_State* L) {
    void* owner = nullptr;
    lua_getallocf(L, &owner);
    int lastTag = static_cast<State*>(owner)->lastTag;
    for (const char* event : eventNames) {  // 4.0's order: event by event, each over all tags
        for (int tag = 0; tag <= lastTag; ++tag) {
            if (!PushTagMethod(L, tag, event)) continue;
            bool same = lua_rawequal(L, -1, -2);
            lua_pop(L, 1);
            if (same) {
                lua_pop(L, 1);
                return event;
            }
        }
    }
    lua_pop(L, 1);
    return nullptr;
}

// The name of a global holding the value on top (popped), as 4.0 names functions no call site names;
// null when there is none. The name lives in the table of globals.
const char* FindGlobalName(lua_State* L) {
    PushRealGlobals(L);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, -4)) {
            const char* name = lua_tostring(L, -2);
            lua_pop(L, 4);
            return name;
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return nullptr;
}

volatile std::sig_atomic_t scriptInterrupt = kNotInterrupted;

[[noreturn]] void RaiseInterrupt(lua_State* L) {
    StopThisThread(L);  // so that code catching the error stops at its next instruction
    if (scriptInterrupt == kInterruptSilent) RaiseSilent(L);
    RaiseError(L, "interrupted");
}

void LogLine(State* S, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (S && S->hooks.log)
        S->hooks.log(line);
    else
        std::fprintf(stderr, "%s\n", line);
}

[[noreturn]] void ArgError(lua_State* L, int arg, const char* extra) {
    lua_Debug ar;
    const char* name = nullptr;
    if (lua_getstack(L, 0, &ar)) {
        lua_getinfo(L, "nf", &ar);
        name = ar.name ? ar.name : FindGlobalName(L);
        if (ar.name) lua_pop(L, 1);
    }
    RaiseError(L, "bad argument #%d to `%.50s' (%.100s)", arg, name ? name : "?", extra);
}

static void TypeError(lua_State* L, int index, int expected40) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.8s expected, got %.8s", TypeName40(expected40), TypeName40(Type40(L, index)));
    ArgError(L, index, text);
}

const char* CheckLString(lua_State* L, int index, size_t* length) {
    const char* s = ToString40(L, index, length);
    if (!s) TypeError(L, index, kTypeString);
    return s;
}

const char* OptLString(lua_State* L, int index, const char* otherwise, size_t* length) {
    if (lua_isnoneornil(L, index)) {
        if (length) *length = otherwise ? std::strlen(otherwise) : 0;
        return otherwise;
    }
    return CheckLString(L, index, length);
}

double CheckNumber(lua_State* L, int index) {
    if (!lua_isnumber(L, index)) TypeError(L, index, kTypeNumber);
    return lua_tonumber(L, index);
}

double OptNumber(lua_State* L, int index, double otherwise) {
    if (lua_isnoneornil(L, index)) return otherwise;
    return CheckNumber(L, index);
}

void CheckType(lua_State* L, int index, int type51) {
    if (lua_type(L, index) == type51) return;
    int expected = type51 == LUA_TTABLE      ? kTypeTable
                   : type51 == LUA_TFUNCTION ? kTypeFunction
                   : type51 == LUA_TSTRING   ? kTypeString
                                             : kTypeNumber;
    TypeError(L, index, expected);
}

void CheckAny(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNONE) ArgError(L, index, "value expected");
}

int GetN40(lua_State* L, int index) {
    index = AbsIndex(L, index);
    lua_pushstring(L, "n");
    lua_rawget(L, index);
    if (lua_type(L, -1) == LUA_TNUMBER) {
        int n = ToInt(lua_tonumber(L, -1));
        lua_pop(L, 1);
        return n;
    }
    lua_pop(L, 1);
    // No n field: 4.0 counts up to the largest numeric key.
    double largest = 0;
    lua_pushnil(L);
    while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) > largest) largest = lua_tonumber(L, -2);
        lua_pop(L, 1);
    }
    return ToInt(largest);
}

bool LessThan40(lua_State* L, int index1, int index2) {
    index1 = AbsIndex(L, index1);
    index2 = AbsIndex(L, index2);
    int t1 = lua_type(L, index1), t2 = lua_type(L, index2);
    if ((t1 == LUA_TNUMBER && t2 == LUA_TNUMBER) || (t1 == LUA_TSTRING && t2 == LUA_TSTRING))
        return lua_lessthan(L, index1, index2);
    if (!PushTagMethod(L, TagOf(L, index1), "lt") && !PushTagMethod(L, TagOf(L, index2), "lt")) {
        const char* n1 = TypeName40(Type40(L, index1));
        const char* n2 = TypeName40(Type40(L, index2));
        if (std::strcmp(n1, n2) == 0) RaiseError(L, "attempt to compare two %.10s values", n1);
        RaiseError(L, "attempt to compare %.10s with %.10s", n1, n2);
    }
    lua_pushvalue(L, index1);
    lua_pushvalue(L, index2);
    lua_pushstring(L, "lt");
    lua_call(L, 3, 1);
    bool result = !lua_isnil(L, -1) && !(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
    lua_pop(L, 1);
    return result;
}

void PushUserdataCache(lua_State* L, int tag) {
    PushRegistry(L, &userdataKey);
    lua_rawgeti(L, -1, tag);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        PushWeakTable(L, "v");
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, tag);
    }
    lua_remove(L, -2);
}

void PushUserTag40(lua_State* L, void* pointer, int tag) {
    if (tag == kAnyTag) tag = kTypeUserdata;
    if (tag != kTypeUserdata && tag < kNumBasicTags) RaiseError(L, "invalid tag for a userdata (%d)", tag);
    PushTagTable(L, tag);
    if (lua_isnil(L, -1)) RaiseError(L, "%d is not a valid tag", tag);
    PushUserdataCache(L, tag);
    lua_pushlightuserdata(L, pointer);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) {
        lua_replace(L, -3);
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    void** block = static_cast<void**>(lua_newuserdata(L, sizeof(void*)));
    *block = pointer;
    lua_pushvalue(L, -3);
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, pointer);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
    lua_replace(L, -3);
    lua_pop(L, 1);
}

// The scripts cannot be told: the reporter itself failed, its error on top (popped).
static void LogReporterFailure(lua_State* L, const char* message) {
    void* owner = nullptr;
    lua_getallocf(L, &owner);
    const char* failure = lua_tostring(L, -1);
    LogLine(static_cast<State*>(owner), "Script error reporter _ERRORMESSAGE failed (%s) while reporting: %s",
            failure ? failure : "error object is not a string", message);
    lua_pop(L, 1);
}

int ErrorHook(lua_State* L) {
    void* marker = lua_touserdata(L, 1);
    if (marker == &silentError || marker == &errorInHandler) return 1;
    const char* message = lua_tostring(L, 1);
    if (!message) message = "(error object is not a string)";
    message = StripPosition(L, message);
    // Recursion through metamethods ends at 5.1's limit of nested C calls; 4.0 ran out of stack there.
    if (std::strcmp(message, "C stack overflow") == 0) message = "stack overflow";
    char translated[1024];
    if (std::strlen(message) < sizeof(translated) - 8) {
        Translate(message, translated, sizeof(translated));
        message = translated;
    }
    lua_pushstring(L, message);
    lua_pushstring(L, "_ERRORMESSAGE");
    PushRealGlobals(L);
    lua_insert(L, -2);
    lua_rawget(L, -2);
    {
        void* owner = nullptr;
        lua_getallocf(L, &owner);
        static_cast<State*>(owner)->lastError = message;
        ++static_cast<State*>(owner)->errorsReported;
    }
    bool reported = true;
    if (lua_isfunction(L, -1)) {
        // A "stack overflow" must still be reported: the reporter may use the reserve below the limit.
        void* owner = nullptr;
        lua_getallocf(L, &owner);
        State* S = static_cast<State*>(owner);
        const char* limit = S->stackLimit;
        S->stackLimit = S->stackFloor;
        lua_pushvalue(L, -3);
        reported = lua_pcall(L, 1, 0, 0) == 0;
        S->stackLimit = limit;
        if (!reported) LogReporterFailure(L, message);
    }
    lua_pushlightuserdata(L, reported ? &silentError : &errorInHandler);
    return 1;
}

const char* LastError(State* state) { return state ? state->lastError.c_str() : ""; }

uint64_t ReportedErrors(State* state) { return state ? state->errorsReported : 0; }

void ReportError(State*, lua_State* L, const char* message) {
    PushRealGlobals(L);
    lua_getfield(L, -1, "_ERRORMESSAGE");
    lua_remove(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, message);
    if (lua_pcall(L, 1, 0, 0) != 0) LogReporterFailure(L, message);
}

namespace {

// A protected call with ErrorHook already at `hook' (an absolute index, or relative to the top) right
// below the function; the hook is removed.
inline int ProtectedAt(State* S, lua_State* L, int hook, int numArgs, int numResults) {
    if (hook < 0 && numResults == LUA_MULTRET) hook = lua_gettop(L) + hook + 1;
    lua_State* outer = S->L;
    int depth = S->hostDepth;  // an error jumps over the host functions' own bookkeeping
    S->L = L;
    int status = lua_pcall(L, numArgs, numResults, hook);
    S->L = outer;
    S->hostDepth = depth;
    if (status == 0) {
        if (numResults == 0)
            lua_pop(L, 1);  // the hook is on top: no shifting
        else
            lua_remove(L, hook > 0 ? hook : -numResults - 1);
        return kOk;
    }
    // The error value lies right above the hook.
    bool inHandler = lua_touserdata(L, -1) == &errorInHandler;
    lua_pop(L, 2);
    if (inHandler) return kErrorError;
    switch (status) {
    case LUA_ERRMEM: return kErrorMemory;
    case LUA_ERRERR: return kErrorError;
    default: return kErrorRun;
    }
}

}  // namespace

int Protected(State* S, lua_State* L, int numArgs, int numResults) {
    int base = lua_gettop(L) - numArgs;
    lua_rawgeti(L, LUA_REGISTRYINDEX, S->errorHookRef);
    lua_insert(L, base);
    return ProtectedAt(S, L, base, numArgs, numResults);
}

int DoBuffer40(State* S, lua_State* L, const char* text, size_t length, const char* chunkName) {
    CheckMachineStack(L);  // before anything below owns memory
    if (length > 0 && text[0] == '\033') {
        ReportError(S, L, "precompiled 4.0 chunks cannot be loaded");
        return kErrorSyntax;
    }
    LoadJob job{text, length, chunkName, nullptr, nullptr, false, kOk, LUA_NOREF};
    int status;
    {
        std::string code, error;
        bool ok = CompileLua40(std::string_view(text, length), chunkName, code, error, S->stackLimit, &job.returnsMain);
        job.code = &code;
        job.error = ok ? nullptr : &error;
        // The pushes run protected, so a memory error cannot jump over the strings above.
        status = lua_cpcall(L, LoadJobRun, &job);
    }
    if (status != 0) {
        lua_pop(L, 1);
        return kErrorMemory;
    }
    if (job.status != kOk) return job.status;
    lua_rawgeti(L, LUA_REGISTRYINDEX, job.ref);
    luaL_unref(L, LUA_REGISTRYINDEX, job.ref);
    if (job.returnsMain) return Protected(S, L, 0, LUA_MULTRET);
    PushRegistry(L, &helpersKey);
    for (int i = 1; i <= kNumCompiledHelpers; ++i) lua_rawgeti(L, -i, i);
    lua_remove(L, -kNumCompiledHelpers - 1);
    return Protected(S, L, kNumCompiledHelpers, LUA_MULTRET);
}

int DoFile40(State* S, lua_State* L, const char* path) {
    CheckMachineStack(L);  // before the text and the name below are owned here
    FILE* file = path ? std::fopen(path, "rb") : stdin;
    if (!file) return kErrorFile;
    std::vector<char> text;
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.insert(text.end(), buffer, buffer + got);
    if (file != stdin) std::fclose(file);
    std::string chunkName = std::string("@") + (path ? path : "(stdin)");  // a "#!" first line: the compiler skips it
    return DoBuffer40(S, L, text.data(), text.size(), chunkName.c_str());
}

int PassResults(lua_State* L, int status, int oldTop) {
    if (status == kOk) {
        int results = lua_gettop(L) - oldTop;
        if (results > 0) return results;
        PushUserTag40(L, nullptr, kTypeUserdata);
        return 1;
    }
    lua_pushnil(L);
    lua_pushstring(L, statusNames[status]);
    return 2;
}

// ---- facade ----

bool ExceptionPending(lua_State* L) {
    void* owner = nullptr;
    lua_getallocf(L, &owner);
    return static_cast<bool>(static_cast<State*>(owner)->pendingException);
}

namespace {

void* Allocate(void*, void* block, size_t, size_t size) {
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

// Every thread counts its instructions, so an interrupt stops even a loop that calls nothing; threads
// made later inherit the hook.
constexpr int kInterruptCount = 1000;

void CountHook(lua_State* L, lua_Debug*) {
    if (scriptInterrupt != kNotInterrupted) RaiseInterrupt(L);
    if (lua_gethookcount(L) == 1 && ExceptionPending(L)) RaiseSilent(L);
    if (lua_gethookcount(L) != kInterruptCount) lua_sethook(L, CountHook, LUA_MASKCOUNT, kInterruptCount);
}

int Panic(lua_State* L) {
    std::fprintf(stderr, "unprotected error in the Lua 4.0 layer: %s\n", lua_tostring(L, -1));
    return 0;
}

}  // namespace

State* Open(int) {
    State* S = new State;
    lua_State* L = lua_newstate(Allocate, S);  // the allocator's cookie leads any thread back to S
    if (!L) {
        delete S;
        return nullptr;
    }
    lua_atpanic(L, Panic);
    lua_sethook(L, CountHook, LUA_MASKCOUNT, kInterruptCount);
    S->main = S->L = L;

    lua_newtable(L);
    for (int tag = 0; tag < kNumBasicTags; ++tag) {
        lua_newtable(L);
        lua_pushinteger(L, tag);
        lua_setfield(L, -2, "tag");
        lua_rawseti(L, -2, tag);
    }
    SetRegistry(L, &tagTablesKey);
    lua_newtable(L);
    SetRegistry(L, &userdataKey);

    // The types without tags of their own carry their tag's methods as 5.1 type metatables.
    const int basic[] = {kTypeNil, kTypeNumber, kTypeString, kTypeFunction};
    for (int tag : basic) {
        switch (tag) {
        case kTypeNil: lua_pushnil(L); break;
        case kTypeNumber: lua_pushnumber(L, 0); break;
        case kTypeString: lua_pushstring(L, ""); break;
        default: lua_pushcfunction(L, PassHelper); break;
        }
        PushTagTable(L, tag);
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
    }

    lua_newtable(L);
    lua_pushvalue(L, -1);
    SetRegistry(L, &globalsKey);
    lua_newtable(L);  // the proxy
    lua_newtable(L);
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    SetRegistry(L, &proxyKey);
    lua_replace(L, LUA_GLOBALSINDEX);  // no tag methods yet: the bare table, see UpdateThreadGlobals

    lua_newtable(L);
    lua_pushcfunction(L, ConcatHelper);
    lua_rawseti(L, -2, kHelperConcat + 1);
    lua_pushcfunction(L, ForInHelper);
    lua_rawseti(L, -2, kHelperForIn + 1);
    lua_pushcfunction(L, ForNumHelper);
    lua_rawseti(L, -2, kHelperForNum + 1);
    lua_pushcfunction(L, PassHelper);
    lua_rawseti(L, -2, kHelperPass + 1);
    PushRegistry(L, &proxyKey);
    lua_rawseti(L, -2, kHelperGlobals + 1);
    lua_pushcfunction(L, PowHelper);
    lua_rawseti(L, -2, kHelperPow + 1);
    lua_pushcfunction(L, ForStepHelper);
    lua_rawseti(L, -2, kHelperForStep + 1);
    lua_pushcfunction(L, LessEqualHelper);
    lua_rawseti(L, -2, kHelperLessEqual + 1);
    lua_pushcfunction(L, PieceHelper);
    lua_rawseti(L, -2, kHelperPiece + 1);
    PushTagTable(L, kTypeTable);
    lua_pushcclosure(L, TableHelper, 1);
    lua_rawseti(L, -2, kHelperTable + 1);
    PushTagTable(L, kTypeTable);
    lua_pushcclosure(L, DataHelper, 1);
    lua_rawseti(L, -2, kHelperData + 1);
    SetRegistry(L, &helpersKey);

    lua_newtable(L);
    SetRegistry(L, &refsKey);
    PushWeakTable(L, "k");
    SetRegistry(L, &mainChunksKey);
    PushWeakTable(L, "v");
    SetRegistry(L, &piecesKey);
    PushWeakTable(L, "v");
    SetRegistry(L, &weakRefsKey);
    lua_newtable(L);
    SetRegistry(L, &freeRefsKey);

    lua_pushcfunction(L, ErrorHook);
    S->errorHookRef = luaL_ref(L, LUA_REGISTRYINDEX);
    S->callThread = lua_newthread(L);
    S->callThreadRef = luaL_ref(L, LUA_REGISTRYINDEX);
    lua_rawgeti(S->callThread, LUA_REGISTRYINDEX, S->errorHookRef);

    OpenTasks(S);
    return S;
}

void Close(State* S) {
    if (!S) return;
    CloseTasks(S);
    lua_close(S->main);
    for (const std::string& path : S->tempFiles) std::remove(path.c_str());
    delete S;
}

void SetHooks(State* S, const Hooks& hooks) {
    S->hooks = hooks;
    S->tempFolder = hooks.tempFolder ? hooks.tempFolder : "";
    S->hooks.tempFolder = nullptr;
}

void InterruptScripts(bool silently) { scriptInterrupt = silently ? kInterruptSilent : kInterruptError; }

void StopThisThread(lua_State* L) { lua_sethook(L, CountHook, LUA_MASKCOUNT, 1); }
void ResumeScripts() { scriptInterrupt = kNotInterrupted; }
bool ScriptsInterrupted() { return scriptInterrupt != kNotInterrupted; }

int GetTop(State* S) { return lua_gettop(S->L); }
void SetTop(State* S, int index) { lua_settop(S->L, index); }
void PushValue(State* S, int index) { lua_pushvalue(S->L, index); }
void Remove(State* S, int index) { lua_remove(S->L, index); }
void Insert(State* S, int index) { lua_insert(S->L, index); }
bool CheckStack(State* S, int extra) { return lua_checkstack(S->L, extra) != 0; }

int GetType(State* S, int index) { return Type40(S->L, index); }
const char* TypeName(State*, int type) { return TypeName40(type); }
bool IsNumber(State* S, int index) { return lua_isnumber(S->L, index) != 0; }
bool IsString(State* S, int index) { return IsStringOrNumber(S->L, index); }
bool IsFunction(State* S, int index) { return lua_isfunction(S->L, index); }
bool IsCFunction(State* S, int index) { return lua_iscfunction(S->L, index) != 0; }
bool IsNil(State* S, int index) { return lua_isnil(S->L, index); }
bool IsNull(State* S, int index) { return lua_isnoneornil(S->L, index); }
bool IsTable(State* S, int index) { return lua_istable(S->L, index); }
bool IsUserdata(State* S, int index) { return lua_type(S->L, index) == LUA_TUSERDATA; }
double ToNumber(State* S, int index) { return lua_tonumber(S->L, index); }
const char* ToString(State* S, int index) { return ToString40(S->L, index, nullptr); }
size_t StrLen(State* S, int index) {
    size_t length = 0;
    return ToString40(S->L, index, &length) ? length : 0;
}
void* ToUserdata(State* S, int index) {
    if (lua_type(S->L, index) != LUA_TUSERDATA) return nullptr;
    return *static_cast<void**>(lua_touserdata(S->L, index));
}
int Tag(State* S, int index) { return TagOf(S->L, index); }
bool Equal(State* S, int index1, int index2) { return lua_rawequal(S->L, index1, index2) != 0; }
bool RawEqual(State* S, int index1, int index2) { return lua_rawequal(S->L, index1, index2) != 0; }

void PushNil(State* S) { lua_pushnil(S->L); }
void PushNumber(State* S, double value) { lua_pushnumber(S->L, value); }
void PushLString(State* S, const char* text, size_t length) { lua_pushlstring(S->L, text, length); }
void PushString(State* S, const char* text) {
    if (text)
        lua_pushstring(S->L, text);
    else
        lua_pushnil(S->L);
}
static void PushHostClosure(State* S, HostFunction function, int numUpvalues, const char* name) {
    lua_State* L = S->L;
    lua_pushlightuserdata(L, S);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(function));
    lua_pushinteger(L, numUpvalues);
    if (name)
        lua_pushstring(L, name);
    else
        lua_pushnil(L);
    for (int i = 0; i < kFirstUserUpvalue - 1; ++i) lua_insert(L, -(kFirstUserUpvalue - 1) - numUpvalues);
    lua_pushcclosure(L, HostTrampoline, kFirstUserUpvalue - 1 + numUpvalues);
}
void PushCClosure(State* S, HostFunction function, int numUpvalues) {
    PushHostClosure(S, function, numUpvalues, nullptr);
}
void PushHostFunction(State* S, HostFunction function, const char* name) { PushHostClosure(S, function, 0, name); }
const char* HostFunctionName(State* S) {
    if (S->hostDepth == 0) return nullptr;
    return lua_tostring(S->L, lua_upvalueindex(kNameUpvalue));
}
void PushUserTag(State* S, void* pointer, int tag) { PushUserTag40(S->L, pointer, tag); }
void PushUserdata(State* S, void* pointer) { PushUserTag40(S->L, pointer, kTypeUserdata); }

namespace {

// A global read that runs no script code, so cannot fail: no "getglobal" tag method anywhere and no tag on
// the table of globals. True with the value pushed; false, nothing pushed, when a tag method might run.
bool PushPlainGlobal(State* S, lua_State* L, const char* name) {
    if (S->numGetGlobalTms > 0 || S->globalsTagged) return false;
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    return true;
}

int LookupGlobal(lua_State* L) {  // (name as a light userdata)
    GetGlobal40(L, static_cast<const char*>(lua_touserdata(L, 1)));
    return 1;
}

int StoreGlobal(lua_State* L) {  // (name as a light userdata, value)
    SetGlobal40(L, static_cast<const char*>(lua_touserdata(L, 1)));
    return 0;
}

// A lookup that may run tag methods, from the engine's side: an error in them is reported as in any
// script and answered with its status; on success the value is pushed. The caller re-throws what a host
// function threw once its stack is in order.
int ProtectedGetGlobal(State* S, lua_State* L, const char* name) {
    lua_pushcfunction(L, LookupGlobal);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    return Protected(S, L, 1, 1);
}

}  // namespace

void GetGlobal(State* S, const char* name) {
    lua_State* L = S->L;
    // Inside a host function an error travels on through the script that called it, as in 4.0.
    if (S->hostDepth > 0) {
        GetGlobal40(L, name);
    } else if (!PushPlainGlobal(S, L, name)) {
        if (ProtectedGetGlobal(S, L, name) != kOk) lua_pushnil(L);
        RethrowPending(S);
    }
}
void SetGlobal(State* S, const char* name) {
    lua_State* L = S->L;
    if (S->hostDepth > 0 || (S->numSetGlobalTms == 0 && !S->globalsTagged)) {
        SetGlobal40(L, name);
        return;
    }
    // From the engine's side, a tag method that fails is reported; the value is dropped.
    lua_pushcfunction(L, StoreGlobal);
    lua_insert(L, -2);
    lua_pushlightuserdata(L, const_cast<char*>(name));
    lua_insert(L, -2);
    Protected(S, L, 2, 0);
    RethrowPending(S);
}
void GetTable(State* S, int index) { lua_gettable(S->L, index); }
void SetTable(State* S, int index) { lua_settable(S->L, index); }
void RawGet(State* S, int index) {
    lua_State* L = S->L;
    PushContents(L, index);
    lua_insert(L, -2);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}
void RawSet(State* S, int index) {
    lua_State* L = S->L;
    PushContents(L, index);
    lua_insert(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}
void RawGetI(State* S, int index, int n) {
    lua_State* L = S->L;
    PushContents(L, index);
    lua_rawgeti(L, -1, n);
    lua_remove(L, -2);
}
void RawSetI(State* S, int index, int n) {
    lua_State* L = S->L;
    PushContents(L, index);
    lua_insert(L, -2);
    lua_rawseti(L, -2, n);
    lua_pop(L, 1);
}
void GetGlobals(State* S) { PushRealGlobals(S->L); }
void SetGlobals(State* S) {
    lua_State* L = S->L;
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    S->globalsTagged = lua_getmetatable(L, -1) != 0;
    if (S->globalsTagged) lua_pop(L, 1);
    MoveContentsBack(L, -1);  // the layer reads and writes the table of globals raw
    SetRegistry(L, &globalsKey);
    UpdateProxy(S, L);
}
void NewTable(State* S) {
    lua_State* L = S->L;
    lua_newtable(L);
    PushTagTable(L, kTypeTable);
    lua_setmetatable(L, -2);
}
int Next(State* S, int index) {
    lua_State* L = S->L;
    PushContents(L, index);
    lua_insert(L, -2);
    if (lua_next(L, -2)) {
        lua_remove(L, -3);
        return 1;
    }
    lua_pop(L, 1);
    return 0;
}
int GetN(State* S, int index) {
    lua_State* L = S->L;
    PushContents(L, index);
    int n = GetN40(L, -1);
    lua_pop(L, 1);
    return n;
}

int NewTag(State* S) {
    lua_State* L = S->L;
    int tag = ++S->lastTag;
    PushRegistry(L, &tagTablesKey);
    lua_newtable(L);
    lua_pushinteger(L, tag);
    lua_setfield(L, -2, "tag");
    lua_rawseti(L, -2, tag);
    lua_pop(L, 1);
    return tag;
}

void SetTag(State* S, int tag) {
    lua_State* L = S->L;
    int type = Type40(L, -1);
    if (type != kTypeTable && type != kTypeUserdata)
        RaiseError(L, "cannot change the tag of a %.20s", TypeName40(type));
    // Only tags made by newtag; the engine may still give a userdata back its own type's tag.
    if ((tag < kNumBasicTags || tag > S->lastTag) && !(type == kTypeUserdata && tag == kTypeUserdata))
        RaiseError(L, "tag %d was not created by `newtag'", tag);
    if (type == kTypeUserdata) {
        // Keep one userdata per pointer and tag: move this one to the new tag's table.
        void* pointer = *static_cast<void**>(lua_touserdata(L, -1));
        PushUserdataCache(L, TagOf(L, -1));
        lua_pushlightuserdata(L, pointer);
        lua_pushnil(L);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        PushUserdataCache(L, tag);
        lua_pushlightuserdata(L, pointer);
        lua_pushvalue(L, -3);
        lua_rawset(L, -3);
        lua_pop(L, 1);
        PushTagTable(L, tag);
        lua_setmetatable(L, -2);
        return;
    }
    PushRealGlobals(L);
    bool isGlobals = lua_rawequal(L, -1, -2);
    lua_pop(L, 1);
    if (isGlobals) S->globalsTagged = true;
    PushTagTable(L, tag);
    bool contentsApart = HasAccessMethods(L, -1) && !isGlobals;
    if (!contentsApart) MoveContentsBack(L, -2);
    AddTagTable(L, -1, -2);
    lua_setmetatable(L, -2);
    if (contentsApart) MoveContentsOut(L, -1);
}

void GetTagMethod(State* S, int tag, const char* event) {
    lua_State* L = S->L;
    CheckEvent(L, event, tag);
    if (tag < 0 || tag > S->lastTag) RaiseError(L, "%d is not a valid tag", tag);
    if (!PushTagMethod(L, tag, event)) lua_pushnil(L);
}

void SetTagMethod(State* S, int tag, const char* event) {
    lua_State* L = S->L;
    int e = CheckEvent(L, event, tag);
    if (tag < 0 || tag > S->lastTag) RaiseError(L, "%d is not a valid tag", tag);
    if (tag < kNumBasicTags && !validEvents[tag][e]) {
        RaiseError(L, "cannot change `%.20s' tag method for type `%.20s'%.20s", event, TypeName40(tag),
                   tag == kTypeTable || tag == kTypeUserdata ? " with default tag" : "");
    }
    if (!lua_isnil(L, -1) && !lua_isfunction(L, -1)) RaiseError(L, "function or nil expected");
    PushTagTable(L, tag);
    lua_getfield(L, -1, event);
    bool had = !lua_isnil(L, -1);
    lua_pop(L, 1);
    bool has = !lua_isnil(L, -2);
    bool contentsApart = tag >= kNumBasicTags && HasAccessMethods(L, -1);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, event);
    Apply51(L, -1, e);
    if (tag >= kNumBasicTags && contentsApart != HasAccessMethods(L, -1)) MoveTagContents(L, -1, tag, !contentsApart);
    lua_pop(L, 2);
    if (had != has && (e == 3 || e == 4)) {
        int& count = e == 3 ? S->numGetGlobalTms : S->numSetGlobalTms;
        count += has ? 1 : -1;
        UpdateProxy(S, L);
    }
}

int CopyTagMethods(State* S, int tagTo, int tagFrom) {
    lua_State* L = S->L;
    if (tagTo < 0 || tagTo > S->lastTag) RaiseError(L, "%d is not a valid tag", tagTo);
    if (tagFrom < 0 || tagFrom > S->lastTag) RaiseError(L, "%d is not a valid tag", tagFrom);
    for (int e = 0; e < kNumEvents; ++e) {
        if (tagTo < kNumBasicTags && !validEvents[tagTo][e]) continue;
        if (!PushTagMethod(L, tagFrom, eventNames[e])) lua_pushnil(L);
        SetTagMethod(S, tagTo, eventNames[e]);
    }
    return tagTo;
}

int Ref(State* S, bool lock) {
    lua_State* L = S->L;
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return kRefNil;
    }
    PushRegistry(L, &freeRefsKey);
    int ref;
    int numFree = static_cast<int>(lua_objlen(L, -1));
    if (numFree > 0) {
        lua_rawgeti(L, -1, numFree);
        ref = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawseti(L, -2, numFree);
    } else {
        ref = ++S->lastRef;
    }
    lua_pop(L, 1);
    PushRegistry(L, lock ? &refsKey : &weakRefsKey);
    lua_insert(L, -2);
    lua_rawseti(L, -2, ref);
    lua_pop(L, 1);
    return ref;
}

bool GetRef(State* S, int ref) {
    lua_State* L = S->L;
    if (ref == kRefNil) {
        lua_pushnil(L);
        return true;
    }
    if (ref < 0) return false;
    for (const char* key : {&refsKey, &weakRefsKey}) {
        PushRegistry(L, key);
        lua_rawgeti(L, -1, ref);
        lua_remove(L, -2);
        if (!lua_isnil(L, -1)) return true;
        lua_pop(L, 1);
    }
    return false;
}

void Unref(State* S, int ref) {
    lua_State* L = S->L;
    if (ref < 0 || ref > S->lastRef) return;
    bool held = false;
    for (const char* key : {&refsKey, &weakRefsKey}) {
        PushRegistry(L, key);
        lua_rawgeti(L, -1, ref);
        held = held || !lua_isnil(L, -1);
        lua_pop(L, 1);
        lua_pushnil(L);
        lua_rawseti(L, -2, ref);
        lua_pop(L, 1);
    }
    (void)held;
    PushRegistry(L, &freeRefsKey);
    lua_pushinteger(L, ref);
    lua_rawseti(L, -2, static_cast<int>(lua_objlen(L, -2)) + 1);
    lua_pop(L, 1);
}

int Call(State* S, int numArgs, int numResults) {
    if (RefuseWhenStackLow(S)) {
        lua_pop(S->L, numArgs + 1);
        return kErrorRun;
    }
    int status = Protected(S, S->L, numArgs, numResults);
    RethrowPending(S);
    return status;
}

// The engine's own call by name, with no script below it: on the call thread, whose first slot holds the
// error hook for good, so that nothing is pushed or removed for it.
static int CallGlobalOnCallThread(State* S, lua_State* L, int numArgs, int numResults) {
    lua_State* C = S->callThread;
    if (numArgs > 0) lua_xmove(L, C, numArgs);
    S->L = C;
    int status = lua_pcall(C, numArgs, numResults, 1);
    S->L = L;
    S->hostDepth = 0;
    if (status == 0) {
        int results = lua_gettop(C) - 1;
        if (results > 0) {
            if (!lua_checkstack(L, results)) {
                lua_settop(C, 1);
                RethrowPending(S);
                return kErrorMemory;
            }
            lua_xmove(C, L, results);
        }
        RethrowPending(S);
        return kOk;
    }
    bool inHandler = lua_touserdata(C, -1) == &errorInHandler;
    lua_settop(C, 1);
    RethrowPending(S);
    if (inHandler || status == LUA_ERRERR) return kErrorError;
    return status == LUA_ERRMEM ? kErrorMemory : kErrorRun;
}

int CallGlobal(State* S, const char* name, int numArgs, int numResults) {
    lua_State* L = S->L;
    if (RefuseWhenStackLow(S)) {
        lua_pop(L, numArgs);
        return kErrorRun;
    }
    if (L == S->main && S->hostDepth == 0 && PushPlainGlobal(S, S->callThread, name))
        return CallGlobalOnCallThread(S, L, numArgs, numResults);
    // The hook goes below the function as it is pushed, instead of being inserted there afterwards.
    lua_rawgeti(L, LUA_REGISTRYINDEX, S->errorHookRef);
    if (!PushPlainGlobal(S, L, name)) {
        int status = ProtectedGetGlobal(S, L, name);
        if (status != kOk) {
            lua_pop(L, numArgs + 1);
            RethrowPending(S);
            return status;
        }
    }
    if (numArgs > 0) {  // the function, then the hook, down below the arguments
        lua_insert(L, -numArgs - 2);
        lua_insert(L, -numArgs - 2);
    }
    int status = ProtectedAt(S, L, -numArgs - 2, numArgs, numResults);
    RethrowPending(S);
    return status;
}

int DoBuffer(State* S, const char* text, size_t length, const char* chunkName) {
    if (RefuseWhenStackLow(S)) return kErrorRun;
    int status = DoBuffer40(S, S->L, text, length, chunkName ? chunkName : "?");
    RethrowPending(S);
    return status;
}

int DoString(State* S, const char* text) { return DoBuffer(S, text, std::strlen(text), text); }

int DoFile(State* S, const char* path) {
    if (RefuseWhenStackLow(S)) return kErrorRun;
    int status = DoFile40(S, S->L, path);
    RethrowPending(S);
    return status;
}

void Error(State* S, const char* message) {
    lua_State* L = S->L;
    if (!message) RaiseSilent(L);
    lua_pushstring(L, message);
    lua_error(L);
    __builtin_unreachable();
}

void Concat(State* S, int count) {
    lua_State* L = S->L;
    if (count == 0) {
        lua_pushstring(L, "");
        return;
    }
    int top = lua_gettop(L);
    ConcatValues(L, top - count + 1, top, nullptr);
}

int GetGCThreshold(State* S) { return 2 * lua_gc(S->L, LUA_GCCOUNT, 0); }
int GetGCCount(State* S) { return lua_gc(S->L, LUA_GCCOUNT, 0); }
void SetGCThreshold(State* S, int kilobytes) {
    if (kilobytes <= lua_gc(S->L, LUA_GCCOUNT, 0)) lua_gc(S->L, LUA_GCCOLLECT, 0);
}

const char* CheckLString(State* S, int arg, size_t* length) { return CheckLString(S->L, arg, length); }
const char* OptLString(State* S, int arg, const char* otherwise, size_t* length) {
    return OptLString(S->L, arg, otherwise, length);
}
double CheckNumber(State* S, int arg) { return CheckNumber(S->L, arg); }
double OptNumber(State* S, int arg, double otherwise) { return OptNumber(S->L, arg, otherwise); }
void CheckAny(State* S, int arg) { CheckAny(S->L, arg); }
void ArgError(State* S, int arg, const char* extra) { ArgError(S->L, arg, extra); }

void Register(State* S, const char* name, HostFunction function) {
    PushHostFunction(S, function, name);
    SetGlobal40(S->L, name);
}

bool GetFrameInfo(State* S, int level, FrameInfo& info) {
    lua_Debug ar;
    if (!lua_getstack(S->L, level, &ar)) return false;
    lua_getinfo(S->L, "Sln", &ar);
    info.source = ar.source;
    info.currentLine = ar.currentline;
    info.name = ar.name;
    return true;
}

bool SetFrameLocal(State* S, int level, int localIndex) {
    lua_State* L = S->L;
    lua_Debug ar;
    if (!lua_getstack(L, level, &ar) || !lua_setlocal(L, &ar, localIndex)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

}  // namespace lua4
