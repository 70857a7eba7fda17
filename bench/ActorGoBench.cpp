// The actor's script methods through "go" beside bare registered functions doing the same work: a Lua 4.0
// loop of 1,000 rounds of two getters ("hp", "walkSpeed") and a queued walk ("qWalk" to a vector), against
// the same loop calling functions registered on their own that find the actor by id and do the same. The
// counter "ratio" is go's time over the bare one's, by the clock and by the thread's processor time.

#include <benchmark/benchmark.h>

#include <memory>

#include "SideBySide.h"
#include "actors/Actors.h"
#include "bindings/BindingArgs.h"
#include "bindings/ObjectBindings.h"
#include "foundation/Console.h"
#include "foundation/Log.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "script/ScriptArgs.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"
#include "support/WalkGrid.h"

namespace {

Actor* BareActor(lua4::State* state) { return static_cast<Actor*>(ArgObject(state, 1, true)); }

int BareHp(lua4::State* state) {
    lua4::PushNumber(state, BareActor(state)->Vitals().Hp());
    return 1;
}
int BareWalkSpeed(lua4::State* state) {
    lua4::PushNumber(state, BareActor(state)->Motion().WalkSpeed());
    return 1;
}
int BareQWalk(lua4::State* state) {
    Actor* actor = BareActor(state);
    double v[3];
    CheckVectorArg(state, v, 2, lua4::GetTop(state), false);
    CommandQueue& queue = actor->Commands();
    queue.Clear(true);
    if (queue.QueueWalk(ToVector3(v))) queue.QueueWait(kCommandWaitStop);
    return 0;
}

struct Scene {
    Scene() {
        GetFileLog().SetDebugOutput(nullptr);
        console->Init(16, 1024);
        scriptHostHooks.functionGroups[kScriptGroupGame] = ObjectBindingFunctions();
        RegisterScriptFunctions();
        RegisterScriptClasses();
        RegisterFactoryClasses();
        walkgrid::Make(location, 4, 4);
        SetCurrentLocation(&location);
        actor = new Actor();
        goList->Add(actor, -1);
        lua4::Register(luaState, "BareHp", BareHp);
        lua4::Register(luaState, "BareWalkSpeed", BareWalkSpeed);
        lua4::Register(luaState, "BareQWalk", BareQWalk);
        ready = lua4::DoString(luaState,
                               "function GoRounds(id)\n"
                               "  local p = {x = 5, y = 0, z = 7}\n"
                               "  for i = 1, 1000 do\n"
                               "    local h = go(id, \"hp\") local s = go(id, \"walkSpeed\") go(id, \"qWalk\", p)\n"
                               "  end\n"
                               "end\n"
                               "function BareRounds(id)\n"
                               "  local p = {x = 5, y = 0, z = 7}\n"
                               "  for i = 1, 1000 do\n"
                               "    local h = BareHp(id) local s = BareWalkSpeed(id) BareQWalk(id, p)\n"
                               "  end\n"
                               "end\n") == 0;
        id = actor->id.Value();
    }
    walkgrid::SharedBuffers buffers;
    Location location;
    Actor* actor = nullptr;
    int id = 0;
    bool ready = false;
};

Scene& GetScene() {
    static Scene scene;
    return scene;
}

void CallRounds(Scene& s, const char* function) {
    lua4::PushNumber(luaState, s.id);
    lua4::CallGlobal(luaState, function, 1, 0);
}
void GoRounds(Scene& s) { CallRounds(s, "GoRounds"); }
void BareRounds(Scene& s) { CallRounds(s, "BareRounds"); }

void GoCalls(benchmark::State& state) { bench::Frames<Scene, GetScene, GoRounds>(state); }
void BareCalls(benchmark::State& state) { bench::Frames<Scene, GetScene, BareRounds>(state); }
void GoBesideBare(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, GoRounds, BareRounds>(state, "goMs", "bareMs");
}
// The same by the thread's processor time, which the machine's other load does not stretch.
void GoBesideBareCpu(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, GoRounds, BareRounds>(state, "goMs", "bareMs");
}

}  // namespace

BENCHMARK(GoCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BareCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(GoBesideBare)->Unit(benchmark::kMillisecond);
BENCHMARK(GoBesideBareCpu)->Unit(benchmark::kMillisecond);
