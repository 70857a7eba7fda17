// The town portal: a ready-made object group with a teleport among its members, set down by the game
// manager where the hero opens a portal and again in the village.

#include "location/Location.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ObjectGroup.h"

namespace {

DevTeleport* PortalTeleport(const ObjectGroup* group) {
    return group ? dynamic_cast<DevTeleport*>(group->FindDevObjectByKindName(kDevTeleport, nullptr)) : nullptr;
}

}  // namespace

DevObject* Location::PlacePortal(const Vector3* position, const char* pointName, const char* destination) {
    if (position) return PlacePortalAt(*position, destination);
    if (pointName) return PlacePortalAtPoint(pointName, destination);
    return nullptr;
}

DevObject* Location::PlacePortalAtPoint(const char* pointName, const char* destination) {
    return PlacePortalAt(GetPointPosition(pointName), destination);
}

DevObject* Location::PlacePortalAt(const Vector3& position, const char* destination) {
    DiscardHeldObject();
    RemovePortal();
    const char* groupFile = travelHooks.portalGroup ? travelHooks.portalGroup() : nullptr;
    if (!groupFile || !*groupFile) return nullptr;
    pPortal = LoadGroup(groupFile);
    LocationObject* held = placed.heldObject;
    if (!pPortal || !held) {
        if (pPortal) {
            pPortal->DeleteMembers(this);
            delete pPortal;
        }
        pPortal = nullptr;
        return nullptr;
    }
    if (held->group != pPortal) {
        // Not one group after all: nothing of it stays.
        pPortal->DeleteMembers(this);
        delete pPortal;
        pPortal = nullptr;
        DiscardHeldObject();
        return nullptr;
    }
    DevTeleport* teleport = PortalTeleport(pPortal);
    Vector3 offset;
    if (teleport) {
        offset = held->GetPosition() - teleport->GetPosition();
        offset.y = 0;
    }
    // The other members follow at their offsets, so the group keeps its own shape and heights.
    held->SetPosition(position + offset);
    pPortal->MoveMembers(held);
    if (teleport) {
        teleport->quick = true;
        if (destination) teleport->SetDestination(destination);
    }
    // The portal stays placed: the editor lets go of it.
    placed.heldObject = nullptr;
    currentObject = nullptr;
    bridges.heldBridge = nullptr;
    return teleport;
}

void Location::RemovePortal() {
    if (!pPortal) return;
    if (DevTeleport* teleport = PortalTeleport(pPortal)) teleport->Abort();
    ObjectGroup* group = pPortal;
    pPortal = nullptr;
    group->DeleteMembers(this);
    delete group;
}
