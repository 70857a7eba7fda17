// The 4.0 base library: globals, tags, calls, tables and the default error reporting.

#include "lua4/Lua4Compiler.h"
#include "lua4/Lua4Internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace lua4 {

namespace {

// Implements the global functions that Lua 4.0 scripts call, on top of the 5.1 C API. OpenBaseLib
// registers the functions of one table by name; a call then finds its arguments from stack index 1
// up, pushes its results and returns how many there are. Errors are reported through globals, so
// scripts can replace the parts: the default `_ERRORMESSAGE` looks up `_ALERT` when it runs, and
// `call` swaps in another handler while its function runs. The list functions share the checks on
// n and on positions, and sorting works in place through helpers that rely on an exact stack
// layout.
int Alert(lua_State* L) {
    std::fputs(CheckLString(L, 1, nullptr), stderr);
    return 0;
}

// Builds one string and hands it to the current `_ALERT`; if that global is not a function, the
// message is dropped without a further error. Stack level 1 is the function that was running when
// the handler was called, and a level without a current line, such as a C function, adds no
// location.
int BaseErrorMessage(lua_State* L) {
    CheckType(L, 1, LUA_TSTRING);
    GetGlobal40(L, "_ALERT");
    if (!lua_isfunction(L, -1)) return 0;
    lua_pushstring(L, "error: ");
    lua_pushvalue(L, 1);
    lua_Debug ar;
    if (lua_getstack(L, 1, &ar)) {
        lua_getinfo(L, "Sl", &ar);
        if (ar.source && ar.currentline > 0) {
            char buffer[120];
            std::snprintf(buffer, sizeof(buffer), "\n  <%.70s: line %d>", ChunkId40(ar.source, 60).c_str(),
                          ar.currentline);
            lua_pushstring(L, buffer);
            // Joins only the message and its location, so that "error: " and the result are again
            // two values and the concat of three below fits both paths.
            lua_concat(L, 2);
        }
    }
    lua_pushstring(L, "\n");
    lua_concat(L, 3);
    lua_call(L, 1, 0);
    return 0;
}

// The n of a table whose elements a function walks or moves: a 5.1 table holds at most 2^26 elements in
// each of its two parts, so a larger n (either way) only runs on through nils, or past the int range.
constexpr int kMaxTableN = 1 << 27;

// Reads n and raises an argument error outside lowest..2^27. The upper bound also keeps n + 1,
// which TInsert computes, within an int.
int CheckN40(lua_State* L, int arg, int lowest) {
    int n = GetN40(L, arg);
    if (n < lowest || n > kMaxTableN) ArgError(L, arg, "`n' out of range");
    return n;
}

// A position whose distance to n is more than a table holds.
int CheckPosition(lua_State* L, int arg, int n, double pos) {
    // Held as long long because the distance may not fit an int: INT_MIN minus an n of 2^27 is
    // below the int range. With n = 3, positions up to 134217731 pass and the next one fails.
    long long position = ToInteger(pos, INT_MIN, INT_MAX);
    if (position - n > kMaxTableN || n - position > kMaxTableN) ArgError(L, arg, "position out of range");
    return static_cast<int>(position);
}

// Calls argument 1 with the elements 1..n of table 2, under the options in 3 and the error handler
// in 4. It returns all results of the call, or a single nil for a failure under option `x'.
int CallFunction(lua_State* L) {
    CheckMachineStack(L);
    State* S = GetState(L);
    // An option or handler given as nil is given all the same: a bad option, a handler that reports nothing.
    const char* options = lua_isnone(L, 3) ? "" : CheckLString(L, 3, nullptr);
    CheckContents(L, 2);
    int n = CheckN40(L, 2, 0);
    // A stack index of the old handler; 0 can stand for "none given" because stack indices start
    // at 1.
    int savedHandler = 0;
    if (!lua_isnone(L, 4)) {
        GetGlobal40(L, "_ERRORMESSAGE");
        savedHandler = lua_gettop(L);
        lua_pushvalue(L, 4);
        SetGlobal40(L, "_ERRORMESSAGE");
    }
    // Taken after the old handler was pushed, so that value is not counted among the results.
    int oldTop = lua_gettop(L);
    lua_pushvalue(L, 1);
    if (!lua_checkstack(L, n + LUA_MINSTACK)) RaiseError(L, "stack overflow (too many arguments)");
    for (int i = 1; i <= n; ++i) lua_rawgeti(L, 2, i);
    int status = Protected(S, L, n, LUA_MULTRET);
    // Comes before the status is looked at, so the old handler is back after a failed call as well
    // as a successful one. The results stay on top of the stack, since the value pushed here is
    // consumed again.
    if (savedHandler != 0) {
        lua_pushvalue(L, savedHandler);
        SetGlobal40(L, "_ERRORMESSAGE");
    }
    if (status != kOk) {
        // A pending exception overrides `x': turning it into nil here would let the script carry
        // on past it.
        if (std::strchr(options, 'x') && !ExceptionPending(L)) {
            lua_pushnil(L);
            return 1;
        }
        RaiseSilent(L);  // reported already; only the failure travels on
    }
    if (std::strchr(options, 'p')) RaiseError(L, "deprecated option `p' in `call'");
    return lua_gettop(L) - oldTop;
}

int CollectGarbage(lua_State* L) {
    SetGCThreshold(GetState(L), ToInt(OptNumber(L, 1, 0)));
    return 0;
}

int GcInfo(lua_State* L) {
    lua_pushnumber(L, GetGCCount(GetState(L)));
    lua_pushnumber(L, GetGCThreshold(GetState(L)));
    return 2;
}

int CopyTagMethodsFunction(lua_State* L) {
    State* S = GetState(L);
    lua_pushnumber(L, CopyTagMethods(S, ToInt(CheckNumber(L, 1)), ToInt(CheckNumber(L, 2))));
    return 1;
}

// The stack top is noted before the run so that PassResults can tell the chunk's results from the
// arguments. A pending exception is raised again rather than handed to the script as a failed
// status. DoStringFunction follows the same steps.
int DoFileFunction(lua_State* L) {
    int oldTop = lua_gettop(L);
    const char* path = OptLString(L, 1, nullptr, nullptr);
    int status = DoFile40(GetState(L), L, path);
    if (ExceptionPending(L)) RaiseSilent(L);
    return PassResults(L, status, oldTop);
}

int DoStringFunction(lua_State* L) {
    int oldTop = lua_gettop(L);
    size_t length = 0;
    const char* text = CheckLString(L, 1, &length);
    // Without a name the chunk is named after its own text, which is what error messages then
    // quote.
    const char* name = OptLString(L, 2, text, nullptr);
    int status = DoBuffer40(GetState(L), L, text, length, name);
    if (ExceptionPending(L)) RaiseSilent(L);
    return PassResults(L, status, oldTop);
}

int ErrorFunction(lua_State* L) {
    if (lua_isnone(L, 1)) RaiseSilent(L);  // error(nil) is a bad argument, as in 4.0
    CheckLString(L, 1, nullptr);
    // lua_error takes the value on top of the stack, so extra arguments must go first.
    lua_settop(L, 1);
    lua_error(L);
    return 0;
}

// Calls function 2 with each key and value until it returns something other than nil, which
// becomes the result. As lua_next requires, the callback may change or clear existing fields but
// must not add new ones during the walk.
int ForEach(lua_State* L) {
    CheckMachineStack(L);
    CheckContents(L, 1);
    CheckType(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    lua_pushnil(L);
    while (lua_next(L, 1)) {
        CheckInterrupt(L);
        // The stack holds key, value here. After the function is pushed, index -3 is the key;
        // after the key is pushed, -3 is the value.
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -3);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        // Drops the call's result and the value but leaves the key, from which lua_next continues.
        lua_pop(L, 2);
    }
    return 0;
}

int ForEachI(lua_State* L) {
    CheckMachineStack(L);
    CheckContents(L, 1);
    CheckType(L, 2, LUA_TFUNCTION);
    // n is read once, so a callback that changes it does not alter the number of turns, while each
    // element is fetched only at its own turn. A zero or negative n makes no calls.
    int n = CheckN40(L, 1, -kMaxTableN);
    for (int i = 1; i <= n; ++i) {
        CheckInterrupt(L);  // a C function called here runs no counted instructions
        lua_pushvalue(L, 2);
        lua_pushnumber(L, i);
        lua_rawgeti(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
    }
    return 0;
}

int GetGlobalFunction(lua_State* L) {
    GetGlobal40(L, CheckLString(L, 1, nullptr));
    return 1;
}

int SetGlobalFunction(lua_State* L) {
    // An explicit nil is accepted as the value; a missing argument is an error.
    CheckAny(L, 2);
    const char* name = CheckLString(L, 1, nullptr);
    lua_settop(L, 2);
    SetGlobal40(L, name);
    return 0;
}

int GetTagMethodFunction(lua_State* L) {
    int tag = ToInt(CheckNumber(L, 1));
    const char* event = CheckLString(L, 2, nullptr);
    // A "gc" method is the engine's own clean-up: never in a script's hands.
    if (std::strcmp(event, "gc") == 0) RaiseError(L, "deprecated use: cannot get the `gc' tag method from Lua");
    GetTagMethod(GetState(L), tag, event);
    return 1;
}

int SetTagMethodFunction(lua_State* L) {
    State* S = GetState(L);
    int tag = ToInt(CheckNumber(L, 1));
    const char* event = CheckLString(L, 2, nullptr);
    // lua_isnil is false for a missing argument, so removing a method takes an explicit nil.
    if (!lua_isfunction(L, 3) && !lua_isnil(L, 3)) ArgError(L, 3, "function or nil expected");
    if (std::strcmp(event, "gc") == 0) RaiseError(L, "deprecated use: cannot set the `gc' tag method from Lua");
    lua_settop(L, 3);
    // The old method is pushed before the new one is stored, and remains on the stack as the
    // result.
    GetTagMethod(S, tag, event);
    lua_pushvalue(L, 3);
    SetTagMethod(S, tag, event);
    return 1;
}

int Globals(lua_State* L) {
    // Must come before SetGlobals, because the result is the table that was in use before the
    // switch.
    PushRealGlobals(L);
    if (!lua_isnoneornil(L, 1)) {
        CheckType(L, 1, LUA_TTABLE);
        lua_pushvalue(L, 1);
        SetGlobals(GetState(L));
    }
    return 1;
}

int NewTagFunction(lua_State* L) {
    lua_pushnumber(L, NewTag(GetState(L)));
    return 1;
}

int SetTagFunction(lua_State* L) {
    CheckType(L, 1, LUA_TTABLE);
    int tag = ToInt(CheckNumber(L, 2));
    // Leaves the table on top, both for SetTag to work on and as the result; the tag has to be
    // read before this drops it.
    lua_settop(L, 1);
    SetTag(GetState(L), tag);
    return 1;
}

int TagFunction(lua_State* L) {
    CheckAny(L, 1);
    lua_pushnumber(L, TagOf(L, 1));
    return 1;
}

int NextFunction(lua_State* L) {
    CheckContents(L, 1);
    // Fills in a missing key as nil, which starts the traversal. At the end lua_next pushes
    // nothing, hence the explicit nil below.
    lua_settop(L, 2);
    if (lua_next(L, 1)) return 2;
    lua_pushnil(L);
    return 1;
}

int Print(lua_State* L) {
    CheckMachineStack(L);
    int n = lua_gettop(L);
    // Looked up as a global on each print, so a script's own `tostring` is honoured. It stays
    // above the arguments and is copied for every call.
    GetGlobal40(L, "tostring");
    for (int i = 1; i <= n; ++i) {
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* s = ToString40(L, -1, nullptr);
        if (!s) RaiseError(L, "`tostring' must return a string to `print'");
        if (i > 1) std::fputs("\t", stdout);
        std::fputs(s, stdout);
        lua_pop(L, 1);
    }
    std::fputs("\n", stdout);
    return 0;
}

int RawGetFunction(lua_State* L) {
    CheckContents(L, 1);
    CheckAny(L, 2);
    lua_settop(L, 2);
    lua_rawget(L, 1);
    return 1;
}

int RawSetFunction(lua_State* L) {
    CheckType(L, 1, LUA_TTABLE);
    CheckAny(L, 2);
    CheckAny(L, 3);
    lua_settop(L, 3);
    // The write goes into the table pushed here, moved below key and value, while slot 1 keeps the
    // argument itself to be returned.
    PushContents(L, 1);
    lua_insert(L, 2);
    lua_rawset(L, 2);
    lua_settop(L, 1);
    return 1;
}

int ToNumberFunction(lua_State* L) {
    int base = ToInt(OptNumber(L, 2, 10));
    if (base == 10) {
        CheckAny(L, 1);
        if (lua_isnumber(L, 1)) {
            lua_pushnumber(L, lua_tonumber(L, 1));
            return 1;
        }
    } else {
        const char* s1 = CheckLString(L, 1, nullptr);
        // Needed before strtoul, which would take base 0 as a request to guess the base from the
        // prefix.
        if (base < 2 || base > 36) ArgError(L, 2, "base out of range");
        char* s2 = nullptr;
        unsigned long n = std::strtoul(s1, &s2, base);
        // Equal pointers mean no digit was read. After the digits only white space may follow: "7f
        // " in base 16 gives 127, while "12z" in base 8 stops at the z and gives nil.
        if (s1 != s2) {
            while (*s2 == ' ' || (*s2 >= '\t' && *s2 <= '\r')) ++s2;
            if (*s2 == '\0') {
                lua_pushnumber(L, static_cast<double>(n));
                return 1;
            }
        }
    }
    lua_pushnil(L);
    return 1;
}

int ToStringFunction(lua_State* L) {
    char buffer[64];
    switch (Type40(L, 1)) {
    case kTypeNumber: PushNumberText(L, lua_tonumber(L, 1)); return 1;
    case kTypeString: lua_pushvalue(L, 1); return 1;
    case kTypeTable: std::snprintf(buffer, sizeof(buffer), "table: %p", lua_topointer(L, 1)); break;
    case kTypeFunction: std::snprintf(buffer, sizeof(buffer), "function: %p", lua_topointer(L, 1)); break;
    case kTypeUserdata: {
        // A full userdata's block starts with a pointer, and that pointer is shown rather than the
        // block's address; other userdata show null.
        void* pointer = lua_type(L, 1) == LUA_TUSERDATA ? *static_cast<void**>(lua_touserdata(L, 1)) : nullptr;
        std::snprintf(buffer, sizeof(buffer), "userdata(%d): %p", TagOf(L, 1), pointer);
        break;
    }
    case kTypeNil: lua_pushstring(L, "nil"); return 1;
    default: ArgError(L, 1, "value expected");
    }
    lua_pushstring(L, buffer);
    return 1;
}

int TypeFunction(lua_State* L) {
    CheckAny(L, 1);
    lua_pushstring(L, TypeName40(Type40(L, 1)));
    return 1;
}

int Assert(lua_State* L) {
    CheckAny(L, 1);
    // Only nil fails: 0 and the empty string pass. At most 90 bytes of the message are kept.
    if (lua_isnil(L, 1)) RaiseError(L, "assertion failed!  %.90s", OptLString(L, 2, "", nullptr));
    return 0;
}

int GetNFunction(lua_State* L) {
    CheckContents(L, 1);
    lua_pushnumber(L, GetN40(L, 1));
    return 1;
}

// With two arguments the value is appended at n + 1; otherwise argument 2 is the position and the
// last argument the value.
int TInsert(lua_State* L) {
    int last = lua_gettop(L);
    CheckContents(L, 1);
    int n = CheckN40(L, 1, -kMaxTableN);
    int pos = last == 2 ? n + 1 : CheckPosition(L, 2, n, CheckNumber(L, 2));
    lua_pushstring(L, "n");
    lua_pushnumber(L, n + 1);
    lua_rawset(L, 1);
    // Runs from the top down so that no element is overwritten before it has moved. Inserting x at
    // 2 into a, b, c moves c to 4 and b to 3, then stores x at 2.
    for (; n >= pos; --n) {
        CheckInterrupt(L);
        lua_rawgeti(L, 1, n);
        lua_rawseti(L, 1, n + 1);
    }
    lua_pushvalue(L, last);
    lua_rawseti(L, 1, pos);
    return 0;
}

int TRemove(lua_State* L) {
    CheckContents(L, 1);
    int n = CheckN40(L, 1, -kMaxTableN);
    // Read before the test for an empty list, so a position that is not a number is an error even
    // there.
    double where = OptNumber(L, 2, n);
    if (n <= 0) return 0;
    int pos = CheckPosition(L, 2, n, where);
    // Saved on the stack first, since the loop overwrites this position; it is the result.
    // Removing 1 from a, b, c moves b to 1 and c to 2, then sets n to 2 and clears 3.
    lua_rawgeti(L, 1, pos);
    for (; pos < n; ++pos) {
        CheckInterrupt(L);
        lua_rawgeti(L, 1, pos + 1);
        lua_rawseti(L, 1, pos);
    }
    lua_pushstring(L, "n");
    lua_pushnumber(L, n - 1);
    lua_rawset(L, 1);
    lua_pushnil(L);
    lua_rawseti(L, 1, n);
    return 1;
}

// Tells whether the value at a sorts before the one at b, by the function in slot 2 or, if that is
// nil, by LessThan40. Both indices must be negative, counted from the top: the function pushed
// first shifts a by one, and function plus copy shift b by two. Any result but nil counts as true.
bool SortLess(lua_State* L, int a, int b) {
    if (!lua_isnil(L, 2)) {
        lua_pushvalue(L, 2);
        lua_pushvalue(L, a - 1);
        lua_pushvalue(L, b - 2);
        lua_call(L, 2, 1);
        bool result = !lua_isnil(L, -1);
        lua_pop(L, 1);
        return result;
    }
    return LessThan40(L, a, b);
}

// Pops two values: the top goes to i, the one below to j. Pushing t[i] and then t[j] beforehand
// therefore swaps them.
void Set2(lua_State* L, int i, int j) {
    lua_rawseti(L, 1, i);
    lua_rawseti(L, 1, j);
}

// Quicksort of lo..up in place. The first comparisons order the lowest, middle and highest
// elements, which finishes ranges of two or three; larger ones are split around the middle value.
void AuxSort(lua_State* L, int lo, int up) {
    while (lo < up) {
        CheckInterrupt(L);
        lua_rawgeti(L, 1, lo);
        lua_rawgeti(L, 1, up);
        if (SortLess(L, -1, -2))
            Set2(L, lo, up);
        else
            lua_pop(L, 2);
        if (up - lo == 1) break;
        int i = (lo + up) / 2;
        lua_rawgeti(L, 1, i);
        lua_rawgeti(L, 1, lo);
        if (SortLess(L, -2, -1)) {
            Set2(L, i, lo);
        } else {
            lua_pop(L, 1);
            lua_rawgeti(L, 1, up);
            if (SortLess(L, -1, -2))
                Set2(L, i, up);
            else
                lua_pop(L, 2);
        }
        if (up - lo == 2) break;
        lua_rawgeti(L, 1, i);
        // One copy of the pivot stays on the stack for the comparisons, while the other is parked
        // at up - 1, outside the part being split.
        lua_pushvalue(L, -1);
        lua_rawgeti(L, 1, up - 1);
        Set2(L, i, up - 1);
        i = lo;
        int j = up - 1;
        for (;;) {
            CheckInterrupt(L);
            // Stops at the first element not less than the pivot. The pivot at up - 1 ends this
            // scan if the order is consistent, so running past up shows that it is not.
            while (lua_rawgeti(L, 1, ++i), SortLess(L, -1, -2)) {
                CheckInterrupt(L);  // the order function may be a C function, which counts no instructions
                if (i > up) RaiseError(L, "invalid order function for sorting");
                lua_pop(L, 1);
            }
            // The stack holds pivot, t[i], t[j], so -3 is the pivot.
            while (lua_rawgeti(L, 1, --j), SortLess(L, -3, -1)) {
                CheckInterrupt(L);
                if (j < lo) RaiseError(L, "invalid order function for sorting");
                lua_pop(L, 1);
            }
            if (j < i) {
                lua_pop(L, 3);
                break;
            }
            Set2(L, i, j);
        }
        // Puts the pivot between the halves, at i, where it is final.
        lua_rawgeti(L, 1, up - 1);
        lua_rawgeti(L, 1, i);
        Set2(L, up - 1, i);
        // The smaller half is sorted by recursion and the larger by the next turn of the loop,
        // which keeps the depth logarithmic in n. For lo = 1, up = 10, i = 4 the recursion takes
        // 1..3 and the loop goes on with 5..10.
        if (i - lo < up - i) {
            j = lo;
            i = i - 1;
            lo = i + 2;
        } else {
            j = i + 1;
            i = up;
            up = j - 2;
        }
        AuxSort(L, j, i);
    }
}

int Sort(lua_State* L) {
    CheckMachineStack(L);
    CheckContents(L, 1);
    int n = CheckN40(L, 1, -kMaxTableN);
    if (n > 1) {
        if (!lua_isnoneornil(L, 2)) CheckType(L, 2, LUA_TFUNCTION);
        // Makes slot 2 exist, as nil if no function was given, because SortLess tests it.
        lua_settop(L, 2);
        if (!lua_checkstack(L, 40)) RaiseError(L, "stack overflow");
        AuxSort(L, 1, n);
    }
    return 0;
}

// Shared by several names: each closure carries its own name as upvalue 2.
int Deprecated(lua_State* L) { RaiseError(L, "function `%.20s' is deprecated", lua_tostring(L, lua_upvalueindex(2))); }

struct LibEntry {
    const char* name;
    lua_CFunction function;
};

const LibEntry baseFunctions[] = {
    {"_ALERT", Alert},
    {"_ERRORMESSAGE", BaseErrorMessage},
    {"call", CallFunction},
    {"collectgarbage", CollectGarbage},
    {"copytagmethods", CopyTagMethodsFunction},
    {"dofile", DoFileFunction},
    {"dostring", DoStringFunction},
    {"error", ErrorFunction},
    {"foreach", ForEach},
    {"foreachi", ForEachI},
    {"gcinfo", GcInfo},
    {"getglobal", GetGlobalFunction},
    {"gettagmethod", GetTagMethodFunction},
    {"globals", Globals},
    {"newtag", NewTagFunction},
    {"next", NextFunction},
    {"print", Print},
    {"rawget", RawGetFunction},
    {"rawset", RawSetFunction},
    {"rawgettable", RawGetFunction},
    {"rawsettable", RawSetFunction},
    {"setglobal", SetGlobalFunction},
    {"settag", SetTagFunction},
    {"settagmethod", SetTagMethodFunction},
    {"tag", TagFunction},
    {"tonumber", ToNumberFunction},
    {"tostring", ToStringFunction},
    {"type", TypeFunction},
    {"assert", Assert},
    {"getn", GetNFunction},
    {"sort", Sort},
    {"tinsert", TInsert},
    {"tremove", TRemove},
};

}  // namespace

// Registers the library in the state's globals, with the removed 4.0 names bound to a function
// that raises an error naming them. Each PushRealGlobals is matched by a pop, so nothing of it
// stays on the stack.
void OpenBaseLib(State* S) {
    lua_State* L = S->L;
    for (const LibEntry& entry : baseFunctions) SetLibFunction(L, S, entry.name, entry.function);
    for (const char* name : {"foreachvar", "nextvar", "rawgetglobal", "rawsetglobal"}) {
        PushRealGlobals(L);
        lua_pushlightuserdata(L, S);
        lua_pushstring(L, name);
        lua_pushcclosure(L, Deprecated, 2);
        lua_setfield(L, -2, name);
        lua_pop(L, 1);
    }
    PushRealGlobals(L);
    lua_pushstring(L, "Lua 4.0");
    lua_setfield(L, -2, "_VERSION");
    lua_pop(L, 1);
}

}  // namespace lua4
