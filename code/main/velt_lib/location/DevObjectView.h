#pragma once
// What the location knows of its developer objects (points, teleports, areas, light points...): records of
// their own, each shown by a developer model placed in the location, kept in the location's developer-object
// list. The objects themselves are in location_objects/DevObject.h.

#include <cstdint>
#include <vector>

#include "base/Handle.h"
#include "base/Math3D.h"

class Location;
class PlacedObject;
struct DeviceLight;
struct PointLight;

// The kind bits; each kind of developer object sets exactly its own.
enum DevObjectKind : uint32_t {
    kDevPoint = 0x1,
    kDevSoundPoint = 0x2,
    kDevLightPoint = 0x4,
    kDevArea = 0x8,
    kDevAreaPoint = 0x10,
    kDevTeleport = 0x20,
    kDevMouseAction = 0x40,
    kDevFxPoint = 0x80,
    kDevPathCleaner = 0x100,
};

using DevObjectId = Handle<struct DevObjectIdTag>;

class DevObjectView {
public:
    DevObjectView() = default;
    virtual ~DevObjectView() = default;
    DevObjectView(const DevObjectView&) = delete;
    DevObjectView& operator=(const DevObjectView&) = delete;

    // The position of the object's model; (0, 0, 0) without one.
    virtual Vector3 GetPosition() const = 0;
    // The model's name; null without a model.
    virtual const char* GetName() const = 0;
    // Gives the model the name (the registry's Rename keeps its name order right).
    virtual void SetName(const char* /*name*/) {}
    // A LIGHT_POINT's light record for the light manager while its dynamic light is on; else null.
    virtual const DeviceLight* DynamicLight() const { return nullptr; }
    // A LIGHT_POINT's light for the static lighting and the models' baked light (also with its dynamic light
    // off); else null.
    virtual const PointLight* StaticLight() const { return nullptr; }
    // The object's own work of every frame, after the drawn objects' ticks, while the frame is not frozen.
    virtual void OnModelUpdate() {}
    // Its drawing in the location editor (area outlines).
    virtual void DrawEditorOverlay() {}
    // A MOUSE_ACTION's handlers: the mouse over it every frame, a click on it; actorId 0 for none.
    virtual void OnMouseOver(int32_t /*actorId*/) {}
    virtual void OnMouseClick(int32_t /*actorId*/) {}
    // The location drops every object at once: links between objects and to their models go first, so that
    // no object reaches another being freed.
    virtual void Unlink() {}
    // The location is restored from a saved state: what ran while it was left goes (who stood in an area, the
    // effect a point kept going; the location's effect list is emptied next).
    virtual void ResetTriggers() {}
    // After a location file's objects are read, before they join the location under new ids: an AREA finds
    // its corners among them by the ids they carried in the file.
    virtual void ResolveFileIds(const std::vector<PlacedObject*>& /*read*/) {}

    DevObjectId id;          // given by the location
    uint32_t kindFlags = 0;  // DevObjectKind bits
    Location* pLocation = nullptr;
};
