#pragma once
// The effects' script functions of the game API: CreateLightning and RemoveLightning, and StartParticle,
// StopParticle, SetPartPos, SetPartInitSpeedScale, ParticleIsEnabled and ParticlePos over the particle
// systems CreatePartEffect registered.

#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> EffectBindingFunctions();
