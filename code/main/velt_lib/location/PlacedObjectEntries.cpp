// The "obj" and "brid" entries of the location text, read and written over the placed objects' and bridges'
// own operations.

#include <cstring>
#include <memory>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjectFactory.h"

void Location::WriteObjectEntry(std::string& file, const PlacedObject* object) {
    if (!object) return;
    file += FormatText("(obj %s (init %s)\n", object->GetClassName(), object->GetCreateArgs().c_str());
    object->WriteProperties(file);
    file += ")\n";
}

PlacedObject* Location::CreateObjectFromEntry(ParconCursor& cursor, std::vector<DevObjectView*>* devObjects) {
    std::unique_ptr<PlacedObject> object(placedObjectFactory.Create(cursor.NextString(false, nullptr)));
    if (!object) return nullptr;
    object->SetLocation(this);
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

BridgeView* Location::CreateBridgeFromEntry(ParconCursor& cursor, const std::vector<PlacedObject*>& objects) {
    if (!bridgeHooks.newBridge) return nullptr;
    std::unique_ptr<BridgeView> bridge(bridgeHooks.newBridge());
    if (!bridge) return nullptr;
    bridge->location = this;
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

void Location::WriteBridgeEntry(std::string& file, const BridgeView* bridge, bool withParts) {
    if (bridge) bridge->WriteEntry(file, withParts);
}
