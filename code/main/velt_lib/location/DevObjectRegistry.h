#pragma once
// The location's developer objects (points, teleports, areas, light points...). It owns them, in the order
// added, and hands out their ids (counting from 1, never reused until the list is freed).

#include <cstdint>
#include <memory>
#include <vector>

#include "location/DevObjectView.h"

class Location;
class PlacedObjects;

class DevObjectRegistry {
public:
    DevObjectRegistry(Location& location, PlacedObjects& placed) : location(location), placed(placed) {}
    DevObjectRegistry(const DevObjectRegistry&) = delete;
    DevObjectRegistry& operator=(const DevObjectRegistry&) = delete;

    // Takes the object in (owned from now on) with the next id.
    void Add(DevObjectView* object);
    // Takes the object out: deleted with destroy, else handed back.
    void Remove(DevObjectView* object, bool destroy);
    // Appends every developer object sharing a kind bit with the mask, in list order; how many.
    int Collect(uint32_t kindMask, std::vector<DevObjectView*>& list) const;
    // Deletes them all and starts the ids again.
    void Free();
    // Every object's own work of the frame, in list order; an object removed meanwhile (a script deleted it)
    // is passed over, one added meanwhile waits for the next frame.
    void UpdateAll();
    // Every object's editor drawing (area outlines).
    void DrawEditorOverlays();

    // Puts the list in name order (without regard to case, unnamed objects first).
    void Sort();
    // The object of that name (any case; null or "" finds an unnamed one), sorting first when needed; with
    // several of one name, the one the search lands on. Null when none.
    DevObjectView* FindByName(const char* name);
    // The object of that id in list order, or null.
    DevObjectView* Find(DevObjectId id) const;
    // Renames the object; both name orders (the developer objects' and the placed objects', whose
    // developer model carries the name) are sorted again at their next search.
    void Rename(DevObjectView* object, const char* name);
    // The position of the POINT of that name; (0, 0, 0) when there is none or the object is another kind.
    Vector3 PointPosition(const char* name);

    std::vector<std::unique_ptr<DevObjectView>> objects;
    int32_t nextId = 0;  // the last id handed out
    uint8_t sorted = 0;  // objects is in name order

private:
    Location& location;  // what its objects stand in
    PlacedObjects& placed;
    std::vector<DevObjectView*>* walking = nullptr;  // the list UpdateAll goes through, while it runs
};
