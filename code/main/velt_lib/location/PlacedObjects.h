#pragma once
// The location's placed objects (models, dev models, bridge parts). It owns them and hands out their ids
// (counting from 1, never reused until the location is freed); it keeps them by id, in name order on demand
// and, for drawing, in the render list of those in view, farthest first. It also holds the editor's side of
// them: the held object, the box selection and the drawing switches.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Handle.h"

class BoxSelection;
class BridgeView;
class DevObjectView;
class LocationObject;
class ParconCursor;
class PlacedObject;
class SceneObject;
class TerrainSite;

// The id of a placed object: files and scripts see its number (PlacedObjectId::Value()).
using PlacedObjectId = Handle<struct PlacedObjectIdTag>;

class PlacedObjects {
public:
    explicit PlacedObjects(TerrainSite& location) : location(location) {}
    PlacedObjects(const PlacedObjects&) = delete;
    PlacedObjects& operator=(const PlacedObjects&) = delete;

    // Takes a placed object into the location, which owns it from now on: its id, or 0 for null or an object
    // a location already holds.
    PlacedObjectId Add(PlacedObject* object);
    // Null for 0 or an id never handed out.
    PlacedObject* Find(PlacedObjectId id) const;
    // Name order without regard to case, unnamed objects last.
    void SortByName();
    PlacedObject* FindByName(const char* text);
    // Renames the object (when given) and flags the name order unsorted.
    void Rename(PlacedObject* object, const char* text);
    // Takes the object of that id out of the location: deleted with deleteObject, else handed back without
    // location and id. False when the location does not hold it.
    bool RemoveById(PlacedObjectId id, bool deleteObject);
    // Every object of objects forgets its half-cells.
    void ClearCells();
    // Detaches and deletes every placed object and empties the lists (the ids go on counting).
    void Free();
    // When renderListDirty: the objects in view, farthest first.
    void RebuildRenderList();
    // Farthest first; equal distances keep their order, an unknown distance (NaN) counts as farthest.
    static void SortByCameraDistance(std::vector<PlacedObject*>& list);
    // The overlay of every object of the list (placed objects, or the frame's list of everything drawn), in
    // order: labels, health bars and the like, over the scene.
    template <class List>
    static void DrawOverlays(const List& list) {
        for (auto* object : list) object->RenderOverlay();
    }

    // Appends one "obj" entry of the location text for the object to the file's text.
    static void WriteObjectEntry(std::string& file, const PlacedObject* object);
    // The placed object of an "obj" entry (cursor on its keyword), made through placedObjectFactory, not yet
    // added; null for a type without constructor or failing creation arguments. Dev objects of dev models
    // are appended to devObjects.
    PlacedObject* CreateObjectFromEntry(ParconCursor& cursor, std::vector<DevObjectView*>* devObjects);
    // The bridge of a "brid" entry (cursor on its keyword), its part ids resolved among the objects read from
    // the same file, not yet added; null when an id names no bridge part of them or no bridges can be made.
    BridgeView* CreateBridgeFromEntry(ParconCursor& cursor, const std::vector<PlacedObject*>& objects);
    // Appends one "brid" entry; without its parts the segment count is 0 and no segment ids follow.
    static void WriteBridgeEntry(std::string& file, const BridgeView* bridge, bool withParts);

    int32_t nextObjectId = 0;                        // the number of the last id handed out
    std::vector<PlacedObject*> objects;              // not dev models, by id
    std::vector<PlacedObject*> devModels;            // by id
    std::vector<DevObjectView*> mouseActionObjects;  // the MOUSE_ACTION dev objects of the dev models
    std::vector<PlacedObject*> objectsByName;        // every placed object, sorted by name on demand
    uint8_t objectsByNameSorted = 1;
    std::vector<PlacedObject*> renderList;  // farthest first
    std::vector<DevObjectView*> visibleMouseActions;
    uint8_t renderListDirty = 1;
    // The editor's drawing switches: selected objects drawn untinted (mapImageMode), unselected objects not
    // drawn (groupImageMode), the current object untinted (heldPlaceable).
    uint8_t mapImageMode = 0, groupImageMode = 0, heldPlaceable = 0;
    LocationObject* heldObject = nullptr;  // the editor's held object
    // The editor's box selection, made by the location objects on first use (EditorBoxSelection) and freed
    // with the location's objects.
    std::unique_ptr<BoxSelection, void (*)(BoxSelection*)> boxSelection{nullptr, nullptr};
    // Takes an object that leaves the location out of the box selection; set with it.
    void (*forgetSelected)(BoxSelection* selection, const SceneObject* object) = nullptr;

private:
    TerrainSite& location;
};
