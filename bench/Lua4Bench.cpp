// Costs of the Lua 4.0 layer's choices, side by side: global reads with and without a getglobal tag
// method in force, a task's switch compared with a plain protected call of the same function, and a
// pass of 256 tasks that each yield once with the stacks switched in user space and with ucontext, and
// untagged tables made and used in this layer and in plain 5.1, and the forms of a comparison.

#include "lua4/Lua4Internal.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <lualib.h>
}

#include <vector>

namespace {

lua4::State* OpenState() {
    lua4::State* state = lua4::Open();
    lua4::OpenBaseLib(state);
    lua4::OpenMathLib(state);
    lua4::OpenStringLib(state);
    return state;
}

const char* const globalLoop =
    "function Loop() local s = 0 for i = 1, 1000 do s = s + abs(i) + counter end return s end counter = 1";

void RunLoop(benchmark::State& bench, bool withTagMethod) {
    lua4::State* state = OpenState();
    lua4::DoString(state, globalLoop);
    if (withTagMethod) lua4::DoString(state, "settagmethod(tag(nil), 'getglobal', function(n) return 0 end)");
    for (auto _ : bench) {
        lua4::GetGlobal(state, "Loop");
        lua4::Call(state, 0, 1);
        benchmark::DoNotOptimize(lua4::ToNumber(state, -1));
        lua4::SetTop(state, 0);
    }
    lua4::Close(state);
}

void BM_GlobalReadsPlain(benchmark::State& bench) { RunLoop(bench, false); }
void BM_GlobalReadsWithGetglobalTm(benchmark::State& bench) { RunLoop(bench, true); }
BENCHMARK(BM_GlobalReadsPlain);
BENCHMARK(BM_GlobalReadsWithGetglobalTm);

// 1000 comparisons of a field with a local, side by side: `<' is 5.1's own instruction; `<=' of a field goes
// through the helper that keeps 4.0's NaN result; `<=' of two locals is compared inline with the NaN looked
// at again.
const char* const comparisonLoops =
    "function FieldLess() local t, s = {x = 500}, 0 for i = 1, 1000 do if t.x < i then s = s + 1 end end "
    "return s end\n"
    "function FieldLessEqual() local t, s = {x = 500}, 0 for i = 1, 1000 do if t.x <= i then s = s + 1 end end "
    "return s end\n"
    "function LocalLessEqual() local x, s = 500, 0 for i = 1, 1000 do if x <= i then s = s + 1 end end "
    "return s end";

void BM_Comparisons(benchmark::State& bench, const char* loop) {
    lua4::State* state = OpenState();
    lua4::DoString(state, comparisonLoops);
    for (auto _ : bench) {
        lua4::GetGlobal(state, loop);
        lua4::Call(state, 0, 1);
        benchmark::DoNotOptimize(lua4::ToNumber(state, -1));
        lua4::SetTop(state, 0);
    }
    lua4::Close(state);
}
BENCHMARK_CAPTURE(BM_Comparisons, fieldLess, "FieldLess");
BENCHMARK_CAPTURE(BM_Comparisons, fieldLessEqual, "FieldLessEqual");
BENCHMARK_CAPTURE(BM_Comparisons, localLessEqual, "LocalLessEqual");

int YieldHost(lua4::State* state) {
    lua4::YieldTask(state);
    return 0;
}

int RunStep(lua4::State* state, lua4::Task*, void*) {
    lua4::GetGlobal(state, "Step");
    return lua4::Call(state, 0, 0);
}

void BM_TaskResumeAndYield(benchmark::State& bench) {
    lua4::State* state = OpenState();
    lua4::Register(state, "NextTask", YieldHost);
    lua4::DoString(state, "n = 0 function Step() while 1 do n = n + 1 NextTask() end end");
    lua4::Task* task = lua4::NewTask(state, 65536, 256);
    for (auto _ : bench) benchmark::DoNotOptimize(lua4::ResumeTask(state, task, RunStep, nullptr));
    lua4::DeleteTask(state, task);
    lua4::Close(state);
}

void BM_PlainProtectedCall(benchmark::State& bench) {
    lua4::State* state = OpenState();
    lua4::DoString(state, "n = 0 function Step() n = n + 1 end");
    for (auto _ : bench) {
        lua4::GetGlobal(state, "Step");
        benchmark::DoNotOptimize(lua4::Call(state, 0, 0));
    }
    lua4::Close(state);
}

BENCHMARK(BM_TaskResumeAndYield);
BENCHMARK(BM_PlainProtectedCall);

void BM_TaskPass(benchmark::State& bench, lua4::TaskSwitch how) {
    constexpr int kTasks = 256;
    lua4::State* state = OpenState();
    lua4::Register(state, "NextTask", YieldHost);
    lua4::DoString(state, "n = 0 function Step() while 1 do n = n + 1 NextTask() end end");
    std::vector<lua4::Task*> tasks;
    for (int i = 0; i < kTasks; ++i) tasks.push_back(lua4::NewTaskWithSwitch(state, 65536, 256, how));
    for (auto _ : bench) {
        for (lua4::Task* task : tasks) benchmark::DoNotOptimize(lua4::ResumeTask(state, task, RunStep, nullptr));
    }
    // Each task is switched to and back once per pass.
    bench.counters["perSwitch"] = benchmark::Counter(static_cast<double>(bench.iterations()) * kTasks * 2,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (lua4::Task* task : tasks) lua4::DeleteTask(state, task);
    lua4::Close(state);
}

// The switch alone: a task body that only yields, resumed again and again.
int YieldForever(lua4::State* state, lua4::Task*, void*) {
    for (;;) lua4::YieldTask(state);
}

void BM_TaskSwitch(benchmark::State& bench, lua4::TaskSwitch how) {
    lua4::State* state = OpenState();
    lua4::Task* task = lua4::NewTaskWithSwitch(state, 65536, 256, how);
    for (auto _ : bench) benchmark::DoNotOptimize(lua4::ResumeTask(state, task, YieldForever, nullptr));
    bench.counters["perSwitch"] = benchmark::Counter(static_cast<double>(bench.iterations()) * 2,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    lua4::DeleteTask(state, task);
    lua4::Close(state);
}

BENCHMARK_CAPTURE(BM_TaskSwitch, userSpace, lua4::TaskSwitch::kUserSpace);
BENCHMARK_CAPTURE(BM_TaskSwitch, ucontext, lua4::TaskSwitch::kUcontext);
BENCHMARK_CAPTURE(BM_TaskPass, userSpace, lua4::TaskSwitch::kUserSpace)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TaskPass, ucontext, lua4::TaskSwitch::kUcontext)->Unit(benchmark::kMicrosecond);

// Untagged tables: made by a constructor and read and written by field, in this layer (where every new
// table takes the default table tag) and in plain 5.1 running the same source, side by side.
const char* const tableLoops[] = {
    "function Loop(n) local s = 0 for i = 1, n do local t = {x = i, y = 2, z = 0} t.z = t.x + t.y "
    "t.x = t.x + t.z s = s + t.z + t.x + t.y end return s end",
    "function Loop(n) local s = 0 for i = 1, n do local t = {} t[1] = i s = s + t[1] end return s end",
};

void BM_TablesLayer(benchmark::State& bench, int which) {
    lua4::State* state = OpenState();
    lua4::DoString(state, tableLoops[which]);
    for (auto _ : bench) {
        lua4::PushNumber(state, 1000);
        lua4::CallGlobal(state, "Loop", 1, 1);
        benchmark::DoNotOptimize(lua4::ToNumber(state, -1));
        lua4::SetTop(state, 0);
    }
    lua4::Close(state);
}

void BM_TablesPlain51(benchmark::State& bench, int which) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);  // a heap like the layer's, which holds its libraries too
    luaL_dostring(L, tableLoops[which]);
    for (auto _ : bench) {
        lua_getglobal(L, "Loop");
        lua_pushnumber(L, 1000);
        lua_pcall(L, 1, 1, 0);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_settop(L, 0);
    }
    lua_close(L);
}

BENCHMARK_CAPTURE(BM_TablesLayer, fields, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TablesPlain51, fields, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TablesLayer, emptyTable, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TablesPlain51, emptyTable, 1)->Unit(benchmark::kMicrosecond);

}  // namespace
