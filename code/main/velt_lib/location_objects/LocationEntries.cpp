// The placed objects' side of the location text ("obj" entries): the type factory, the common properties,
// the creation arguments of the models, and the location's removal of a placed object and loading of a group
// file.

#include "location_objects/LocationEntries.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "foundation/Angles.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/Location.h"
#include "location/PlacedObjectFactory.h"
#include "location_objects/BoxSelection.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/terrain_effects/Shaft.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "location_objects/terrain_effects/TeFog.h"
#include "location_objects/terrain_effects/TeMdlAnim.h"
#include "location_objects/terrain_effects/TeParticle.h"
#include "location_objects/terrain_effects/TePlant.h"
#include "location_objects/terrain_effects/TeShockWave.h"
#include "location_objects/terrain_effects/TeWaveGen.h"
#include "location_objects/terrain_effects/TeWeaponFire.h"
#include "location_objects/terrain_effects/Torch.h"
#include "location_objects/terrain_effects/Waterfall.h"

namespace {

template <class T>
PlacedObject* Make() {
    return new T;
}

// The type names of "obj" entries, in the order the factory compares them, with their classes and baked-light
// records. A null constructor: the class is not built yet.
struct LocationObjectType {
    const char* name;
    PlacedObject* (*create)();
    ColRecord colRecord;
};
constexpr LocationObjectType kLocationObjectTypes[] = {
    {"MODEL", Make<LocationModel>, ColRecord::kBakedLight},
    {"EXTENDED_MODEL", Make<ExtendedModel>, ColRecord::kBakedLight},
    {"BRIDGE_MODEL", Make<BridgeModel>, ColRecord::kBakedLight},
    {"DEV_MODEL", Make<DevModel>, ColRecord::kNone},
    {"WATERFALL", Make<Waterfall>, ColRecord::kNone},
    {"TORCH", Make<Torch>, ColRecord::kBakedLight},
    {"SHAFT", Make<Shaft>, ColRecord::kNone},
    {"TE_PARTICLE", Make<TeParticle>, ColRecord::kNone},
    {"TE_ANIM", Make<TeAnim>, ColRecord::kNone},
    {"TE_MDL_ANIM", Make<TeMdlAnim>, ColRecord::kBakedLight},
    {"TE_PLANT", Make<TePlant>, ColRecord::kNone},
    {"TE_SHOCKWAVE", Make<TeShockWave>, ColRecord::kNone},
    {"TE_WEAPONFIRE", Make<TeWeaponFire>, ColRecord::kNone},
    {"TE_MOVINGOBJECT", Make<TeMovingObject>, ColRecord::kNone},
    {"TE_WAVEGEN", Make<TeWaveGen>, ColRecord::kNone},
    {"TE_FOG", Make<TeFog>, ColRecord::kNone},
};

}  // namespace

std::vector<std::string> LocationObjectTypeNames() {
    std::vector<std::string> names;
    for (const LocationObjectType& type : kLocationObjectTypes) names.emplace_back(type.name);
    return names;
}

LocationObject* CreateLocationObject(const char* typeName) {
    if (!typeName) return nullptr;
    for (const LocationObjectType& type : kLocationObjectTypes)
        if (type.create && std::strcmp(typeName, type.name) == 0) return static_cast<LocationObject*>(type.create());
    return nullptr;
}

void InstallLocationObjectHooks() {
    for (const LocationObjectType& type : kLocationObjectTypes)
        placedObjectFactory.Enter(type.name, type.create, type.colRecord);
    // Camera models come from a script function only, but their entries keep a block in the baked-light file.
    placedObjectFactory.Enter("CAMERA_MODEL", nullptr, ColRecord::kBakedLight);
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
    // hypot: squares of large components would overflow and flatten the direction to nothing. A length as
    // near 1 as three decimals allow is what a written direction reads back as: kept (with the tilt taken off
    // as it was put on), so that saving a loaded location again writes the same digits instead of drifting by
    // one in the last.
    Vector3 d = GetDirection();
    const float flat = std::hypot(d.x, d.z), c = std::cos(TiltDegrees() * kPi / 180.0f);
    d = !(flat > 0) || !std::isfinite(flat)        ? Vector3{1, 0, 0}
        : std::fabs(flat / c - 1) <= kHeadingSlack ? Vector3{d.x / c, 0, d.z / c}
                                                   : Vector3{d.x / flat, 0, d.z / flat};
    text += FormatText(" (dir %.3f %.3f %.3f)\n", d.x, d.y, d.z);
    const Vector3 s = GetScale();
    text += FormatText(" (scale %.3f %.3f %.3f)\n", s.x, s.y, s.z);
}

bool LocationObject::ReadProperty(ParconCursor& cursor, std::vector<DevObjectView*>* /*devObjects*/) {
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
             // A direction too large for a float has no heading to turn from: it faces +x, as written.
             if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) d = {1, 0, 0};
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
    // "(init )", as a model without a definition is written, leaves it without one.
    if (!cursor.HasNextValue()) return true;
    const char* definitionName = cursor.NextString(true, "");
    int index = cursor.NextInt(true, 0);
    Create(definitionName, index);
    return true;
}

void RemoveObject(Location& location, LocationObject* object, bool deleteIt) {
    if (!object) return;
    PlacedObjects& placed = location.Placed();
    if (location.CurrentObject() == object) location.SetCurrentObject(nullptr);
    if (placed.heldObject == object) placed.heldObject = nullptr;
    if (location.Editor().pickedObject == object) location.Editor().pickedObject = nullptr;
    if (placed.boxSelection) std::erase(placed.boxSelection->selected, object);
    object->RemoveFromBuckets();
    object->RemoveFromPathSquares();
    location.Filing().RemoveObjectFromCells(object);
    object->ClearCellList();
    // Its id goes, and with it its place in the group's order.
    if (!deleteIt) object->LeaveGroup();
    // By id only when the id is this object's: an object the location does not hold is deleted all the same.
    const bool held = placed.Find(object->locationId) == object && placed.RemoveById(object->locationId, deleteIt);
    if (!held && deleteIt) delete object;
}

int32_t AddPlacedObject(Location* location, LocationObject* object) {
    location->Placed().Add(object);
    return object->locationId.Value();
}

ObjectGroup* LoadGroup(Location& location, const char* fileName) {
    // What the editor holds goes first (a held group with all its members), so a second group replaces it;
    // with nothing held the editor's selection stays.
    PlacedObjects& placed = location.Placed();
    const SceneObject* current = location.CurrentObject();
    const bool holdsGameObject = current && (current->familyFlags & kFamilyGameObject);
    if (placed.heldObject || location.Bridges().heldBridge || holdsGameObject) DiscardHeldObject(location);
    auto group = std::make_unique<ObjectGroup>();
    LocationObject* first = group->Load(&location, fileName);
    if (!first || group->Count() == 0) return nullptr;
    // A bridge part read without its bridge stays out of the group: the editor holds the group's first
    // member, so that what it moves carries the group.
    if (first->group != group.get()) first = group->Members().front().object;
    placed.heldObject = first;
    location.SetCurrentObject(first);
    if (Bridge* bridge = OwnerBridge(first)) location.Bridges().heldBridge = bridge;
    // The members keep the group from now on.
    return group.release();
}
