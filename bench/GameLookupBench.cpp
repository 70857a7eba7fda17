// The game API's lookups and its method call beside bare registered functions doing the same work with the
// same arguments: a Lua 4.0 loop of 1,000 rounds of Object by id and by name, and of go with three typed
// parameters (an integer, a float and a vector), against the same loop calling functions registered on their
// own that find the object and read the arguments themselves. The counter "ratio" is the game function's time
// over the bare one's, by the clock and by the thread's processor time.

#include <benchmark/benchmark.h>

#include "SideBySide.h"
#include "bindings/BindingArgs.h"
#include "bindings/GameBindings.h"
#include "foundation/Console.h"
#include "foundation/Log.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "script/ScriptClasses.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"
#include "support/WalkGrid.h"

namespace {

// An object whose one method takes three typed values and keeps them.
class Keeper : public GameObject {
public:
    const char* ClassName() const override { return "Keeper"; }
    ScriptMethod* FindScriptMethod(const char* methodName) override {
        if (ScriptMethod* method = ScriptClassRegistry::FindMethod(keeperClass, methodName)) return method;
        return GameObject::FindScriptMethod(methodName);
    }
    void Keep(int32_t n, float f, const Vector3& v) {
        count = n;
        factor = f;
        point = v;
    }
    int32_t count = 0;
    float factor = 0;
    Vector3 point;
    static inline ScriptClass* keeperClass = nullptr;
};

void KeepMethod(void* o, ScriptValues& p, ScriptValues&) {
    const Vector3* v = GetArgVector(p, 2);
    static_cast<Keeper*>(ScriptSelf(o))->Keep(GetArgInt(p, 0), GetArgFloat(p, 1), v ? *v : Vector3());
}
const ScriptMethodRow kKeeperMethods[] = {{"keep", KeepMethod, "i f v"}};

// The bare functions: the same lookups, the same argument checks.
int BareObject(lua4::State* state) {
    if (!goList) return 0;
    GameObject* object = nullptr;
    const int type = lua4::GetTop(state) >= 1 ? lua4::GetType(state, 1) : lua4::kTypeNil;
    if (type == lua4::kTypeNumber)
        object = goList->Get(GameObjectId(TruncateScriptNumber(lua4::ToNumber(state, 1))), true, 0);
    else if (type == lua4::kTypeString)
        object = goList->Get(goList->FindId(lua4::ToString(state, 1)), true, 0);
    if (!object) return 0;
    lua4::PushNumber(state, object->id.Value());
    return 1;
}
int BareKeep(lua4::State* state) {
    if (!goList) return 0;
    auto* keeper = static_cast<Keeper*>(ArgObject(state, 1, true));
    const int top = lua4::GetTop(state);
    const int n = GetIntArg(state, 3, top);
    const double f = GetNumberArg(state, 4, top);
    double v[3];
    CheckVectorArg(state, v, 5, top, true);
    keeper->Keep(n, static_cast<float>(f), ToVector3(v));
    return 0;
}

struct Scene {
    Scene() {
        GetFileLog().SetDebugOutput(nullptr);
        console->Init(16, 1024);
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        RegisterScriptFunctions();
        RegisterScriptClasses();
        RegisterFactoryClasses();
        Keeper::keeperClass = scriptClasses.AddClass(kKeeperMethods);
        walkgrid::Make(location, 4, 4);
        SetCurrentLocation(&location);
        // A location of a few hundred named objects, the keeper among them.
        for (int i = 0; i < 300; ++i) {
            auto* object = new Keeper();
            object->SetName(("object" + std::to_string(i)).c_str());
            goList->Add(object, -1);
            if (i == 150) keeper = object;
        }
        lua4::Register(luaState, "BareObject", BareObject);
        lua4::Register(luaState, "BareKeep", BareKeep);
        ready = lua4::DoString(luaState,
                               "function Rounds(f, ref)\n"
                               "  for i = 1, 1000 do local id = f(ref) end\n"
                               "end\n"
                               "function GoRounds(id)\n"
                               "  local p = {x = 5, y = 0, z = 7}\n"
                               "  for i = 1, 1000 do go(id, \"keep\", i, 0.5, p) end\n"
                               "end\n"
                               "function BareKeepRounds(id)\n"
                               "  local p = {x = 5, y = 0, z = 7}\n"
                               "  for i = 1, 1000 do BareKeep(id, \"keep\", i, 0.5, p) end\n"
                               "end\n") == 0;
        id = keeper->id.Value();
    }
    walkgrid::SharedBuffers buffers;
    Location location;
    Keeper* keeper = nullptr;
    int id = 0;
    bool ready = false;
};

Scene& GetScene() {
    static Scene scene;
    return scene;
}

void Rounds(const char* function, Scene& s, bool byName) {
    lua4::GetGlobal(luaState, function);
    if (byName)
        lua4::PushString(luaState, "OBJECT150");
    else
        lua4::PushNumber(luaState, s.id);
    lua4::CallGlobal(luaState, "Rounds", 2, 0);
}
void ObjectById(Scene& s) { Rounds("Object", s, false); }
void BareById(Scene& s) { Rounds("BareObject", s, false); }
void ObjectByName(Scene& s) { Rounds("Object", s, true); }
void BareByName(Scene& s) { Rounds("BareObject", s, true); }
void CallRounds(Scene& s, const char* function) {
    lua4::PushNumber(luaState, s.id);
    lua4::CallGlobal(luaState, function, 1, 0);
}
void GoKeep(Scene& s) { CallRounds(s, "GoRounds"); }
void BareKeepCalls(Scene& s) { CallRounds(s, "BareKeepRounds"); }

void ObjectByIdBesideBare(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, ObjectById, BareById>(state, "objectMs", "bareMs");
}
void ObjectByNameBesideBare(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, ObjectByName, BareByName>(state, "objectMs", "bareMs");
}
void GoBesideBare(benchmark::State& state) {
    bench::SideBySideThreadCpu<Scene, GetScene, GoKeep, BareKeepCalls>(state, "goMs", "bareMs");
}
void GoBesideBareClock(benchmark::State& state) {
    bench::SideBySide<Scene, GetScene, GoKeep, BareKeepCalls>(state, "goMs", "bareMs");
}

}  // namespace

BENCHMARK(ObjectByIdBesideBare)->Unit(benchmark::kMillisecond);
BENCHMARK(ObjectByNameBesideBare)->Unit(benchmark::kMillisecond);
BENCHMARK(GoBesideBare)->Unit(benchmark::kMillisecond);
BENCHMARK(GoBesideBareClock)->Unit(benchmark::kMillisecond);
