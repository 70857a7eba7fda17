#pragma once
// The placed objects' side of the location text: the type factory of "obj" entries and the lookups the
// readers use to resolve the ids a file gives.

#include <cstdint>
#include <vector>

#include "location_objects/LocationObject.h"

class Location;
class LocationObject;

// A new object of the type ("MODEL", "EXTENDED_MODEL", "BRIDGE_MODEL", "DEV_MODEL", compared
// exactly), or null.
LocationObject* CreateLocationObject(const char* typeName);
// Adds the object to the location, which owns it from now on, and gives it its id (also its number); the id.
int32_t AddPlacedObject(Location* location, LocationObject* object);
