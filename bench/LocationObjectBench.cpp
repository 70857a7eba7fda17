// The game API's location-object functions beside bare registered functions doing the same work with the same
// arguments: a Lua 4.0 loop of 1,000 rounds of PlayMDLAnim and SoundPlay with the object by id, by name and as
// a member of an editor group, and of TrnObjName by id, in a location of 300 named models and a sound point.
// The bare functions find the object straight in the location and call it; the counter "ratio" is the game
// function's time over the bare one's, by the thread's processor time.

#include <benchmark/benchmark.h>

#include <string>

#include "SideBySide.h"
#include "base/CaseFold.h"
#include "bindings/GameBindings.h"
#include "foundation/Console.h"
#include "foundation/Log.h"
#include "location/Location.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"
#include "support/WalkGrid.h"

namespace {

// ---- the bare functions: the same lookups and the same work, written straight against the location ----

// A placed object by id (a number) or name (a text).
LocationObject* BareFind(lua4::State* state, int index) {
    const int type = lua4::GetType(state, index);
    PlacedObjects& placed = CurrentLocation()->Placed();
    PlacedObject* found = type == lua4::kTypeNumber
                              ? placed.Find(PlacedObjectId{static_cast<int32_t>(lua4::ToNumber(state, index))})
                          : type == lua4::kTypeString ? placed.FindByName(lua4::ToString(state, index))
                                                      : nullptr;
    return static_cast<LocationObject*>(found);  // every placed object of the scene is one
}

// The member of the group of the object in argument 2 named by argument 1 whose class shares a bit with the mask.
LocationObject* BareMember(lua4::State* state, uint32_t mask) {
    LocationObject* object = BareFind(state, 2);
    if (!object || !object->group || lua4::GetType(state, 1) != lua4::kTypeString) return nullptr;
    const char* name = lua4::ToString(state, 1);
    for (const ObjectGroup::Member& member : object->group->Members())
        if ((member.object->classFlags & mask) && EqualNoCase(member.object->name.c_str(), name)) return member.object;
    return nullptr;
}

int BarePlayMDLAnim(lua4::State* state) {
    LocationObject* object = BareMember(state, kLocationClassModel);
    if (!object) object = BareFind(state, 1);
    if (!object || !(object->classFlags & kLocationClassModel)) return 0;
    static_cast<LocationModel*>(object)->PlayAnim(lua4::ToString(state, 3), 1, 1);
    return 0;
}

int BareSoundPlay(lua4::State* state) {
    LocationObject* object = BareMember(state, kLocationClassDevModel);
    if (!object) object = BareFind(state, 1);
    if (!object || !(object->classFlags & kLocationClassDevModel)) return 0;
    DevObject* shown = static_cast<DevModel*>(object)->pDevObject;
    if (!shown || !(shown->kindFlags & kDevSoundPoint)) return 0;
    static_cast<DevSoundPoint*>(shown)->Play(lua4::ToNumber(state, 3) != 0, nullptr);
    return 0;
}

int BareTrnObjName(lua4::State* state) {
    LocationObject* object = BareFind(state, 1);
    if (!object) return 0;
    if (object->name.empty())
        lua4::PushNil(state);
    else
        lua4::PushString(state, object->name.c_str());
    return 1;
}

struct Scene {
    Scene() {
        GetFileLog().SetDebugOutput(nullptr);
        console->Init(16, 1024);
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        RegisterScriptFunctions();
        walkgrid::Make(location, 4, 4);
        SetCurrentLocation(&location);
        LocationModel* member = nullptr;
        for (int i = 0; i < 300; ++i) {
            auto* model = new LocationModel;
            model->SetLocation(&location);
            AddPlacedObject(&location, model);
            location.Placed().Rename(model, ("model" + std::to_string(i)).c_str());
            if (i == 150) member = model;
        }
        // A sound point without a sound: playing it finds the point and ends there.
        auto* point = new DevSoundPoint;
        point->pLocation = &location;
        auto* shown = new DevModel;
        shown->SetLocation(&location);
        shown->SetDevObject(point);
        AddPlacedObject(&location, shown);
        location.DevObjects().Add(point);
        location.Placed().Rename(shown, "bell");
        auto* group = new ObjectGroup;  // owned by its members
        group->Add(member);
        group->Add(shown);
        modelId = member->locationId.Value();
        pointId = shown->locationId.Value();
        lua4::Register(luaState, "BarePlayMDLAnim", BarePlayMDLAnim);
        lua4::Register(luaState, "BareSoundPlay", BareSoundPlay);
        lua4::Register(luaState, "BareTrnObjName", BareTrnObjName);
        ready = lua4::DoString(luaState,
                               "function Rounds(f, a, b, c)\n"
                               "  for i = 1, 1000 do f(a, b, c) end\n"
                               "end\n") == 0;
    }
    ~Scene() {
        SetCurrentLocation(nullptr);
        CloseScripting();
    }
    walkgrid::SharedBuffers buffers;
    Location location;
    int modelId = 0, pointId = 0;
    bool ready = false;
};

Scene& GetScene() {
    static Scene scene;
    return scene;
}

// The three arguments of a round: an id, 0, a text or nil.
struct Arg {
    enum Kind { kNil, kZero, kModelId, kPointId, kText } kind;
    const char* text = nullptr;
};

void Push(Scene& s, const Arg& arg) {
    switch (arg.kind) {
    case Arg::kNil: lua4::PushNil(luaState); break;
    case Arg::kZero: lua4::PushNumber(luaState, 0); break;
    case Arg::kModelId: lua4::PushNumber(luaState, s.modelId); break;
    case Arg::kPointId: lua4::PushNumber(luaState, s.pointId); break;
    case Arg::kText: lua4::PushString(luaState, arg.text); break;
    }
}

void Rounds(Scene& s, const char* function, Arg a, Arg b, Arg c) {
    lua4::GetGlobal(luaState, function);
    Push(s, a);
    Push(s, b);
    Push(s, c);
    lua4::CallGlobal(luaState, "Rounds", 4, 0);
}

constexpr Arg kNone{Arg::kNil};
constexpr Arg kModel{Arg::kModelId};
constexpr Arg kPoint{Arg::kPointId};
constexpr Arg kAnim{Arg::kText, "idle"};
constexpr Arg kOnce{Arg::kZero};
constexpr Arg kModelName{Arg::kText, "MODEL150"};
constexpr Arg kPointName{Arg::kText, "Bell"};

// Each pair: the game function and the bare one with the same three arguments.
#define VELT_PAIR(name, function, bare, a, b, c)                                                        \
    void name##Game(Scene& s) { Rounds(s, function, a, b, c); }                                         \
    void name##Bare(Scene& s) { Rounds(s, bare, a, b, c); }                                             \
    void name(benchmark::State& state) {                                                                \
        bench::SideBySideThreadCpu<Scene, GetScene, name##Game, name##Bare>(state, "gameMs", "bareMs"); \
    }                                                                                                   \
    BENCHMARK(name)->Unit(benchmark::kMillisecond);

VELT_PAIR(PlayMDLAnimById, "PlayMDLAnim", "BarePlayMDLAnim", kModel, kNone, kAnim)
VELT_PAIR(PlayMDLAnimByName, "PlayMDLAnim", "BarePlayMDLAnim", kModelName, kNone, kAnim)
VELT_PAIR(PlayMDLAnimByGroupMember, "PlayMDLAnim", "BarePlayMDLAnim", kModelName, kPoint, kAnim)
VELT_PAIR(SoundPlayById, "SoundPlay", "BareSoundPlay", kPoint, kNone, kOnce)
VELT_PAIR(SoundPlayByName, "SoundPlay", "BareSoundPlay", kPointName, kNone, kOnce)
VELT_PAIR(SoundPlayByGroupMember, "SoundPlay", "BareSoundPlay", kPointName, kModel, kOnce)
VELT_PAIR(TrnObjNameById, "TrnObjName", "BareTrnObjName", kModel, kNone, kNone)

#undef VELT_PAIR

}  // namespace
