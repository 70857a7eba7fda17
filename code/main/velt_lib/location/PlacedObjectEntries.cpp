// The "obj" and "brid" entries of the location text, read and written over the placed objects' and bridges'
// own operations.

#include <cstring>
#include <memory>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/BridgeView.h"
#include "location/LocationHooks.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjectFactory.h"
#include "location/PlacedObjects.h"

void PlacedObjects::WriteObjectEntry(std::string& file, const PlacedObject* object) {
    if (!object) return;
    file += FormatText("(obj %s (init %s)\n", object->GetClassName(), object->GetCreateArgs().c_str());
    object->WriteProperties(file);
    file += ")\n";
}

PlacedObject* PlacedObjects::CreateObjectFromEntry(ParconCursor& cursor, std::vector<DevObjectView*>* devObjects) {
    std::unique_ptr<PlacedObject> object(placedObjectFactory.Create(cursor.NextString(false, nullptr)));
    if (!object) return nullptr;
    object->SetLocation(&location);
    if (cursor.Next() && cursor.IsList()) {
        ParconCursor first(cursor.GetList());
        const char* head = first.ListName();
        if (head && std::strcmp(head, "init") == 0 && !object->CreateFromArgs(first)) return nullptr;
    }
    while (cursor.Next()) {
        if (!cursor.IsList()) continue;
        ParconCursor property(cursor.GetList());
        object->ReadProperty(property, devObjects);
    }
    // Ids count from 1: an entry without one leaves no file id for the saved records to look up.
    object->loadId = object->locationId.Value() > 0 ? object->locationId.Value() : -1;
    return object.release();
}

BridgeView* PlacedObjects::CreateBridgeFromEntry(ParconCursor& cursor, const std::vector<PlacedObject*>& objects) {
    if (!bridgeHooks.newBridge) return nullptr;
    std::unique_ptr<BridgeView> bridge(bridgeHooks.newBridge());
    if (!bridge) return nullptr;
    bridge->location = &location;
    // A fatal error on the way (a value the entry lacks) lets the claimed parts go before the bridge is deleted.
    struct GiveUp {
        std::unique_ptr<BridgeView>& bridge;
        ~GiveUp() {
            if (bridge) bridge->Detach();
        }
    } giveUp{bridge};
    if (!bridge->ReadEntry(cursor, objects)) return nullptr;
    return bridge.release();
}

void PlacedObjects::WriteBridgeEntry(std::string& file, const BridgeView* bridge, bool withParts) {
    if (bridge) bridge->WriteEntry(file, withParts);
}
