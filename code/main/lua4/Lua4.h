#pragma once
// The engine's Lua 4.0 interface. Scripts are Lua 4.0; the interpreter underneath is Lua 5.1, which this
// facade hides: engine code includes only this header and speaks 4.0 (stack indices, tags, refs,
// 4.0 status codes). Every call into a script is protected.
//
// Errors: a host function may raise a script error with Error(); that is a long jump through the host
// function's frame, so a host function keeps no object with a destructor alive across any call below
// that can raise (Error, ArgError and the Check* helpers, GetTable/SetTable/GetGlobal/SetGlobal, which
// run tag methods, and the pushes, which can run out of memory). Engine exceptions thrown by a host
// function are caught at its edge, travel through the scripts as an error they cannot catch, and are
// re-thrown once the engine's own protected call (Call, DoBuffer, DoString, DoFile, ResumeTask) returns.

#include <cstddef>
#include <cstdint>

#include "lua4/Lua4Hooks.h"

namespace lua4 {

struct State;
struct Task;

using HostFunction = int (*)(State* state);

// Status codes of protected calls, as 4.0 numbers them.
enum Status : int {
    kOk = 0,
    kErrorRun = 1,
    kErrorFile = 2,
    kErrorSyntax = 3,
    kErrorMemory = 4,
    kErrorError = 5,
};

// Value types; they are also the tags of values that carry no tag of their own.
enum Type : int {
    kTypeNone = -1,
    kTypeUserdata = 0,
    kTypeNil = 1,
    kTypeNumber = 2,
    kTypeString = 3,
    kTypeTable = 4,
    kTypeFunction = 5,
};

constexpr int kNumBasicTags = 6;
constexpr int kAnyTag = -1;
constexpr int kNoRef = -2;
constexpr int kRefNil = -1;
constexpr int kMultipleResults = -1;

// ---- state ----
State* Open(int stackSize = 0);  // null when out of memory
void Close(State* state);

// The 4.0 libraries; the input/output library sets _ERRORMESSAGE to the stack-traceback reporter.
void OpenBaseLib(State* state);
void OpenMathLib(State* state);
void OpenStringLib(State* state);
void OpenIoLib(State* state);

// ---- stack ----
int GetTop(State* state);
void SetTop(State* state, int index);
void PushValue(State* state, int index);
void Remove(State* state, int index);
void Insert(State* state, int index);
bool CheckStack(State* state, int extra);

// ---- reading values ----
int GetType(State* state, int index);  // a Type
const char* TypeName(State* state, int type);
bool IsNumber(State* state, int index);  // numbers and strings that convert
bool IsString(State* state, int index);  // strings and numbers
bool IsFunction(State* state, int index);
bool IsCFunction(State* state, int index);
bool IsNil(State* state, int index);
bool IsNull(State* state, int index);  // nil or no value
bool IsTable(State* state, int index);
bool IsUserdata(State* state, int index);
double ToNumber(State* state, int index);       // 0 when not convertible
const char* ToString(State* state, int index);  // numbers become their 4.0 text in place; null otherwise
size_t StrLen(State* state, int index);
void* ToUserdata(State* state, int index);  // the pointer a userdata carries; null otherwise
int Tag(State* state, int index);
bool Equal(State* state, int index1, int index2);
bool RawEqual(State* state, int index1, int index2);

// ---- pushing values ----
void PushNil(State* state);
void PushNumber(State* state, double value);
void PushLString(State* state, const char* text, size_t length);
void PushString(State* state, const char* text);  // null pushes nil
void PushCClosure(State* state, HostFunction function, int numUpvalues);
// A host function that knows the global name it is registered under (no upvalues of its own).
void PushHostFunction(State* state, HostFunction function, const char* name);
// Inside a host function: the name it was pushed with (PushHostFunction, Register); null otherwise.
const char* HostFunctionName(State* state);
void PushUserTag(State* state, void* pointer, int tag);  // one userdata per pointer and tag
void PushUserdata(State* state, void* pointer);          // tag 0

// ---- tables and globals (with 4.0 tag methods unless raw) ----
// Called by the engine itself (not from a host function), a failing "getglobal" or "setglobal" tag method
// is reported like any script error (the value read is nil); inside a host function the error travels on.
void GetGlobal(State* state, const char* name);
void SetGlobal(State* state, const char* name);  // pops the value
void GetTable(State* state, int index);          // key on top, replaced by the value
void SetTable(State* state, int index);          // key and value on top, popped
void RawGet(State* state, int index);
void RawSet(State* state, int index);
void RawGetI(State* state, int index, int n);
void RawSetI(State* state, int index, int n);
void GetGlobals(State* state);
void SetGlobals(State* state);  // pops the new table of globals
void NewTable(State* state);
int Next(State* state, int index);  // key on top; pushes key and value, or returns 0
int GetN(State* state, int index);  // 4.0 getn: field n, else the largest numeric key

// ---- tags ----
int NewTag(State* state);
void SetTag(State* state, int tag);  // the table or userdata on top takes the tag; stays on the stack
void SetTagMethod(State* state, int tag, const char* event);  // pops a function or nil
void GetTagMethod(State* state, int tag, const char* event);
int CopyTagMethods(State* state, int tagTo, int tagFrom);

// ---- references ----
int Ref(State* state, bool lock);    // pops the value; kRefNil for nil
bool GetRef(State* state, int ref);  // pushes the value; false (nothing pushed) when it is gone
void Unref(State* state, int ref);

// ---- running code (protected; 4.0 status codes) ----
int Call(State* state, int numArgs, int numResults);
// Calls the global function `name' with the numArgs values on top as its arguments: GetGlobal, Insert
// and Call in one, the cheap way for the engine to call a script by name. A failing "getglobal" tag
// method ends it with its status, the arguments popped.
int CallGlobal(State* state, const char* name, int numArgs, int numResults);
// The message of the last error a protected call reported (as _ERRORMESSAGE received it); empty when none.
// Silent errors (exit, an error already reported) are not reported again and leave it.
const char* LastError(State* state);
// How many errors protected calls have reported so.
uint64_t ReportedErrors(State* state);
int DoBuffer(State* state, const char* text, size_t length, const char* chunkName);
int DoString(State* state, const char* text);
int DoFile(State* state, const char* path);                  // null: standard input
[[noreturn]] void Error(State* state, const char* message);  // null message: silent (already reported)
void Concat(State* state, int count);

// ---- collector ----
int GetGCThreshold(State* state);
int GetGCCount(State* state);
void SetGCThreshold(State* state, int kilobytes);  // at or below the count: a full collection now

// ---- argument checks for host functions (4.0's auxiliary library; the errors do not return) ----
const char* CheckLString(State* state, int arg, size_t* length);  // numbers are accepted as their text
const char* OptLString(State* state, int arg, const char* otherwise, size_t* length);
double CheckNumber(State* state, int arg);
double OptNumber(State* state, int arg, double otherwise);
void CheckAny(State* state, int arg);
[[noreturn]] void ArgError(State* state, int arg, const char* extra);  // "bad argument #n to `f' (extra)"

// ---- registration helpers ----
void Register(State* state, const char* name, HostFunction function);
// Debug information about a running function, level 0 being the running host function.
struct FrameInfo {
    const char* source = nullptr;  // the chunk name ("@path" for files)
    int currentLine = -1;
    const char* name = nullptr;
};
bool GetFrameInfo(State* state, int level, FrameInfo& info);
// Sets local `localIndex` (1-based) of the Lua function at `level` to the value on top (popped);
// false when that function has no such active local.
bool SetFrameLocal(State* state, int level, int localIndex);

// ---- what the host decides (lua4/Lua4Hooks.h) ----
void SetHooks(State* state, const Hooks& hooks);

// Stops every running script: from the next count of instructions on (and in the library's long loops)
// script code raises "interrupted", or fails silently with silently, until ResumeScripts. It acts on
// every state and every task, and is safe to call from a signal handler.
void InterruptScripts(bool silently);
void ResumeScripts();
bool ScriptsInterrupted();

// ---- tasks: a Lua thread running on a machine stack of its own ----
// A task body runs on the task's stack with the state switched to the task's thread; its result
// becomes ResumeTask's result when it finishes.
using TaskBody = int (*)(State* state, Task* task, void* user);

// The task anchors its thread, so whatever a suspended task holds survives collections. Close frees
// every task left; it must not be called from inside one.
Task* NewTask(State* state, size_t machineStackBytes, int valueSlots);  // null when out of memory
void DeleteTask(State* state, Task* task);  // a running task is freed once it has switched out
// Starts the body (first time, or after it finished) or continues a suspended task. Returns 0 when the
// task yielded, else the body's result.
int ResumeTask(State* state, Task* task, TaskBody body, void* user);
// From inside the running task, at any depth: back to ResumeTask's caller until the next resume.
void YieldTask(State* state);
// Pushes a function for scripts that does what YieldTask does (nothing outside a task): called by a
// script, it switches straight from the interpreter's call, without an engine function's call around it.
void PushYieldFunction(State* state);
Task* CurrentTask(State* state);
bool IsTaskSuspended(const Task* task);
// Asks the processor to fetch what the next resume of the task reads first (null: nothing), for a loop that
// resumes many tasks in turn.
void PrefetchTask(const Task* task);
size_t TaskStackSize(const Task* task);

}  // namespace lua4
