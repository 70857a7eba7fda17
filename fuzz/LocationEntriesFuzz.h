#pragma once
// What the location-object fuzz targets share: "obj" entries read into a location as the location reader
// reads them, and the script functions their seeds' handlers call to delete what they are told of.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/DevArea.h"
#include "location_objects/LocationEntries.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"

// Every "obj" entry of the root, up to maxEntries, read into the location: held until all are read (a fatal
// error on the way frees them), the areas' corners resolved by the ids the file gave, then added and the dev
// objects registered (the location hands out its own ids). The objects read, in file order.
inline std::vector<LocationObject*> ReadLocationEntries(Location& location, const ParconList* root, size_t maxEntries) {
    std::vector<std::unique_ptr<LocationObject>> pending;
    std::vector<LocationObject*> read;
    std::vector<DevObjectView*> devObjects;
    ParconCursor entries(root);
    while (entries.Next() && read.size() < maxEntries) {
        if (!entries.IsList()) continue;
        ParconCursor entry(entries.GetList());
        auto* object = dynamic_cast<LocationObject*>(location.Placed().CreateObjectFromEntry(entry, &devObjects));
        if (!object) continue;
        pending.emplace_back(object);
        read.push_back(object);
    }
    for (DevObjectView* view : devObjects)
        if (auto* area = dynamic_cast<DevArea*>(view)) area->ResolvePoints(read);
    for (auto& object : pending) AddPlacedObject(&location, object.release());
    for (DevObjectView* view : devObjects) location.DevObjects().Add(view);
    return read;
}

// RemoveObject(id) deletes the current location's game object, RemoveModel(id) its placed object.
inline void RegisterRemovalFunctions(lua4::State* state) {
    lua4::Register(state, "RemoveObject", [](lua4::State* s) {
        if (!CurrentLocation() || lua4::GetTop(s) < 1) return 0;
        const auto id = static_cast<int32_t>(lua4::ToNumber(s, 1));
        if (GameObject* object = CurrentLocation()->Objects()->Get(GameObjectId{id}))
            CurrentLocation()->Objects()->Remove(object, true);
        return 0;
    });
    lua4::Register(state, "RemoveModel", [](lua4::State* s) {
        if (!CurrentLocation() || lua4::GetTop(s) < 1) return 0;
        const auto id = static_cast<int32_t>(lua4::ToNumber(s, 1));
        CurrentLocation()->Placed().RemoveById(PlacedObjectId{id}, true);
        return 0;
    });
}
