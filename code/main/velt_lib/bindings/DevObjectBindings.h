#pragma once
// The game API's functions for the location's developer objects (making and renaming them, sound, effect
// and light points, the objects inside an area) and for camera models.

#include <span>

#include "script/ScriptHost.h"

// CreateDevObj, SetDevObjName, ObjectsInArea, Sound*, DevSoundPoint*, DevFxPointEnabled, EnableFxPoint,
// DevLightPoint*, LoadCameraModel, SetCameraClickEvent, SetCameraActive.
std::span<const ScriptFunctionDef> DevObjectBindingFunctions();
