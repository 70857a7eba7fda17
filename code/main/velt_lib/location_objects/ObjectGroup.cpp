/*
 * Ties placed objects into groups that move and turn as one, and writes and reads such groups as
 * text. The member list is sorted by location id and the members point back at their group, so
 * both sides have to change together. BuildFromSelection filters a selection and hands it to
 * AddAll, which ends in Recentre; MoveMembers relies on the offsets computed there. Loading
 * creates objects and bridges, gives them to the location, and only then groups and refreshes
 * them. LocationObject::LeaveGroup deletes a group with its last member, so a group pointer may
 * not outlive that call.
 */
#include "location_objects/ObjectGroup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "base/CaseFold.h"
#include "foundation/Angles.h"
#include "foundation/Parcon.h"
#include "foundation/WholeFile.h"
#include "location/Location.h"
#include "location_objects/BoxSelection.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationObject.h"

namespace {

// The first place whose id is not lower than the given one: with ids 3, 7 and 9, id 8 gives the
// place of 9. It holds only while the list is sorted, so a member's id must not change while it is
// in the group.
auto LowerById(std::vector<ObjectGroup::Member>& members, PlacedObjectId id) {
    return std::lower_bound(members.begin(), members.end(), id,
                            [](const ObjectGroup::Member& m, PlacedObjectId v) { return m.object->locationId < v; });
}

// The mover's cells and buckets after it moved or turned.
void Reregister(LocationObject* object) {
    // The bounds come first, because the buckets are chosen by the rectangle that UpdateCells
    // works out.
    object->UpdateCells();
    object->RegisterInLocation();
}

}  // namespace

void ObjectGroup::Add(LocationObject* object) {
    // A member of the same id is taken for the object itself.
    if (!object || FindMember(object->locationId)) return;
    // Its old group loses it, and is gone when it was the last member.
    object->LeaveGroup();
    // The offset is zero until the next Recentre. A MoveMembers before that would place the object
    // at a wrong distance from the mover.
    members.insert(LowerById(members, object->locationId), Member{object, Vector3()});
    object->group = this;
}

void ObjectGroup::AddAll(const std::vector<LocationObject*>& objects) {
    for (LocationObject* object : objects) Add(object);
    Recentre();
}

LocationObject* ObjectGroup::FindMember(PlacedObjectId id) const {
    auto at = std::lower_bound(members.begin(), members.end(), id,
                               [](const Member& m, PlacedObjectId v) { return m.object->locationId < v; });
    // The search may stop at the end or at a higher id, so the id found has to be compared as
    // well.
    return at != members.end() && at->object->locationId == id ? at->object : nullptr;
}

void ObjectGroup::Remove(LocationObject* object) {
    // Searched by pointer, not by id, so it does not depend on the sort order. An emptied group is
    // left standing here; LeaveGroup is what deletes it.
    auto it = std::find_if(members.begin(), members.end(), [object](const Member& m) { return m.object == object; });
    if (it == members.end()) return;
    members.erase(it);
    object->group = nullptr;
}

void ObjectGroup::Clear() {
    for (Member& member : members) member.object->group = nullptr;
    members.clear();
}

void ObjectGroup::DeleteMembers(Location* location) {
    // The records go first: a member's release must not find itself in this group.
    std::vector<Member> leaving;
    leaving.swap(members);
    // The list is already empty, so a pointer still set would make LeaveGroup, called from the
    // object's destructor, see a count of 0 and delete this group in the middle of the loop.
    for (Member& member : leaving) member.object->group = nullptr;
    for (Member& member : leaving) {
        // A bridge keeps no part that goes with the group.
        if (auto* part = dynamic_cast<BridgeModel*>(member.object); part && part->pBridge) {
            Bridge* bridge = part->pBridge;
            // The loop runs over the addresses of the bridge's three single parts, so that the one
            // naming this part can be cleared in place.
            for (BridgeModel** slot : {&bridge->deck, &bridge->roof, &bridge->pillarBase})
                if (*slot == part) *slot = nullptr;
            std::erase(bridge->segments, part);
            part->pBridge = nullptr;
        }
        if (location)
            RemoveObject(*location, member.object, true);
        else
            delete member.object;
    }
}

// The centre is the middle of the box, not the average: members at x 2, 4 and 10 give the centre 6
// and the offsets -4, -2 and 4.
void ObjectGroup::Recentre() {
    if (members.empty()) return;
    Vector3 lo{1000000000, 1000000000, 1000000000}, hi{-1000000000, -1000000000, -1000000000};
    for (const Member& member : members) {
        Vector3 p = member.object->GetPosition();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    Vector3 centre = lo + (hi - lo) * 0.5f;
    for (Member& member : members) member.offset = member.object->GetPosition() - centre;
}

// Places are worked out from the stored offsets, not from how far the mover went. With offsets -4
// for the mover and 4 for a member, a mover now at x 7 puts that member at 7 + 4 + 4 = 15, again 8
// apart. A member shifted on its own since the last Recentre therefore goes back to its old
// spacing. The offsets stay valid, as only their differences count.
void ObjectGroup::MoveMembers(LocationObject* mover) {
    auto it = std::find_if(members.begin(), members.end(), [mover](const Member& m) { return m.object == mover; });
    if (it == members.end()) return;
    const Vector3 at = mover->GetPosition();
    const Vector3 moverOffset = it->offset;
    Reregister(mover);
    for (const Member& member : members) {
        if (member.object == mover) continue;
        member.object->SetPosition(at + member.offset - moverOffset);
        member.object->OnMoved();
        Reregister(member.object);
    }
}

// The mover must have been turned already; here it is only filed again. SetAngle takes the same
// degrees because it turns by a step and does not set a heading.
void ObjectGroup::RotateMembers(LocationObject* mover, float degrees) {
    auto it = std::find_if(members.begin(), members.end(), [mover](const Member& m) { return m.object == mover; });
    if (it == members.end()) return;
    const Vector3 at = mover->GetPosition();
    Reregister(mover);
    for (const Member& member : members) {
        if (member.object == mover) continue;
        member.object->SetPosition(RotateAroundY(member.object->GetPosition(), degrees, at));
        member.object->SetAngle(degrees);
        Reregister(member.object);
    }
    // The swing changed the members' places relative to each other; with the old offsets the next
    // MoveMembers would undo it.
    Recentre();
}

bool ObjectGroup::BuildFromSelection(const std::vector<LocationObject*>& objects) {
    std::vector<LocationObject*> kept;
    const Bridge* bridge = nullptr;
    bool bridgeChosen = false;
    for (LocationObject* object : objects) {
        // From here on the root counts, not the object picked. Two picked objects with the same
        // root are both kept, and Add drops the second.
        LocationObject* root = object ? object->GetRootObject() : nullptr;
        if (!root) continue;
        if (root->classFlags & kLocationClassBridgePart) {
            // Parts of one bridge only: the first bridge met decides.
            const Bridge* owner = OwnerBridge(root);
            // A bridge part that belongs to no bridge is left out, and does not settle which
            // bridge is chosen.
            if (!owner) continue;
            if (!bridgeChosen) {
                bridge = owner;
                bridgeChosen = true;
            }
            if (owner != bridge) continue;
        }
        kept.push_back(root);
    }
    AddAll(kept);
    return true;
}

std::string ObjectGroup::Text(LocationObject* held) const {
    std::string text;
    auto write = [&text](LocationObject* object) {
        PlacedObjects::WriteObjectEntry(text, object);
        std::vector<LocationObject*> parts;
        object->CollectParts(parts);
        for (LocationObject* part : parts) PlacedObjects::WriteObjectEntry(text, part);
    };
    const Bridge* bridge = nullptr;
    if (held) {
        // Written first because LoadFrom returns the first object it creates, so the held object
        // comes back as the one to hold.
        write(held);
        bridge = OwnerBridge(held);
    }
    for (const Member& member : members) {
        if (member.object == held) continue;
        write(member.object);
        if (!bridge) bridge = OwnerBridge(member.object);
    }
    // The bridge after every object its ids name, without its pillar segments (placing makes them again).
    if (bridge) PlacedObjects::WriteBridgeEntry(text, bridge, false);
    return text;
}

bool ObjectGroup::Save(LocationObject* held, const char* fileName) const {
    if (!fileName) return false;
    return SaveTextFile(fileName, Text(held));
}

LocationObject* ObjectGroup::Load(Location* location, const char* fileName) {
    if (!location || !fileName) return nullptr;
    Parcon parcon;
    if (!parcon.Parse(fileName, false)) return nullptr;
    return LoadFrom(location, parcon.root);
}

LocationObject* ObjectGroup::LoadFrom(Location* location, const ParconList* root) {
    if (!location) return nullptr;
    // Everything read stays owned here until the location takes it, so a fatal error on the way (a value the
    // file lacks) leaves nothing half added.
    std::vector<std::unique_ptr<LocationObject>> created;
    std::vector<LocationObject*> objects;
    std::vector<PlacedObject*> placedObjects;  // the same, as the bridges' entries resolve them
    std::vector<DevObjectView*> devObjects;
    std::vector<std::unique_ptr<BridgeView>> bridges;
    // A bridge given up on the way lets its parts go before they are deleted.
    struct Release {
        // The guard is declared after created and bridges and so is destroyed before them: the
        // bridges detach while their parts still exist.
        std::vector<std::unique_ptr<BridgeView>>& bridges;
        ~Release() {
            for (auto& bridge : bridges) bridge->Detach();
        }
    } release{bridges};
    ParconCursor entries(root);
    while (entries.Next()) {
        if (!entries.IsList()) continue;
        ParconCursor entry(entries.GetList());
        const char* keyword = entry.ListName();
        if (!keyword) continue;
        if (std::strcmp(keyword, "obj") == 0) {
            std::unique_ptr<PlacedObject> placed(location->Placed().CreateObjectFromEntry(entry, &devObjects));
            if (auto* object = dynamic_cast<LocationObject*>(placed.get())) {
                // Ownership passes to created. An object that is no LocationObject stays with
                // placed and is deleted at the end of this block.
                placed.release();
                created.emplace_back(object);
                objects.push_back(object);
                placedObjects.push_back(object);
            }
        } else if (std::strcmp(keyword, "brid") == 0) {
            // Only the objects read so far are passed, so a bridge's entry has to follow those of
            // its parts, as Text writes them.
            if (BridgeView* bridge = location->Placed().CreateBridgeFromEntry(entry, placedObjects))
                bridges.emplace_back(bridge);
        }
    }
    if (created.empty()) return nullptr;  // the bridges read (none can have parts) go with their guard

    // Done after the whole file is read, so an area is also given the objects that stand after it.
    for (DevObjectView* devObject : devObjects) {
        if (auto* area = dynamic_cast<DevArea*>(devObject)) area->ResolvePoints(objects);
        location->DevObjects().Add(devObject);
    }
    for (std::unique_ptr<LocationObject>& object : created) AddPlacedObject(location, object.release());
    location->Placed().SortByName();
    // New bridges of this location: the next bridge ids, in the order read.
    for (std::unique_ptr<BridgeView>& bridge : bridges) {
        bridge->location = nullptr;
        location->Bridges().AdoptBridge(bridge.release());
    }
    // Releasing left null pointers in the list, and the guard would call Detach through them on
    // return.
    bridges.clear();

    // Grouping waits until the location has taken the objects, because Add sorts by location id
    // and an id given later would break the order.
    BuildFromSelection(objects);
    for (LocationObject* object : objects) object->Refresh(0);
    return objects.front();
}

LocationObject* ObjectGroup::FindObjectByKindName(uint32_t classMask, const char* name) const {
    for (const Member& member : members) {
        const LocationObject* object = member.object;
        if (!(object->classFlags & classMask)) continue;
        // A null name asks for an unnamed object, while an empty one that is not null matches
        // nothing. The list order makes the lowest id win.
        if (name ? !object->name.empty() && EqualNoCase(object->name, name) : object->name.empty())
            return member.object;
    }
    return nullptr;
}

DevObject* ObjectGroup::FindDevObjectByKindName(uint32_t kindMask, const char* name) const {
    for (const Member& member : members) {
        const auto* model = dynamic_cast<const DevModel*>(member.object);
        if (!model || !model->pDevObject || !(model->pDevObject->kindFlags & kindMask)) continue;
        // Unlike in FindObjectByKindName, a null name here accepts any model, named or not.
        if (!name || EqualNoCase(model->name, name)) return model->pDevObject;
    }
    return nullptr;
}

bool ObjectGroup::FindPointPosition(const char* name, Vector3* position) const {
    if (!name) return false;
    const DevObject* point = FindDevObjectByKindName(kDevPoint, name);
    if (!point) return false;
    // The position may be null when only the point's existence matters; it is left untouched when
    // false is returned.
    if (position) *position = point->GetPosition();
    return true;
}

Bridge* OwnerBridge(const LocationObject* object) {
    // The cast of a null object gives null, so callers need not check first.
    const auto* part = dynamic_cast<const BridgeModel*>(object);
    return part ? part->pBridge : nullptr;
}

// The location objects' side of groups and selection.

void LocationObject::Refresh(int keep, const LocationState* /*state*/, bool skip) {
    if (skip) return;
    // The flag holds only for the steps below and is cleared at the end. The tilt comes before
    // UpdateCells, so that the bounds are taken from the tilted object.
    keepLighting = keep != 0;
    ApplyAngleUp();
    UpdateCells();
    RegisterInLocation();
    keepLighting = false;
}

void LocationObject::LeaveGroup() {
    // Remove clears the group field, so the pointer is kept here for the count and the deletion.
    ObjectGroup* left = group;
    if (!left) return;
    left->Remove(this);
    if (left->Count() == 0) delete left;
}

void MakeLoadedGroup(const std::vector<PlacedObject*>& members) {
    std::vector<LocationObject*> objects;
    for (PlacedObject* member : members)
        if (auto* object = dynamic_cast<LocationObject*>(member)) objects.push_back(object);
    if (objects.empty()) return;
    // The members keep the group from now on.
    (new ObjectGroup)->BuildFromSelection(objects);
}

const void* GroupOfObject(const PlacedObject* object) {
    const auto* placed = dynamic_cast<const LocationObject*>(object);
    // The pointer leaves as an untyped handle; GroupMembersOf casts it back, so it may be given
    // nothing but a group pointer obtained this way.
    return placed ? placed->group : nullptr;
}

void GroupMembersOf(const void* group, std::vector<const PlacedObject*>* members) {
    // The group must not be null. Members are appended in id order, and what the list already
    // holds is kept.
    for (const ObjectGroup::Member& member : static_cast<const ObjectGroup*>(group)->Members())
        members->push_back(member.object);
}

bool ClaimedByBridge(const PlacedObject* part) {
    const auto* model = dynamic_cast<const BridgeModel*>(part);
    return model && model->pBridge;
}
