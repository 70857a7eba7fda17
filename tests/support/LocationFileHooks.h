#pragma once
// What the location files ask of the layers above the location (the object groups), filled as the program
// fills them, for the tests, fuzz targets and benchmarks that read and write whole locations; with the
// placed objects' own hooks.

#include "location/LocationHooks.h"
#include "location_objects/ObjectGroup.h"
#include "support/PlacedObjectHooks.h"

inline void InstallLocationFileHooks() {
    InstallPlacedObjectHooks();
    locationLoadHooks.makeGroup = MakeLoadedGroup;
    locationLoadHooks.groupOf = GroupOfObject;
    locationLoadHooks.groupMembers = GroupMembersOf;
    locationLoadHooks.claimedByBridge = ClaimedByBridge;
}
