#pragma once
// The town portal: a ready-made object group with a teleport among its members, set down by the game
// manager where the hero opens a portal and again in the village.

#include "base/Math3D.h"

class DevObject;
class DevTeleport;
class Location;

// The teleport of the portal placed in the location; null when none is.
DevTeleport* LocationPortalTeleport(const Location& location);

// The configured portal group set down in the location so that its teleport stands over the position (or the
// named point; a missing one gives the origin), leading to destination. At most one per location: a new one
// replaces the old. The portal's teleport, null when none was placed.
DevObject* PlacePortal(Location& location, const Vector3* position, const char* pointName, const char* destination);
DevObject* PlacePortalAtPoint(Location& location, const char* pointName, const char* destination);
DevObject* PlacePortalAt(Location& location, const Vector3& position, const char* destination);
// Takes the location's portal away; its teleport is stopped first when in use.
void RemovePortal(Location& location);
