#pragma once
// The script functions of the hero's life and energy: the location's low-life and low-energy handlers, and
// the hero's medical kits and batteries.

#include <span>

#include "script/ScriptHost.h"

// SetOnLowLife, SetOnLowEnergy, UseMedKit, UseBattery.
std::span<const ScriptFunctionDef> FightBindingFunctions();
