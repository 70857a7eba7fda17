#pragma once
// What the placed objects and the location files ask of the layers above the location, filled as the
// program fills them, for the tests, fuzz targets and benchmarks that read and write whole locations.

#include "location/LocationHooks.h"
#include "location_objects/Bridge.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"

inline void InstallLocationFileHooks() {
    locationLoadHooks.makeGroup = MakeLoadedGroup;
    locationLoadHooks.groupOf = GroupOfObject;
    locationLoadHooks.groupMembers = GroupMembersOf;
    locationLoadHooks.resetObjectState = ResetPlacedState;
    locationLoadHooks.restoreObjectState = RestorePlacedState;
}

// The placed models' hooks, the bridges and the type table too.
inline void InstallPlacedObjectHooks() {
    staticModelHooks.currentLocation = CurrentLocationForModels;
    staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
    placedModelHooks.newTrigger = NewAreaTrigger;
    placedModelHooks.newExtendedModel = NewExtendedModel;
    bridgeHooks.newBridge = NewBridge;
    InstallLocationObjectHooks();
    InstallLocationFileHooks();
}
