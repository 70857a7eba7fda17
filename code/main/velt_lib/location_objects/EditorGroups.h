#pragma once
// The editor's object groups: loading a group file as the held group, the held object's moves, turns and
// placement carrying the other members along, taking an object out of its group or dissolving the group,
// and the scripts' hooks for saving a group and showing an object's properties. Each operation is one entry
// point the editor's key table calls. The groups themselves are placed-object matters, so the operations
// live with the location objects; the class holds nothing but the location, so a caller makes one where it
// needs it (EditorGroups(location).Load(...)).

#include <cstdint>

#include "base/Math3D.h"
#include "location/PlacedObjects.h"

class Location;
class ObjectGroup;
class PlacedObject;

// The group file Ctrl + l loads.
inline constexpr const char* kDefaultGroupFile = "data\\groups\\default.gr";

class EditorGroups {
public:
    explicit EditorGroups(Location& location) : location(location) {}
    EditorGroups(const EditorGroups&) = delete;
    EditorGroups& operator=(const EditorGroups&) = delete;

    // Ctrl + l and the script function LoadGroup: drops what the editor holds and loads the file (null:
    // the default file); the group's first object is held. Null, holding nothing, for a missing or empty
    // file.
    ObjectGroup* Load(const char* fileName);
    // Whether the held object belongs to a group (Ctrl + s is then ignored).
    bool HeldInGroup() const;
    // The held object at the point plus its move offsets; the other members follow.
    void MoveHeldTo(const Vector3& point);
    // k / j: the held object turns by the rotation step and the other members swing round it. The angle.
    float RotateHeld(int step);
    // Places the held object on the half-cell (upper: the upper level) and registers every other member
    // in the half-cell under it. False, nothing registered, when the held object does not fit there.
    bool PlaceHeld(int cell, bool upper);
    // g on a grouped object: it leaves its group; with wholeGroup (Alt + g) the group is dissolved and its
    // members stay as single objects. False for an object outside any group.
    bool Ungroup(PlacedObject* object, bool wholeGroup);
    // s on a grouped object: the scripts' "C_SaveGroup"("default", its id), when they define it. False for
    // an object outside any group or without the hook.
    bool RequestSave(PlacedObject* object);
    // The script function SaveGroup: the group of the object with that id written to the file (held object
    // first) and its picture beside it ("_image.tga", drawn with only the group's objects); the object
    // becomes the editor's selection. False when the object is in no group or the file could not be written.
    bool Save(const char* fileName, PlacedObjectId id);

private:
    Location& location;
};

// The scripts' "ObjectProperties"(class name, id) for a game object (middle click or p), when defined.
bool CallObjectProperties(const char* className, int32_t id);
