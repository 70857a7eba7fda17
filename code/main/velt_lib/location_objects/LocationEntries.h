#pragma once
// The placed objects' side of the location text: the type factory of "obj" entries and the lookups the
// readers use to resolve the ids a file gives.

#include <cstdint>
#include <string>
#include <vector>

#include "location_objects/LocationObject.h"

class Location;
class LocationObject;
class ObjectGroup;

// A new object of the type, compared exactly with "MODEL", "EXTENDED_MODEL", "BRIDGE_MODEL", "DEV_MODEL",
// "WATERFALL", "TORCH", "SHAFT", "TE_PARTICLE", "TE_ANIM", "TE_MDL_ANIM", "TE_PLANT", "TE_SHOCKWAVE",
// "TE_WEAPONFIRE", "TE_MOVINGOBJECT", "TE_WAVEGEN", "TE_FOG", without location; null for any other name and
// for a type whose class makes no objects yet.
LocationObject* CreateLocationObject(const char* typeName);
// Those type names, in the order the factory compares them.
std::vector<std::string> LocationObjectTypeNames();
// Enters those type names and "CAMERA_MODEL" (never made from a file) in the location's factory table
// (placedObjectFactory), with their constructors and baked-light records.
void InstallLocationObjectHooks();
// Adds the object to the location, which owns it from now on, and gives it its id (also its number); the id.
int32_t AddPlacedObject(Location* location, LocationObject* object);
// Clears every editor reference to the placed object, takes it out of its cells and buckets and out of the
// location; deletes it when asked, else leaves it without location and id.
void RemoveObject(Location& location, LocationObject* object, bool deleteIt);
// Drops the held object and loads the group file into the location: the group (owned by its members), or
// null when nothing could be read. The first object becomes the held and current object.
ObjectGroup* LoadGroup(Location& location, const char* fileName);
