/*
 * Lets scripts name the current location's low-life and low-energy handlers and use up the hero's
 * kits and batteries. The hero is looked up anew on each call through the location's camera, so no
 * actor pointer is kept between calls.
 */
#include "bindings/FightBindings.h"

#include "actors/Actor.h"
#include "location/Location.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"

namespace {

// The handler's function name (argument 1, a text); nothing without a location.
int SetHandler(lua4::State* state, EventHandler& (Location::*handler)()) {
    // Tested before the argument, so without a location even a wrong argument passes silently.
    if (!CurrentLocation()) return 0;
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    (CurrentLocation()->*handler)().SetName(lua4::ToString(state, 1));
    return 0;
}

int SetOnLowLife(lua4::State* state) { return SetHandler(state, &Location::OnLowLife); }
int SetOnLowEnergy(lua4::State* state) { return SetHandler(state, &Location::OnLowEnergy); }

// The actor the camera traces; null without a location, or when the traced object is no Actor.
Actor* Hero() { return CurrentLocation() ? dynamic_cast<Actor*>(CurrentLocation()->Camera().TracedActor()) : nullptr; }

// 1 when used, nothing otherwise.
int PushUsed(lua4::State* state, bool used) {
    // No result reads as nil in the script, so the call can stand directly in a condition.
    if (!used) return 0;
    lua4::PushNumber(state, 1);
    return 1;
}

int UseMedKit(lua4::State* state) {
    Actor* hero = Hero();
    // A null hero short-circuits to false, the same answer as a kit that was not used.
    return PushUsed(state, hero && hero->Stats().UseMedKit());
}

int UseBattery(lua4::State* state) {
    Actor* hero = Hero();
    return PushUsed(state, hero && hero->Stats().UseBattery());
}

constexpr ScriptFunctionDef kFightFunctions[] = {
    {"SetOnLowLife", SetOnLowLife},
    {"SetOnLowEnergy", SetOnLowEnergy},
    {"UseMedKit", UseMedKit},
    {"UseBattery", UseBattery},
};

}  // namespace

std::span<const ScriptFunctionDef> FightBindingFunctions() { return kFightFunctions; }
