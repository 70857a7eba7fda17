#pragma once
// Inside the Lua 4.0 layer only: the state behind the facade and helpers the libraries share.
// Functions here run between Lua 5.1 frames: nothing with a destructor lives across a call that
// can raise a Lua error.

#include "lua4/Lua4.h"

#include <climits>
#include <csignal>
#include <exception>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace lua4 {

struct TaskSystem;

struct State {
    lua_State* main = nullptr;
    lua_State* L = nullptr;  // the thread that runs now: the main one, or a task's
    int lastTag = kNumBasicTags - 1;
    int numGetGlobalTms = 0;
    int numSetGlobalTms = 0;
    int ioTag = -1;
    int closedTag = -1;
    int lastRef = -1;
    std::exception_ptr pendingException;
    int hostDepth = 0;                 // host functions running on this thread's stack; 0: called by the engine itself
    const char* stackLimit = nullptr;  // lowest safe address of a task's machine stack; null on the main stack
    const char* stackFloor = nullptr;  // the lower limit in force while an error is being reported
    int errorHookRef = LUA_NOREF;      // ErrorHook, made once: every protected call pushes it
    lua_State* callThread = nullptr;   // where the engine calls a script by name; ErrorHook in its slot 1
    int callThreadRef = LUA_NOREF;
    bool globalsTagged = false;  // the table of globals carries a tag, whose methods may act on reads
    TaskSystem* tasks = nullptr;
    Hooks hooks;
    std::string tempFolder;              // hooks.tempFolder's copy
    std::vector<std::string> tempFiles;  // made by tmpname, removed at Close
    std::string lastError;               // the message of the last error reported through _ERRORMESSAGE
    uint64_t errorsReported = 0;         // how many were reported so
};

// Registry keys (addresses of these objects).
extern char tagTablesKey;    // tag -> metatable holding the tag's methods
extern char userdataKey;     // tag -> weak table pointer -> userdata
extern char globalsKey;      // the real table of globals
extern char proxyKey;        // the environment every chunk runs in; empty, forwards to the globals
extern char helpersKey;      // the compiled chunks' helpers, in order
extern char refsKey;         // locked references
extern char weakRefsKey;     // unlocked references
extern char freeRefsKey;     // released reference numbers
extern char silentError;     // error value of an error already reported
extern char errorInHandler;  // error value of an error raised while reporting one
extern char mainChunksKey;   // weak set of the chunks' main functions

inline int AbsIndex(lua_State* L, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

// Script numbers as C integers: truncated toward zero as the 32-bit program did; NaN and values out of
// range, whose conversion C leaves undefined, are clamped.
inline long long ToInteger(double value, long long lowest, long long highest) {
    if (!(value == value)) return 0;
    if (value <= static_cast<double>(lowest)) return lowest;
    if (value >= static_cast<double>(highest)) return highest;
    return static_cast<long long>(value);
}
inline int ToInt(double value) { return static_cast<int>(ToInteger(value, INT_MIN, INT_MAX)); }
inline long ToLong(double value) { return static_cast<long>(ToInteger(value, -(1LL << 53), 1LL << 53)); }
inline unsigned ToUnsigned(double value) {  // wraps like the 32-bit conversion
    return static_cast<unsigned>(ToInteger(value, -(1LL << 62), 1LL << 62));
}

State* GetState(lua_State* L);  // from upvalue 1 of the running C function
void PushLibFunction(lua_State* L, State* state, lua_CFunction function);
void SetLibFunction(lua_State* L, State* state, const char* name, lua_CFunction function);

int TagOf(lua_State* L, int index);
void PushTagTable(lua_State* L, int tag);                      // pushes the tag's metatable (nil for an unknown tag)
bool PushTagMethod(lua_State* L, int tag, const char* event);  // pushes it and answers true, or pushes nothing

void PushRealGlobals(lua_State* L);
// The table holding the contents of the table at index: a table of its own while the table's tag has
// "gettable" or "settable" methods (which run on every access), else the table itself. Pushes it.
void PushContents(lua_State* L, int index);
void CheckContents(lua_State* L, int index);  // a table argument, replaced by its contents table
// Chunks run in the proxy. The threads' own globals (LUA_GLOBALSINDEX, which these use) are the table of
// globals itself while no tag has a "getglobal" or "setglobal" method, the proxy while one has: reads and
// writes from C skip the proxy's extra step when it can do nothing.
void UpdateThreadGlobals(State* state);            // after the count of those methods or the table changed
void GetGlobal40(lua_State* L, const char* name);  // with getglobal tag methods
void SetGlobal40(lua_State* L, const char* name);  // pops; with setglobal tag methods

void PushNumberText(lua_State* L, double value);
const char* CheckLString(lua_State* L, int index, size_t* length);  // converts numbers in place, 4.0 format
const char* OptLString(lua_State* L, int index, const char* otherwise, size_t* length);
double CheckNumber(lua_State* L, int index);
double OptNumber(lua_State* L, int index, double otherwise);
void CheckType(lua_State* L, int index, int type51);
void CheckAny(lua_State* L, int index);
int Type40(lua_State* L, int index);
const char* TypeName40(int type40);
[[noreturn]] void ArgError(lua_State* L, int arg, const char* extra);
// The name of a global holding the value on top (popped), as 4.0 names a function its caller does not;
// null when there is none.
const char* FindGlobalName(lua_State* L);
// The event of a tag method that is the value on top (popped), as 4.0 names a function no global holds
// ("index"); null when it is none.
const char* FindTagMethodEvent(lua_State* L);
// Whether the function on top (popped) is a chunk's main function (5.1 sees an ordinary function).
bool IsMainChunk(lua_State* L);
// An engine exception thrown in a host function waits to be re-thrown: the script must stop, whatever
// it set up to catch errors.
bool ExceptionPending(lua_State* L);
[[noreturn]] void RaiseError(lua_State* L, const char* format, ...);  // no position is added, as in 4.0
[[noreturn]] void RaiseSilent(lua_State* L);
bool IsStringOrNumber(lua_State* L, int index);
const char* ToString40(lua_State* L, int index, size_t* length);  // null for non-strings

int GetN40(lua_State* L, int index);
int Protected(State* state, lua_State* L, int numArgs, int numResults);  // 4.0 status
int DoBuffer40(State* state, lua_State* L, const char* text, size_t length, const char* chunkName);
int DoFile40(State* state, lua_State* L, const char* path);
void ReportError(State* state, lua_State* L, const char* message);  // through _ERRORMESSAGE
int PassResults(lua_State* L, int status, int oldTop);              // dostring/dofile results
void PushUserTag40(lua_State* L, void* pointer, int tag);
void PushUserdataCache(lua_State* L, int tag);  // the weak table pointer -> userdata of one tag
bool LessThan40(lua_State* L, int index1, int index2);
int MathPow(lua_State* L);  // the maths library's "pow" method of the number tag

// How a task's machine stack is switched to and from: in user space, or with ucontext (which makes a
// system call for the signal mask on every switch), kept to compare the two.
enum class TaskSwitch { kUserSpace, kUcontext };
Task* NewTaskWithSwitch(State* state, size_t machineStackBytes, int valueSlots, TaskSwitch how);

// Set by InterruptScripts: 0 scripts run, else how the next check stops them.
enum Interrupt : int { kNotInterrupted = 0, kInterruptError = 1, kInterruptSilent = 2 };
extern volatile std::sig_atomic_t scriptInterrupt;
[[noreturn]] void RaiseInterrupt(lua_State* L);
// For the library's loops that run no script code but may run long.
inline void CheckInterrupt(lua_State* L) {
    if (scriptInterrupt != kNotInterrupted) [[unlikely]]
        RaiseInterrupt(L);
}
// After an interrupt raised by the thread itself (exit): its very next instruction stops.
void StopThisThread(lua_State* L);
void LogLine(State* state, const char* format, ...) __attribute__((format(printf, 2, 3)));

void OpenTasks(State* state);
void CloseTasks(State* state);

int ErrorHook(lua_State* L);
// The layer's own C functions that run for a script's instructions (the error hook, the compiled chunks'
// helpers, the glue that calls tag methods): not levels of a 4.0 traceback.
bool IsLayerFunction(lua_CFunction function);
// Raises "stack overflow" when a task's machine stack runs low: C functions that call back into Lua
// check it, so deep recursion through them ends in a script error, not in a fault.
void CheckMachineStack(lua_State* L);
// The same where the caller has the State already.
void CheckMachineStack(lua_State* L, const State* S);

}  // namespace lua4
