// The town portal: a ready-made object group with a teleport among its members, set down by the game
// manager where the hero opens a portal and again in the village.

#include "location_objects/Portal.h"

#include "location/Location.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ObjectGroup.h"

namespace {

DevTeleport* PortalTeleport(const ObjectGroup* group) {
    return group ? dynamic_cast<DevTeleport*>(group->FindDevObjectByKindName(kDevTeleport, nullptr)) : nullptr;
}

}  // namespace

DevTeleport* LocationPortalTeleport(const Location& location) { return PortalTeleport(location.Portal()); }

DevObject* PlacePortal(Location& location, const Vector3* position, const char* pointName, const char* destination) {
    if (position) return PlacePortalAt(location, *position, destination);
    if (pointName) return PlacePortalAtPoint(location, pointName, destination);
    return nullptr;
}

DevObject* PlacePortalAtPoint(Location& location, const char* pointName, const char* destination) {
    return PlacePortalAt(location, location.DevObjects().PointPosition(pointName), destination);
}

DevObject* PlacePortalAt(Location& location, const Vector3& position, const char* destination) {
    DiscardHeldObject(location);
    RemovePortal(location);
    const char* groupFile = travelHooks.portalGroup ? travelHooks.portalGroup() : nullptr;
    if (!groupFile || !*groupFile) return nullptr;
    ObjectGroup* portal = LoadGroup(location, groupFile);
    location.SetPortal(portal);
    LocationObject* held = location.Placed().heldObject;
    if (!portal || !held) {
        if (portal) {
            portal->DeleteMembers(&location);
            delete portal;
        }
        location.SetPortal(nullptr);
        return nullptr;
    }
    if (held->group != portal) {
        // Not one group after all: nothing of it stays.
        portal->DeleteMembers(&location);
        delete portal;
        location.SetPortal(nullptr);
        DiscardHeldObject(location);
        return nullptr;
    }
    DevTeleport* teleport = PortalTeleport(portal);
    Vector3 offset;
    if (teleport) {
        offset = held->GetPosition() - teleport->GetPosition();
        offset.y = 0;
    }
    // The other members follow at their offsets, so the group keeps its own shape and heights.
    held->SetPosition(position + offset);
    portal->MoveMembers(held);
    if (teleport) {
        teleport->quick = true;
        if (destination) teleport->SetDestination(destination);
    }
    // The portal stays placed: the editor lets go of it.
    location.Placed().heldObject = nullptr;
    location.SetCurrentObject(nullptr);
    location.Bridges().heldBridge = nullptr;
    return teleport;
}

void RemovePortal(Location& location) {
    ObjectGroup* group = location.Portal();
    if (!group) return;
    if (DevTeleport* teleport = PortalTeleport(group)) teleport->Abort();
    location.SetPortal(nullptr);
    group->DeleteMembers(&location);
    delete group;
}
