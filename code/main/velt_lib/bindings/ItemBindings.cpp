#include "bindings/ItemBindings.h"

#include "actors/Actors.h"
#include "actors/Hero.h"
#include "effects/ModelLayer.h"
#include "foundation/InputFrame.h"
#include "gameflow/GameManager.h"
#include "items/Items.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "objects/Object3D.h"
#include "script/ScriptArgs.h"

namespace {

// AddLayers (directory, list name): both must be strings.
int AddLayers(lua4::State* state) {
    const int top = lua4::GetTop(state);
    for (int i = 1; i <= 2; ++i)
        if (top < i || !lua4::IsString(state, i)) ScriptArgError(state, i, nullptr);
    modelLayers.LoadList(lua4::ToString(state, 1), lua4::ToString(state, 2));
    return 0;
}

int LoadRandomItemDefs(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    itemGenerator.LoadDefinitions(lua4::ToString(state, 1));
    return 0;
}

// GenerateItem (level): the id of a random item added to the current location, which selects it; nothing when
// none is made.
int GenerateItem(lua4::State* state) {
    const float level = static_cast<float>(GetNumberArg(state, 1, lua4::GetTop(state)));
    if (!CurrentLocation() || !goList) return 0;
    Item* item = itemGenerator.Generate(level, CurrentLocation(), 1.0f, 0, nullptr, -1.0f, 1.0f);
    if (!item) return 0;
    goList->Add(item, -1);
    CurrentLocation()->SetCurrentObject(item);
    // Loading the item's definition and model may take a while: the next frame must not make up for it.
    RequestTimerReset();
    lua4::PushNumber(state, item->id.Value());
    return 1;
}

// The game object the current location's camera follows; null without a location.
GameObject* FollowedObject() { return CurrentLocation() ? CurrentLocation()->Camera().TracedActor() : nullptr; }

// RunMode ([mode]): sets the run mode of the actor the camera follows when a number is given (non-zero
// runs); answers 1 when it runs, nil when it walks (0 would be true in a script's test) and without a
// followed actor; nothing without a location.
int RunMode(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    GameObject* followed = FollowedObject();
    auto* hero = followed && (followed->kind & kKindActor) ? dynamic_cast<Actor*>(followed) : nullptr;
    if (!hero) {
        lua4::PushNil(state);
        return 1;
    }
    if (lua4::GetTop(state) >= 1 && lua4::IsNumber(state, 1))
        hero->Motion().SetRunMode(lua4::ToNumber(state, 1) != 0 ? 1 : 0);
    if (hero->Motion().RunMode())
        lua4::PushNumber(state, 1);
    else
        lua4::PushNil(state);
    return 1;
}

// TraceActor (): the id of the actor the camera follows, nil when none.
int TraceActor(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    if (GameObject* followed = FollowedObject())
        lua4::PushNumber(state, followed->id.Value());
    else
        lua4::PushNil(state);
    return 1;
}

// FreePoints ([points]): the followed hero's free attribute points, set first when a number is given; nil
// when they are 0 or the camera follows no hero.
int FreePoints(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    GameObject* followed = FollowedObject();
    auto* hero = followed && (followed->kind & kKindHero) ? dynamic_cast<Hero*>(followed) : nullptr;
    if (hero && lua4::GetTop(state) >= 1 && lua4::IsNumber(state, 1))
        hero->freePoints = GetIntArg(state, 1, lua4::GetTop(state));
    if (hero && hero->freePoints != 0)
        lua4::PushNumber(state, hero->freePoints);
    else
        lua4::PushNil(state);
    return 1;
}

// _WalkActivesToCursor (): every active actor walks to the ground point under the mouse; nothing while the
// mouse is over a window or no ground lies under it.
int WalkActivesToCursor(lua4::State*) {
    if (!CurrentLocation() || !goList || !InputFrame::Pass().PointFree()) return 0;
    const MousePick& pick = CurrentLocation()->Pick();
    if (!pick.onGround) return 0;
    const Vector3 point = pick.groundPoint;
    // Walking may change the list: take the actors first.
    std::vector<Actor*> walkers;
    for (int i = 0; i < goList->CountActors(); ++i)
        if (auto* actor = dynamic_cast<Actor*>(goList->EntryActor(i)); actor && actor->Active())
            walkers.push_back(actor);
    for (Actor* actor : walkers) actor->Motion().WalkTo(point, 0.2f, false);
    return 0;
}

// The core model of the enabled 3-D object with exactly the id of argument 1; null otherwise.
const CoreModel* CoreModelArg(lua4::State* state) {
    const int id = GetIntArg(state, 1, lua4::GetTop(state));
    if (!CurrentLocation() || !goList) return nullptr;
    GameObject* object = goList->Get(GameObjectId(id), true, 0);
    if (!object || !(object->kind & kKindObject3D)) return nullptr;
    auto* shape = dynamic_cast<Object3D*>(object);
    return shape && shape->Model() ? shape->Model()->coreModel : nullptr;
}

// A table of the names at 1, 2, ...
template <typename List>
int PushNames(lua4::State* state, const List& list) {
    lua4::NewTable(state);
    int n = 0;
    for (const auto& entry : list) {
        lua4::PushString(state, entry->name.c_str());
        lua4::RawSetI(state, -2, ++n);
    }
    return 1;
}

// GetObject3DAnimList (id): the names of the model's animations in the model's order.
int GetObject3DAnimList(lua4::State* state) {
    const CoreModel* core = CoreModelArg(state);
    return core ? PushNames(state, core->anims) : 0;
}

// GetObject3DFastAnimList (id): the names of the model's second list, its animation groups (the quick
// random choices), in the model's order.
int GetObject3DFastAnimList(lua4::State* state) {
    const CoreModel* core = CoreModelArg(state);
    return core ? PushNames(state, core->groups) : 0;
}

const ScriptFunctionDef kItemFunctions[] = {
    {"TraceActor", TraceActor},
    {"FreePoints", FreePoints},
    {"_WalkActivesToCursor", WalkActivesToCursor},
    {"GetObject3DAnimList", GetObject3DAnimList},
    {"GetObject3DFastAnimList", GetObject3DFastAnimList},
    {"RunMode", RunMode},
    {"AddLayers", AddLayers},
    {"LoadRandomItemDefs", LoadRandomItemDefs},
    {"GenerateItem", GenerateItem},
};

}  // namespace

std::span<const ScriptFunctionDef> ItemBindingFunctions() { return kItemFunctions; }
