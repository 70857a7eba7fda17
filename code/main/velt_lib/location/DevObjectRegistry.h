#pragma once
// The location's developer objects (points, teleports, areas, light points...). It owns them, in the order
// added, and hands out their ids (counting from 1, never reused until the list is freed).

#include <cstdint>
#include <memory>
#include <vector>

#include "location/DevObjectView.h"

class Location;

class DevObjectRegistry {
public:
    explicit DevObjectRegistry(Location& location) : location(location) {}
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

    std::vector<std::unique_ptr<DevObjectView>> objects;
    int32_t nextId = 0;  // the last id handed out

private:
    Location& location;
};
