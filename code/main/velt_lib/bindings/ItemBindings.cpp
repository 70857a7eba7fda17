#include "bindings/ItemBindings.h"

#include "actors/Actors.h"
#include "effects/ModelLayer.h"
#include "gameflow/GameManager.h"
#include "items/Items.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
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
    if (!currentLocation || !goList) return 0;
    Item* item = itemGenerator.Generate(level, currentLocation, 1.0f, 0, nullptr, -1.0f, 1.0f);
    if (!item) return 0;
    goList->Add(item, -1);
    currentLocation->SetCurrentObject(item);
    // Loading the item's definition and model may take a while: the next frame must not make up for it.
    RequestTimerReset();
    lua4::PushNumber(state, item->id.Value());
    return 1;
}

// The hero of the current object list: the first actor of the hero class.
Actor* FindHero() {
    if (!goList) return nullptr;
    for (int i = 0; i < goList->CountActors(); ++i) {
        GameObject* object = goList->EntryActor(i);
        if (object && (object->kind & kKindHero)) return static_cast<Actor*>(object);
    }
    return nullptr;
}

// RunMode ([mode]): sets the hero's run mode when a value is given (non-zero runs); answers the run mode,
// nothing without a hero.
int RunMode(lua4::State* state) {
    Actor* hero = FindHero();
    if (!hero) return 0;
    if (lua4::GetTop(state) >= 1 && !lua4::IsNil(state, 1))
        hero->Motion().SetRunMode(lua4::ToNumber(state, 1) != 0 ? 1 : 0);
    lua4::PushNumber(state, hero->Motion().runMode);
    return 1;
}

const ScriptFunctionDef kItemFunctions[] = {
    {"RunMode", RunMode},
    {"AddLayers", AddLayers},
    {"LoadRandomItemDefs", LoadRandomItemDefs},
    {"GenerateItem", GenerateItem},
};

}  // namespace

std::span<const ScriptFunctionDef> ItemBindingFunctions() { return kItemFunctions; }
