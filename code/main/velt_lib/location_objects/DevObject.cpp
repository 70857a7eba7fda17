/*
 * Holds the table of developer object kinds and the behaviour they share: creation by type name,
 * the link to the dev model, naming, and reading and writing properties. Object and model point at
 * each other, and deleting either one takes the other along, so each destructor cuts the link
 * before it removes its partner. Name, position and direction live in the model, which is why an
 * object needs one before it can be named. Names are changed through the location's registry when
 * there is a location, else directly on the model.
 */
#include "location_objects/DevObject.h"
#include "location_objects/LocationEntries.h"

#include <cstring>

#include "foundation/Console.h"
#include "foundation/Keyboard.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevFxPoint.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevMouseAction.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/LocationObject.h"
#include "lua4/Lua4.h"
#include "objects/Object.h"

namespace {

// In the order the devObj section's type names are compared.
const DevKindInfo kKinds[] = {
    {"BASE_OBJECT", 0, "object_", "C_DevObjProperties"},
    {"POINT", kDevPoint, "point_", "C_DevPointProperties"},
    {"SOUND_POINT", kDevSoundPoint, "sound_", "C_DevSoundPointProperties"},
    {"LIGHT_POINT", kDevLightPoint, "light_", "C_DevLightPointProperties"},
    {"AREA", kDevArea, "area_", "C_DevAreaProperties"},
    {"AREA_POINT", kDevAreaPoint, "object_", nullptr},
    {"TELEPORT", kDevTeleport, "teleport_", "C_DevTeleportProperties"},
    {"MOUSE_ACTION", kDevMouseAction, "mouse_action_", "C_DevMouseActionProperties"},
    {"FX_POINT", kDevFxPoint, "fx_", "C_DevFxPointProperties"},
    {"PATH_CLEANER", kDevPathCleaner, "c_", nullptr},
};

const DevKindInfo& KindOfBit(uint32_t bit) {
    for (const DevKindInfo& kind : kKinds)
        if (kind.kindBit == bit) return kind;
    // A bit not in the table falls back to BASE_OBJECT, so the caller gets a valid reference in
    // every case.
    return kKinds[0];
}

struct HookArgs {
    int32_t id;
    const char* name;
};

int PushHookArgs(lua4::State* state, void* data) {
    const auto* args = static_cast<const HookArgs*>(data);
    lua4::PushNumber(state, args->id);
    if (args->name && *args->name)
        lua4::PushString(state, args->name);
    else
        lua4::PushNil(state);
    // The number of values pushed. An absent name is pushed as nil, so the count stays two.
    return 2;
}

// The location that holds the model: its owner, else the object's.
Location* HolderOf(const LocationObject* model, Location* fallback) {
    Location* owner = model ? model->Owner() : nullptr;
    return owner ? owner : fallback;
}

}  // namespace

int PushHandlerIds(lua4::State* state, void* data) {
    const auto* ids = static_cast<const HandlerIds*>(data);
    lua4::PushNumber(state, ids->first);
    // An actor id of 0 means no actor and reaches the script as nil.
    if (ids->second)
        lua4::PushNumber(state, ids->second);
    else
        lua4::PushNil(state);
    return 2;
}

const DevKindInfo* FindDevKind(const char* typeName) {
    if (!typeName) return nullptr;
    // The match is exact, case included; an unknown name gives null, which CreateDevObject passes
    // on.
    for (const DevKindInfo& kind : kKinds)
        if (std::strcmp(kind.typeName, typeName) == 0) return &kind;
    return nullptr;
}

// The Kind overrides of the derived classes are defined here too, because the table is private to
// this source file.
const DevKindInfo& DevObject::Kind() const { return kKinds[0]; }
const DevKindInfo& DevPoint::Kind() const { return KindOfBit(kDevPoint); }
const DevKindInfo& DevArea::Kind() const { return KindOfBit(kDevArea); }
const DevKindInfo& DevAreaPoint::Kind() const { return KindOfBit(kDevAreaPoint); }
const DevKindInfo& DevFxPoint::Kind() const { return KindOfBit(kDevFxPoint); }
const DevKindInfo& DevSoundPoint::Kind() const { return KindOfBit(kDevSoundPoint); }
const DevKindInfo& DevLightPoint::Kind() const { return KindOfBit(kDevLightPoint); }
const DevKindInfo& DevTeleport::Kind() const { return KindOfBit(kDevTeleport); }
const DevKindInfo& DevMouseAction::Kind() const { return KindOfBit(kDevMouseAction); }
const DevKindInfo& DevPathCleaner::Kind() const { return KindOfBit(kDevPathCleaner); }

// The caller owns the new object, which has no model yet. A new kind needs a case here as well as
// a row in the table; with the row alone the result is null.
DevObject* CreateDevObject(const char* typeName) {
    const DevKindInfo* kind = FindDevKind(typeName);
    if (!kind) return nullptr;
    switch (kind->kindBit) {
    case 0: return new DevObject;
    case kDevPoint: return new DevPoint;
    case kDevSoundPoint: return new DevSoundPoint;
    case kDevLightPoint: return new DevLightPoint;
    case kDevArea: return new DevArea;
    case kDevAreaPoint: return new DevAreaPoint;
    case kDevMouseAction: return new DevMouseAction;
    case kDevFxPoint: return new DevFxPoint;
    case kDevPathCleaner: return new DevPathCleaner;
    case kDevTeleport: return new DevTeleport;
    default: return nullptr;
    }
}

DevObject::~DevObject() {
    // When the model is deleted first, its destructor has already cleared pModel, so this ends
    // here and the model is not deleted twice.
    auto* model = dynamic_cast<DevModel*>(pModel);
    if (!model) return;
    // Cut before the model is removed: its destructor would otherwise find this object and try to
    // remove or delete it again.
    if (model->pDevObject == this) {
        model->pDevObject = nullptr;
        model->devObject = nullptr;
    }
    pModel = nullptr;
    // The model shows nothing any more: it leaves the location that holds it.
    Location* location = HolderOf(model, pLocation);
    if (!location || !location->Placed().RemoveById(model->locationId, true)) {
        // A model that no location holds has nobody else to delete it; one with an owner is left
        // to that owner.
        if (!model->Owner()) delete model;
    }
}

// Cuts the link on both sides and deletes neither, so afterwards either can be destroyed without
// taking the other along.
void DevObject::Unlink() {
    if (auto* model = dynamic_cast<DevModel*>(pModel); model && model->pDevObject == this) {
        model->pDevObject = nullptr;
        model->devObject = nullptr;
    }
    pModel = nullptr;
}

Vector3 DevObject::GetPosition() const { return pModel ? pModel->GetPosition() : Vector3{}; }

const char* DevObject::GetName() const { return pModel ? pModel->name.c_str() : nullptr; }

void DevObject::SetName(const char* name) {
    if (pModel) pModel->SetName(name);
}

void DevObject::SetPosition(const Vector3& point) {
    if (!pModel) return;
    // Writes the fields directly instead of calling the model's SetPosition, so OnMoved is not
    // called and the covered cells are not updated.
    pModel->position = point;
    if (auto* model = dynamic_cast<LocationModel*>(pModel)) {
        // The drawn part stands addY above the logical point: with y 10 and addY 2 it is placed at
        // 12.
        model->part.position = {point.x, point.y + model->addY, point.z};
        model->part.Invalidate();
    }
}

Vector3 DevObject::GetDirection() const { return pModel ? pModel->GetDirection() : Vector3{0, 0, -1}; }

bool DevObject::IsVisible() const { return pModel && pModel->inView; }

DevObject* DevObject::Clone() const {
    // NewSameKind is virtual, so the copy has the same class as the source. The caller owns it and
    // gives it a model, as DevModel::CopyFromSameClass does.
    DevObject* copy = NewSameKind();
    copy->CopyFrom(*this);
    return copy;
}

DevModel* DevObject::CreateModel(const char* modelFile) {
    if (auto* old = dynamic_cast<DevModel*>(pModel)) {
        // The old model must forget this object first, or deleting the model would delete the
        // object that is being given a new one. The old name goes too, as it is stored in the
        // model.
        old->pDevObject = nullptr;
        old->devObject = nullptr;
        pModel = nullptr;
        Location* location = HolderOf(old, pLocation);
        if (!location || !location->Placed().RemoveById(old->locationId, true))
            if (!old->Owner()) delete old;
    }
    auto* model = new DevModel;
    model->placeWherever = true;
    if (modelFile && *modelFile) model->part.SetModelByName(modelFile);
    // Linked before it is placed, so the location receives a model that already has its dev
    // object. This also replaces the placeWherever value set above with the kind's own answer.
    model->SetDevObject(this);
    if (pLocation) AddPlacedObject(pLocation, model);
    return model;
}

bool DevObject::DrawLabel() {
    auto* model = dynamic_cast<DevModel*>(pModel);
    const char* name = GetName();
    if (!model || !name || !*name || !cFont) return false;
    const Location* location = model->Owner();
    const bool current = location && location->CurrentObject() == model;
    // Holding Alt shows the labels of all dev objects; otherwise only the location's current
    // object shows its own.
    if (!FrameInputOf(location).KeyDown(kKeyAlt) && !current) return false;
    DrawTextf(cFont, model->labelPoint, 0.45f, 0.45f, 0, 0xFFFFFFFF, "%s", name);
    return true;
}

// The base class version is called by name, because DevModel::SelectionState asks this method and
// a virtual call would never end.
int DevObject::GetSelectionState() const { return pModel ? pModel->LocationObject::SelectionState() : 0; }

void DevObject::MakeUniqueName(const char* prefix, int first) {
    std::string base = prefix ? prefix : "";
    if (!pLocation) {
        // Alone, the bare prefix; kept in the name's length all the same.
        if (base.size() > kMaxName) base.resize(kMaxName);
        SetName(base.c_str());
        return;
    }
    // Takes the first free number from the given one up: "fx_" from 4 gives fx_4, or fx_5 if fx_4
    // is taken. A negative start counts as 0. If no number below 99999 is free, the name stays as
    // it was.
    for (int n = first < 0 ? 0 : first; n < 99999; ++n) {
        const std::string number = std::to_string(n);
        // A long prefix gives way to the number: cut, two objects would share one name.
        std::string candidate = base.substr(0, kMaxName - number.size()) + number;
        if (pLocation->DevObjects().FindByName(candidate.c_str())) continue;
        pLocation->DevObjects().Rename(this, candidate.c_str());
        return;
    }
}

// Gives a new name even if the present one is free, as a clone needs: "lamp" becomes lamp_2,
// "area_north" becomes area_north_1 and "fx_3" becomes fx_4, each moving on to the next free
// number.
void DevObject::EnsureUniqueName() {
    const char* current = GetName();
    if (!current || !*current) {
        SetDefaultName();
        return;
    }
    const std::string name = current;
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos) {
        MakeUniqueName((name + "_").c_str(), 2);
        return;
    }
    // At most seven digits are taken, which keeps std::stoi within the range of int.
    const std::string tail = name.substr(underscore + 1, 7);
    const bool digits = !tail.empty() && tail.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        MakeUniqueName((name + "_").c_str(), 1);
        return;
    }
    MakeUniqueName(name.substr(0, underscore + 1).c_str(), std::stoi(tail) + 1);
}

bool DevObject::Rename(const char* name) {
    // A name that is too long is refused here, not cut as in MakeUniqueName; one of exactly
    // kMaxName characters passes.
    if (name && std::strlen(name) > kMaxName) {
        if (console) console->Printf("Name refused, longer than %zu characters: %s", kMaxName, name);
        return false;
    }
    if (pLocation)
        pLocation->DevObjects().Rename(this, name);
    else
        SetName(name);
    return true;
}

void DevObject::ShowProperties() {
    const char* hook = Kind().propertiesHook;
    // Kinds without a hook in the table, such as PATH_CLEANER, have no properties window to open.
    if (!hook) return;
    // A plain call by name: an undefined global is no call at all.
    EventHandler handler;
    handler.SetName(hook);
    HookArgs args{id.Value(), GetName()};
    handler.Call(PushHookArgs, &args);
}

// Derived kinds call this first and then append their own lines, so the id leads the section.
void DevObject::Write(std::string& text) const { text += FormatText("  (id %d)\n", id.Value()); }

// Overrides try their own keys first and fall back to this one; false means that no class knew the
// key.
bool DevObject::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key) return false;
    if (std::strcmp(key, "id") == 0) {
        id = DevObjectId{cursor.NextInt(true, 0)};
        return true;
    }
    if (std::strcmp(key, "name") == 0) {
        // Without a location the name goes straight to the model, so DevModel::ReadProperty links
        // the model before it reads the section.
        Rename(cursor.NextString(true, ""));
        return true;
    }
    return false;
}

void DevObject::ReadProperties(ParconCursor& cursor) {
    while (cursor.Next()) {
        if (!cursor.IsList()) continue;
        ParconCursor property(cursor.GetList());
        // The result is ignored on purpose: an unknown property is skipped and the rest of the
        // section is still read.
        ReadProperty(property);
    }
}
