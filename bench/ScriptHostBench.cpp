// The engine's calls into scripts: an empty script function called through the host's call path, beside
// bare protected calls of the same function on the interpreter underneath (the function already on the
// stack; looked up by name; looked up by name with an error handler, as a direct embedding calls by name);
// and a pass of 256 tasks that each yield once, as cost per task switch, also side by side with the raw
// switch of the context library underneath between as many stacks of the same size.
#include <benchmark/benchmark.h>
#include <sys/mman.h>

#include <boost/context/detail/fcontext.hpp>
#include <cstddef>
#include <vector>

#include "SideBySide.h"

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

// The floor under a pass: 256 contexts of the library the tasks switch with, each on a stack of its own
// as big as a task's (a task of 65536 bytes runs on twice that, with a guard page), switched to and back
// once each, doing nothing else.
namespace fctx = boost::context::detail;

class RawContexts {
public:
    static constexpr int kCount = 256;
    static constexpr size_t kStack = 2 * 65536;
    static constexpr size_t kGuard = 4096;

    RawContexts() {
        for (int i = 0; i < kCount; ++i) {
            void* mapping = mmap(nullptr, kStack + kGuard, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mapping == MAP_FAILED) return;
            mprotect(mapping, kGuard, PROT_NONE);
            mappings.push_back(mapping);
            char* top = static_cast<char*>(mapping) + kGuard + kStack;
            // Started once, so that each waits inside its loop as a yielded task does.
            contexts.push_back(fctx::jump_fcontext(fctx::make_fcontext(top, kStack, Body), nullptr).fctx);
        }
    }
    ~RawContexts() {
        // The contexts wait in their loops forever: nothing on their stacks needs unwinding.
        for (void* mapping : mappings) munmap(mapping, kStack + kGuard);
    }
    RawContexts(const RawContexts&) = delete;
    RawContexts& operator=(const RawContexts&) = delete;

    bool Ready() const { return static_cast<int>(contexts.size()) == kCount; }
    void Pass() {
        for (fctx::fcontext_t& context : contexts) context = fctx::jump_fcontext(context, nullptr).fctx;
    }

private:
    static void Body(fctx::transfer_t from) {
        for (;;) from = fctx::jump_fcontext(from.fctx, nullptr);
    }

    std::vector<void*> mappings;
    std::vector<fctx::fcontext_t> contexts;
};

// A pass of the 256 script tasks and one of the raw contexts in turn, each timed by the thread's processor
// time over batches of passes: "perSwitchNs" is ours, "rawSwitchNs" the library's, "ratio" ours over it.
void TaskPassBesideRawSwitch(benchmark::State& state) {
    constexpr int kTasks = 256;
    constexpr int kBatch = 16;
    OpenScripts(
        "function T() while 1 do NextTask() end end\n"
        "for i = 1, 256 do CreateTask(\"T\", 65536, 256) end");
    RawContexts raw;
    if (taskList.Count() != kTasks || !raw.Ready()) {
        state.SkipWithError("tasks or contexts were not created");
        CloseScripting();
        return;
    }
    double taskMs = 0, rawMs = 0;
    for (auto _ : state) {
        const double a = bench::ThreadCpuMs();
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(RunTasks());
        const double b = bench::ThreadCpuMs();
        for (int i = 0; i < kBatch; ++i) raw.Pass();
        rawMs += bench::ThreadCpuMs() - b;
        taskMs += b - a;
    }
    // Each task and context is switched to and back once per pass.
    const double switches = static_cast<double>(state.iterations()) * kBatch * kTasks * 2;
    state.counters["perSwitchNs"] = taskMs * 1e6 / switches;
    state.counters["rawSwitchNs"] = rawMs * 1e6 / switches;
    state.counters["ratio"] = rawMs > 0 ? taskMs / rawMs : 0;
    CloseScripting();
}

}  // namespace

BENCHMARK(HostCall);
BENCHMARK(BarePcall);
BENCHMARK(BareLookupPcall);
BENCHMARK(BareGlobalHandlerPcall);
BENCHMARK(TaskPass)->Unit(benchmark::kMicrosecond);
BENCHMARK(TaskPassBesideRawSwitch)->Unit(benchmark::kMicrosecond);
