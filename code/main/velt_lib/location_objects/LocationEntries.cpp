// The placed objects' entries of the location text ("obj"): the type factory, the common properties, the
// entry writer and reader, and the location's removal of a placed object and loading of a group file.

#include "location_objects/LocationEntries.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/Location.h"
#include "location_objects/BoxSelection.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"

LocationObject* CreateLocationObject(const char* typeName) {
    if (!typeName) return nullptr;
    if (std::strcmp(typeName, "MODEL") == 0) return new LocationModel;
    if (std::strcmp(typeName, "EXTENDED_MODEL") == 0) return new ExtendedModel;
    if (std::strcmp(typeName, "BRIDGE_MODEL") == 0) return new BridgeModel;
    if (std::strcmp(typeName, "DEV_MODEL") == 0) return new DevModel;
    return nullptr;
}

void LocationObject::WriteProperties(std::string& text) const {
    if (!name.empty()) text += FormatText(" (_name \"%s\")\n", name.c_str());
    text += FormatText(" (_id %d)\n", locationId.Value());
    text += FormatText(" (_hide %d)\n", hidden ? 1 : 0);
    text += FormatText(" (_addY %.3f)\n", addY);
    text += FormatText(" (_moveX %.3f)\n", moveX);
    text += FormatText(" (_moveY %.3f)\n", moveY);
    text += FormatText(" (_moveZ %.3f)\n", moveZ);
    text += FormatText(" (_angUp %.3f)\n", angUp);
    const Vector3 p = GetPosition();
    text += FormatText(" (pos %.3f %.3f %.3f)\n", p.x, p.y, p.z);
    // Flattened onto the ground; a direction without a horizontal part is written as the reader would make
    // it (0.01 along x).
    Vector3 d = GetDirection();
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    d = flat > 0 ? Vector3{d.x / flat, 0, d.z / flat} : Vector3{1, 0, 0};
    text += FormatText(" (dir %.3f %.3f %.3f)\n", d.x, d.y, d.z);
    const Vector3 s = GetScale();
    text += FormatText(" (scale %.3f %.3f %.3f)\n", s.x, s.y, s.z);
}

bool LocationObject::ReadProperty(ParconCursor& cursor, std::vector<DevObject*>* /*devObjects*/) {
    // Inside the class's own scope, so the readers reach what the keys set.
    static constexpr ParconKey<LocationObject> kKeys[] = {
        {"_name", [](LocationObject& o, ParconCursor& c) { o.SetName(c.NextString(true, "")); }},
        {"_id", [](LocationObject& o, ParconCursor& c) { o.locationId = PlacedObjectId{c.NextInt(true, 0)}; }},
        {"_hide", [](LocationObject& o, ParconCursor& c) { o.hidden = c.NextInt(true, 0) != 0; }},
        {"_addY", [](LocationObject& o, ParconCursor& c) { o.addY = c.NextFloat(true, 0); }},
        {"_moveX", [](LocationObject& o, ParconCursor& c) { o.moveX = c.NextFloat(true, 0); }},
        {"_moveY", [](LocationObject& o, ParconCursor& c) { o.moveY = c.NextFloat(true, 0); }},
        {"_moveZ", [](LocationObject& o, ParconCursor& c) { o.moveZ = c.NextFloat(true, 0); }},
        {"_angUp", [](LocationObject& o, ParconCursor& c) { o.angUp = c.NextFloat(true, 0); }},
        {"pos", [](LocationObject& o, ParconCursor& c) { o.SetPosition(ReadParconVector(c)); }},
        {"dir",
         [](LocationObject& o, ParconCursor& c) {
             Vector3 d = ReadParconVector(c);
             if (d.x == 0 && d.z == 0) d.x = 0.01f;
             o.SetDirection(d);
         }},
        {"scale", [](LocationObject& o, ParconCursor& c) { o.SetScale(ReadParconVector(c)); }},
    };
    const ParconKey<LocationObject>* key = FindParconKey(kKeys, cursor.ListName());
    if (!key) return false;
    key->read(*this, cursor);
    return true;
}

std::string LocationModel::GetCreateArgs() const {
    return FormatText("\"%s\"", part.model ? part.model->fileName.c_str() : "");
}

bool LocationModel::CreateFromArgs(ParconCursor& cursor) {
    part.SetModelByName(cursor.NextString(true, ""));
    return true;
}

bool ExtendedModel::CreateFromArgs(ParconCursor& cursor) {
    const char* definitionName = cursor.NextString(true, "");
    int index = cursor.NextInt(true, 0);
    Create(definitionName, index);
    return true;
}

void Location::WriteObjectEntry(std::string& file, LocationObject* object) {
    if (!object) return;
    file += FormatText("(obj %s (init %s)\n", object->GetClassName(), object->GetCreateArgs().c_str());
    object->WriteProperties(file);
    file += ")\n";
}

LocationObject* Location::CreateObjectFromEntry(ParconCursor& cursor, std::vector<DevObject*>* devObjects) {
    ParconCursor& at = cursor;
    std::unique_ptr<LocationObject> object(CreateLocationObject(at.NextString(false, nullptr)));
    if (!object) return nullptr;
    object->SetLocation(this);
    if (at.Next() && at.IsList()) {
        ParconCursor first(at.GetList());
        const char* head = first.ListName();
        if (head && std::strcmp(head, "init") == 0 && !object->CreateFromArgs(first)) return nullptr;
    }
    while (at.Next()) {
        if (!at.IsList()) continue;
        ParconCursor property(at.GetList());
        object->ReadProperty(property, devObjects);
    }
    object->loadId = object->locationId.Value();
    return object.release();
}

namespace {

// The bridge part of the objects read with that file id; null for an id of 0 or less. False when the id names
// no bridge part of them.
bool ClaimBridgePart(const std::vector<LocationObject*>& objects, int32_t id, Bridge* bridge, BridgeModel** part) {
    *part = nullptr;
    if (id <= 0) return true;
    auto* found = dynamic_cast<BridgeModel*>(FindObjectInList(objects, PlacedObjectId{id}));
    if (!found || !(found->classFlags & kLocationClassBridgePart)) return false;
    found->pBridge = bridge;
    *part = found;
    return true;
}

}  // namespace

BridgeView* Location::CreateBridgeFromEntry(ParconCursor& cursor, const std::vector<LocationObject*>& objects) {
    auto bridge = std::make_unique<Bridge>();
    // Given up on the way (an id that names no bridge part, a value the entry lacks): the parts it claimed
    // keep no link to it, and it deletes none of them.
    struct GiveUp {
        std::unique_ptr<Bridge>& bridge;
        ~GiveUp() {
            if (!bridge) return;
            bridge->Detach();
        }
    } giveUp{bridge};
    bridge->location = this;
    const char* definition = cursor.NextString(true, "");
    bridge->Load(definition, false);
    bridge->id = BridgeId{cursor.NextInt(true, 0)};
    const int32_t deckId = cursor.NextInt(true, 0), roofId = cursor.NextInt(true, 0);
    const int32_t baseId = cursor.NextInt(true, 0), count = cursor.NextInt(true, 0);
    bool claimed = ClaimBridgePart(objects, deckId, bridge.get(), &bridge->deck) &&
                   ClaimBridgePart(objects, roofId, bridge.get(), &bridge->roof) &&
                   ClaimBridgePart(objects, baseId, bridge.get(), &bridge->pillarBase);
    for (int32_t i = 0; claimed && i < count; ++i) {
        BridgeModel* segment = nullptr;
        claimed = ClaimBridgePart(objects, cursor.NextInt(true, 0), bridge.get(), &segment);
        if (segment) bridge->segments.push_back(segment);
    }
    if (claimed) {
        bridge->rotation = static_cast<int8_t>(cursor.NextInt(true, 0) & 0xff);
        bridge->xOdd = cursor.NextInt(true, 0) != 0;
        bridge->zOdd = cursor.NextInt(true, 0) != 0;
    }
    if (!claimed) return nullptr;
    if (const BridgeDef* def = bridge->definition) {
        if (bridge->deck) {
            if (!def->mapTexture.empty()) bridge->deck->SetMapIcon(def->mapTexture.c_str(), def->mapColor);
            bridge->deck->OnTransformChanged();
        }
    }
    if (bridge->roof) bridge->roof->fadeAlpha = forceAlphaHi;
    return bridge.release();
}

void Location::WriteBridgeEntry(std::string& file, const BridgeView* view, bool withParts) {
    const auto* bridge = dynamic_cast<const Bridge*>(view);
    if (!bridge) return;
    auto idOf = [](const BridgeModel* part) { return part ? part->locationId.Value() : 0; };
    const int count = withParts ? static_cast<int>(bridge->segments.size()) : 0;
    file += FormatText("(brid \"%s\" %d %d %d %d %d", bridge->definition ? bridge->definition->path.c_str() : "",
                       bridge->id.Value(), idOf(bridge->deck), idOf(bridge->roof), idOf(bridge->pillarBase), count);
    for (int i = 0; i < count; ++i) file += FormatText(" %d", idOf(bridge->segments[static_cast<size_t>(i)]));
    file += FormatText(" %d %d %d)\n", bridge->rotation, bridge->xOdd, bridge->zOdd);
}

void Location::RemoveObject(LocationObject* object, bool deleteIt) {
    if (!object) return;
    if (currentObject == object) currentObject = nullptr;
    if (placed.heldObject == object) placed.heldObject = nullptr;
    if (placed.boxSelection) std::erase(placed.boxSelection->selected, object);
    object->RemoveFromBuckets();
    object->RemoveFromPathSquares();
    filing.RemoveObjectFromCells(object);
    object->ClearCellList();
    // Its id goes, and with it its place in the group's order.
    if (!deleteIt) object->LeaveGroup();
    // By id only when the id is this object's: an object the location does not hold is deleted all the same.
    const bool held = placed.Find(object->locationId) == object && placed.RemoveById(object->locationId, deleteIt);
    if (!held && deleteIt) delete object;
    if (!deleteIt) object->number = -1;
}

int32_t AddPlacedObject(Location* location, LocationObject* object) {
    location->Placed().Add(object);
    object->number = object->locationId.Value();
    return object->locationId.Value();
}

ObjectGroup* Location::LoadGroup(const char* fileName) {
    placed.heldObject = nullptr;
    bridges.heldBridge = nullptr;
    auto group = std::make_unique<ObjectGroup>();
    LocationObject* first = group->Load(this, fileName);
    if (!first) return nullptr;
    placed.heldObject = first;
    currentObject = first;
    if (Bridge* bridge = OwnerBridge(first)) bridges.heldBridge = bridge;
    // The members keep the group from now on.
    if (group->Count() == 0) return nullptr;
    return group.release();
}
