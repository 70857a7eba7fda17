#pragma once
// The scripts' functions for the current location's standard camera.

#include <span>

#include "script/ScriptHost.h"

// CameraPos ... CameraStandard.
std::span<const ScriptFunctionDef> CameraBindingFunctions();
