#pragma once
// Object groups: placed objects tied together so that the editor moves and turns them as one, saved to group
// files (".gr", "obj" and "brid" entries of the location text) and loaded back as prefabricated pieces.
// Every member keeps its offset from the group's centre; an object is in at most one group and points back
// at it. The members keep the group alive: the last one to leave deletes it.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "location/PlacedObjects.h"

class Bridge;
class PlacedObject;
class DevObject;
class Location;
class LocationObject;
struct ParconList;

class ObjectGroup {
public:
    struct Member {
        LocationObject* object;
        Vector3 offset;  // the member's position minus the group's centre at the last recentring
    };

    ObjectGroup() = default;
    ~ObjectGroup() { Clear(); }
    ObjectGroup(const ObjectGroup&) = delete;
    ObjectGroup& operator=(const ObjectGroup&) = delete;

    // Inserts the object at its id's place, taking it out of any other group; null or a member: nothing.
    void Add(LocationObject* object);
    // Add for each, then Recentre.
    void AddAll(const std::vector<LocationObject*>& objects);
    // Each object's root joins; bridge parts only of the first bridge met. Always true.
    bool BuildFromSelection(const std::vector<LocationObject*>& objects);
    // The member with that location id (binary search), or null.
    LocationObject* FindMember(PlacedObjectId id) const;
    // Not a member: nothing.
    void Remove(LocationObject* object);
    // Every member leaves (its group pointer cleared); the group itself stays.
    void Clear();
    // Every member leaves, is taken out of the location and deleted.
    void DeleteMembers(Location* location);
    // The offsets from the middle of the box round the members' positions.
    void Recentre();
    // After the mover was moved: the others follow by the same vector.
    void MoveMembers(LocationObject* mover);
    // After the mover was turned by degrees: the others swing round it and turn by as much.
    void RotateMembers(LocationObject* mover, float degrees);
    // Writes the group with the held object first; false (the old file kept) when it cannot be written.
    bool Save(LocationObject* held, const char* fileName) const;
    // Reads a group file into the location and this group; the first object created, or null when the file
    // cannot be read (the location unchanged).
    LocationObject* Load(Location* location, const char* fileName);
    // The same from a parsed group file.
    LocationObject* LoadFrom(Location* location, const ParconList* root);
    // The group file's text: the held object and its parts, every other member with its parts, then the
    // bridge of the first bridge part met.
    std::string Text(LocationObject* held) const;

    // The first member with one of the class bits (LocationObjectClassFlags) and that name, without regard
    // to case; with a null name, the first unnamed one. Null when none.
    LocationObject* FindObjectByKindName(uint32_t classMask, const char* name) const;
    // The dev object of the first dev model member whose dev object has one of the kind bits (DevObjectKind)
    // and, when a name is given, whose model has that name without regard to case. Null when none.
    DevObject* FindDevObjectByKindName(uint32_t kindMask, const char* name) const;
    // The position of the member point (a POINT dev object) of that name, without regard to case; false for
    // a null name or none.
    bool FindPointPosition(const char* name, Vector3* position) const;

    int Count() const { return static_cast<int>(members.size()); }
    const std::vector<Member>& Members() const { return members; }

private:
    std::vector<Member> members;  // sorted by the members' location ids
};

// What the location files ask of groups (locationLoadHooks): a group made of the members a location text
// names, and an object's group and its members for the writer.
void MakeLoadedGroup(const std::vector<PlacedObject*>& members);
const void* GroupOfObject(const PlacedObject* object);
void GroupMembersOf(const void* group, std::vector<const PlacedObject*>* members);
// Whether the placed object is a bridge part that belongs to a bridge.
bool ClaimedByBridge(const PlacedObject* part);

// The bridge a placed object is part of, or null (plain objects, parts without one).
Bridge* OwnerBridge(const LocationObject* object);
