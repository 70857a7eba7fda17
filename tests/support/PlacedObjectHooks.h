#pragma once
// The hooks the placed objects need, filled as the engine fills them at start-up: the static models' location
// and detail level, the triggers and extended models the models make, new bridges and the type table.

#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/Bridge.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"

inline void InstallPlacedObjectHooks() {
    staticModelHooks.currentLocation = CurrentLocationForModels;
    staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
    placedModelHooks.newTrigger = NewAreaTrigger;
    placedModelHooks.newExtendedModel = NewExtendedModel;
    bridgeHooks.newBridge = NewBridge;
    InstallLocationObjectHooks();
}
