// The engine's calls into scripts: an empty script function called through the host's call path, beside
// bare protected calls of the same function on the interpreter underneath (the function already on the
// stack; looked up by name; looked up by name with an error handler, as a direct embedding calls by name);
// and a pass of 256 tasks that each yield once, as cost per task switch.
#include <benchmark/benchmark.h>

#include "foundation/Console.h"
#include "foundation/Log.h"
#include "lua4/Lua4Internal.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"

namespace {

void OpenScripts(const char* source) {
    GetFileLog().SetDebugOutput(nullptr);
    console->Init(16, 1024);
    RegisterScriptFunctions();
    lua4::DoString(luaState, source);
}

void HostCall(benchmark::State& state) {
    OpenScripts("function Empty() end");
    for (auto _ : state) benchmark::DoNotOptimize(CallScriptFunction("Empty"));
    CloseScripting();
}

void BarePcall(benchmark::State& state) {
    OpenScripts("function Empty() end");
    lua_State* L = luaState->main;
    lua4::GetGlobal(luaState, "Empty");  // the same function, left on the stack
    for (auto _ : state) {
        lua_pushvalue(L, -1);
        benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
    }
    lua_settop(L, 0);
    CloseScripting();
}

// The same call by name on the interpreter underneath: the globals table looked up directly, no 4.0
// semantics (getglobal tag methods, error handler, engine exceptions) on the way.
void BareLookupPcall(benchmark::State& state) {
    OpenScripts("function Empty() end");
    lua_State* L = luaState->main;
    lua4::PushRealGlobals(L);
    for (auto _ : state) {
        lua_getfield(L, -1, "Empty");
        benchmark::DoNotOptimize(lua_pcall(L, 0, 0, 0));
    }
    lua_settop(L, 0);
    CloseScripting();
}

int PassError(lua_State*) { return 1; }

// What an embedding of the interpreter underneath would do to call a global function by name: its own
// table of globals as the thread's globals, lua_getglobal, and a protected call with an error handler that
// waits in a stack slot of its own (pushed once, the cheapest way to have one).
void BareGlobalHandlerPcall(benchmark::State& state) {
    OpenScripts("function Empty() end");
    lua_State* L = lua_newthread(luaState->main);
    lua4::PushRealGlobals(L);
    lua_replace(L, LUA_GLOBALSINDEX);
    lua_pushcfunction(L, PassError);
    int handler = lua_gettop(L);
    for (auto _ : state) {
        lua_getglobal(L, "Empty");
        benchmark::DoNotOptimize(lua_pcall(L, 0, 0, handler));
    }
    lua_settop(luaState->main, 0);
    CloseScripting();
}

void TaskPass(benchmark::State& state) {
    constexpr int kTasks = 256;
    OpenScripts(
        "function T() while 1 do NextTask() end end\n"
        "for i = 1, 256 do CreateTask(\"T\", 65536, 256) end");
    if (taskList.Count() != kTasks) state.SkipWithError("tasks were not created");
    for (auto _ : state) benchmark::DoNotOptimize(RunTasks());
    // Each task is switched to and back once per pass.
    state.counters["perSwitch"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTasks * 2,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    CloseScripting();
}

}  // namespace

BENCHMARK(HostCall);
BENCHMARK(BarePcall);
BENCHMARK(BareLookupPcall);
BENCHMARK(BareGlobalHandlerPcall);
BENCHMARK(TaskPass)->Unit(benchmark::kMicrosecond);
