/*
 * Lets scripts create developer objects in the current location and then control them by
 * reference. Calls reach an object in one of two ways: a name plus a second object whose group is
 * searched, with a fallback to argument 1 alone in most of them, or a plain id looked up in the
 * location's list. The result is cast to the wanted kind, and a null ends the call without a
 * return value. Most property functions set first, if a value was given, and then report the value
 * the object holds. Camera models follow the same pattern but are found among the placed objects.
 */
#include "bindings/DevObjectBindings.h"

#include <algorithm>

#include "base/CaseFold.h"
#include "bindings/BindingArgs.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/CameraModel.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevFxPoint.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevMouseAction.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/ObjectGroup.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"

namespace {

// A text argument: a string, or a number taken as its text.
bool IsStringAt(lua4::State* state, int index) { return index <= lua4::GetTop(state) && lua4::IsString(state, index); }

// A number argument: a number, or a text that converts to one.
bool IsNumberAt(lua4::State* state, int index) { return index <= lua4::GetTop(state) && lua4::IsNumber(state, index); }

// Null stands for an argument that is absent or no text; the creation code passes it on as an
// omitted option.
const char* StringAt(lua4::State* state, int index) {
    return IsStringAt(state, index) ? lua4::ToString(state, index) : nullptr;
}

// The dev object of the first dev model of the group of the object at groupIndex whose kind shares a bit
// with the mask and, when the text at nameIndex is given, whose name is it (any case).
DevObject* ArgLocationSubObjectOpt(lua4::State* state, int groupIndex, int nameIndex, uint32_t kindMask) {
    // Never raises, so a missing or unknown group object just means no match and the caller can
    // try another form.
    LocationObject* object = ArgLocationObject(state, groupIndex, false);
    if (!object || !object->group) return nullptr;
    // A missing name counts as nil and matches the first model of the right kind. A number is
    // compared as its text, and another type, such as a table, ends the search at once.
    const int nameType = nameIndex <= lua4::GetTop(state) ? lua4::GetType(state, nameIndex) : lua4::kTypeNil;
    if (nameType != lua4::kTypeString && nameType != lua4::kTypeNumber && nameType != lua4::kTypeNil) return nullptr;
    const char* name = nameType != lua4::kTypeNil ? lua4::ToString(state, nameIndex) : nullptr;
    for (const ObjectGroup::Member& member : object->group->Members()) {
        // The class bit first: most members are no dev models, and a cast that fails costs the most.
        if (!member.object->IsDevModel()) continue;
        auto* model = dynamic_cast<DevModel*>(member.object);
        // The kind is tested before the name, so a group member of another kind with the same name
        // is passed over and the search goes on.
        if (!model || !model->pDevObject || !(model->pDevObject->kindFlags & kindMask)) continue;
        if (name && !EqualNoCase(model->name.c_str(), name)) continue;
        return model->pDevObject;
    }
    return nullptr;
}

// The sound point of the first two arguments: the group form, else argument 1 as a location object.
DevSoundPoint* SoundPointArg(lua4::State* state) {
    // SoundPlay("hum", door) looks for hum in the group of door. If that finds nothing, argument 1
    // is tried alone and argument 2 no longer matters.
    if (auto* point = dynamic_cast<DevSoundPoint*>(ArgLocationSubObjectOpt(state, 2, 1, kDevSoundPoint))) return point;
    LocationObject* object = ArgLocationObject(state, 1, true);
    auto* model = object && object->IsDevModel() ? dynamic_cast<DevModel*>(object) : nullptr;
    // An object that exists but has no sound point behind it gives null without an error here, so
    // callers must test the result.
    if (!model || !model->pDevObject || !(model->pDevObject->kindFlags & kDevSoundPoint)) return nullptr;
    return dynamic_cast<DevSoundPoint*>(model->pDevObject);
}

// Argument 1 as a developer-object id of the kind.
template <class Kind>
Kind* DevIdArg(lua4::State* state) {
    const int id = GetIntArg(state, 1, lua4::GetTop(state));
    if (!CurrentLocation()) return nullptr;
    // The cast is the kind check: the id of a light given to a sound function ends up null, just
    // like an unknown id.
    return dynamic_cast<Kind*>(CurrentLocation()->DevObjects().Find(DevObjectId{id}));
}

// Makes a developer object from (type, model file, scale, extras by type), gives it a name, adds
// it to the location and selects its model. Arguments 4 and 5 mean different things for each type.
int CreateDevObj(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    // These checks rely on ScriptArgError not returning, since the texts are used right after
    // them.
    if (!IsStringAt(state, 1)) ScriptArgError(state, 1, nullptr);
    if (!IsStringAt(state, 2)) ScriptArgError(state, 2, nullptr);
    const char* type = lua4::ToString(state, 1);
    const char* file = lua4::ToString(state, 2);
    // One number scales all three axes; 12 is used when argument 3 is absent or not numeric.
    const float scale = IsNumberAt(state, 3) ? static_cast<float>(lua4::ToNumber(state, 3)) : 12.0f;
    DevObject* object = nullptr;
    if (EqualNoCase(type, "point3D")) {
        object = new DevPoint;
        // Each branch sets the location before it creates the model, so the creating call can
        // already use it.
        object->pLocation = CurrentLocation();
        object->CreateModel(file);
    } else if (EqualNoCase(type, "sound_point")) {
        auto* point = new DevSoundPoint;
        point->pLocation = CurrentLocation();
        point->Create(file, StringAt(state, 4));
        // The sound state is changed only when argument 5 is given; otherwise the point keeps the
        // one it has after Create.
        if (IsStringAt(state, 5)) point->soundState = SoundStateFromName(lua4::ToString(state, 5));
        object = point;
    } else if (EqualNoCase(type, "fx_point")) {
        auto* point = new DevFxPoint;
        point->pLocation = CurrentLocation();
        point->Create(file, StringAt(state, 4));
        object = point;
    } else if (EqualNoCase(type, "light_point")) {
        object = new DevLightPoint;
        object->pLocation = CurrentLocation();
        object->CreateModel(file);
    } else if (EqualNoCase(type, "area")) {
        // Both extra texts are required here and are checked before the object is allocated, so an
        // argument error leaves no half-made area behind.
        if (!IsStringAt(state, 4)) ScriptArgError(state, 4, nullptr);
        if (!IsStringAt(state, 5)) ScriptArgError(state, 5, nullptr);
        auto* area = new DevArea;
        area->pLocation = CurrentLocation();
        area->Create(file, lua4::ToString(state, 4), lua4::ToString(state, 5));
        object = area;
    } else if (EqualNoCase(type, "mouse_action")) {
        auto* action = new DevMouseAction;
        action->pLocation = CurrentLocation();
        action->Create(file, StringAt(state, 4));
        object = action;
    } else if (EqualNoCase(type, "path_cleaner")) {
        object = new DevPathCleaner;
        object->pLocation = CurrentLocation();
        object->CreateModel(file);
    } else if (EqualNoCase(type, "teleport")) {
        // The destination is required, and as with the area it is checked before anything is
        // allocated.
        if (!IsStringAt(state, 4)) ScriptArgError(state, 4, nullptr);
        auto* teleport = new DevTeleport;
        teleport->pLocation = CurrentLocation();
        teleport->Create(file, lua4::ToString(state, 4));
        object = teleport;
    } else {
        // An unknown type creates nothing and returns no value, which lets the script tell it from
        // the 1 of a success.
        return 0;
    }
    // The cast gives null when the object has no model or one of another class; scaling and
    // selecting are then skipped, but the object is still added.
    auto* model = dynamic_cast<DevModel*>(object->pModel);
    if (model) {
        model->SetScale({scale, scale, scale});
        model->placeWherever = object->IsFreelyPlaced();
    }
    object->Update();
    // A missing or empty name is replaced before Add, so the object enters the location's list
    // already named.
    if (const char* name = object->GetName(); !name || !*name) object->SetDefaultName();
    CurrentLocation()->DevObjects().Add(object);
    // The new object is to be seen at once.
    CurrentLocation()->Look().viewChanged = 1;
    // The new model becomes both the held and the current object, replacing whatever was held or
    // current before.
    if (model) {
        CurrentLocation()->Placed().heldObject = model;
        CurrentLocation()->SetCurrentObject(model);
    }
    // Only success is reported; the script does not get the new id from this call.
    lua4::PushNumber(state, 1);
    return 1;
}

// The teleport of the first two arguments: the group form (the group's teleport, by name when argument 1
// is a text), else argument 1 as a developer-object id or name; null for none or another kind.
DevTeleport* TeleportArg(lua4::State* state, bool raise) {
    if (auto* teleport = dynamic_cast<DevTeleport*>(ArgLocationSubObjectOpt(state, 2, 1, kDevTeleport)))
        return teleport;
    // The raise flag matters for this fallback only. A developer object of another kind becomes
    // null through the cast without raising an error.
    return dynamic_cast<DevTeleport*>(ArgDevObject(state, 1, raise));
}

bool IsFlagAt(lua4::State* state, int index) { return IsNumberAt(state, index); }
// The number is truncated first, so 0.5 counts as off here, while the sound and effect switches
// below compare with 0 directly and take 0.5 as on.
bool FlagAt(lua4::State* state, int index) { return TruncateToInt(lua4::ToNumber(state, index)) != 0; }

// Arguments 1 and 2 name the teleport, which is why the optional new state is argument 3. Returns
// 1 when active after the change and nothing otherwise.
int TeleportActive(lua4::State* state) {
    DevTeleport* teleport = TeleportArg(state, true);
    if (!teleport) return 0;
    if (IsFlagAt(state, 3)) teleport->SetActive(FlagAt(state, 3));
    if (!teleport->IsActive()) return 0;
    lua4::PushNumber(state, 1);
    return 1;
}

int TeleportDest(lua4::State* state) {
    DevTeleport* teleport = TeleportArg(state, true);
    if (!teleport) return 0;
    // A given text is stored before the answer is read, so the call returns the new destination.
    // An empty destination is reported as no value.
    if (IsStringAt(state, 3)) teleport->SetDestination(lua4::ToString(state, 3));
    if (teleport->destName.empty()) return 0;
    lua4::PushString(state, teleport->destName.c_str());
    return 1;
}

int TeleportStart(lua4::State* state) {
    // Leaving early matters: without a location the actor lookup would find nothing and raise an
    // argument error.
    if (!CurrentLocation()) return 0;
    DevTeleport* teleport = TeleportArg(state, true);
    GameObject* actor = ArgObject(state, 3, true);
    // The actor is checked before the teleport's null test, so a bad argument 3 is an error even
    // when no teleport was found. ArgObject accepts objects of other kinds, hence the kind bit.
    if (!actor || !(actor->kind & kKindActor)) ScriptArgError(state, 3, nullptr);
    // No value is returned both for a missing teleport and for a Start that answers false.
    if (!teleport || !teleport->Start(actor)) return 0;
    lua4::PushNumber(state, 1);
    return 1;
}

int TeleportDo(lua4::State* state) {
    if (DevTeleport* teleport = TeleportArg(state, true)) teleport->Do();
    return 0;
}

int TeleportEnd(lua4::State* state) {
    if (DevTeleport* teleport = TeleportArg(state, true)) teleport->End();
    return 0;
}

int TeleportReset(lua4::State* state) {
    if (DevTeleport* teleport = TeleportArg(state, true)) teleport->Reset();
    return 0;
}

int TeleportQuick(lua4::State* state) {
    DevTeleport* teleport = TeleportArg(state, true);
    if (!teleport) return 0;
    if (IsFlagAt(state, 3)) teleport->quick = FlagAt(state, 3);
    // Unlike TeleportActive, this pushes an explicit nil when the flag is off; no value at all
    // means no teleport was found.
    PushTruth(state, teleport->quick);
    return 1;
}

int TeleportID(lua4::State* state) {
    // Does not raise, so scripts can use it to test whether a teleport exists.
    DevTeleport* teleport = TeleportArg(state, false);
    if (!teleport) return 0;
    lua4::PushNumber(state, teleport->id.Value());
    // The second result is the placed id of the teleport's model, or 0 when it has none, so two
    // values are returned either way.
    lua4::PushNumber(state, teleport->pModel ? teleport->pModel->locationId.Value() : 0);
    return 2;
}

int SetDevObjName(lua4::State* state) {
    const int top = lua4::GetTop(state);
    const int id = GetIntArg(state, 1, top);
    // The name is checked before the location, so a missing name is an error even with nothing
    // loaded. An unknown id is ignored.
    if (!IsStringAt(state, 2)) ScriptArgError(state, 2, nullptr);
    if (!CurrentLocation()) return 0;
    if (auto* object = dynamic_cast<DevObject*>(CurrentLocation()->DevObjects().Find(DevObjectId{id})))
        object->Rename(lua4::ToString(state, 2));
    return 0;
}

int ObjectsInArea(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    auto* area = dynamic_cast<DevArea*>(ArgLocationSubObjectOpt(state, 2, 1, kDevArea));
    // The group form comes first; if it finds no area, argument 1 is taken as a developer object's
    // id or name, with errors raised.
    if (!area) area = dynamic_cast<DevArea*>(ArgDevObject(state, 1, true));
    // No area or no trigger gives no value, whereas an area with nothing inside gives an empty
    // table.
    if (!area || !area->pTrigger) return 0;
    lua4::NewTable(state);
    int n = 0;
    for (int32_t id : area->pTrigger->inside) {
        lua4::PushNumber(state, id);
        // After the push the table lies at -2, and RawSetI pops the number again. The counter
        // rises before use, so the ids get the keys 1, 2, 3 in the trigger's order.
        lua4::RawSetI(state, -2, ++n);
    }
    return 1;
}

int SoundPlay(lua4::State* state) {
    DevSoundPoint* point = SoundPointArg(state);
    if (!point) return 0;
    // Looping is the default: only a number equal to 0 in argument 3 turns it off, and an absent
    // or non-numeric argument leaves it on.
    const bool loop = !(IsNumberAt(state, 3) && lua4::ToNumber(state, 3) == 0);
    point->Play(loop, StringAt(state, 4));
    return 0;
}

int SoundStop(lua4::State* state) {
    if (DevSoundPoint* point = SoundPointArg(state)) point->Stop();
    return 0;
}

int SoundPause(lua4::State* state) {
    SoundPointArg(state);  // only looked up, as the scripts have always had it
    return 0;
}

int SoundIsPlaying(lua4::State* state) {
    DevSoundPoint* point = SoundPointArg(state);
    if (!point) return 0;
    PushTruth(state, point->IsPlaying());
    return 1;
}

int SoundFade(lua4::State* state) {
    DevSoundPoint* point = SoundPointArg(state);
    if (!point) return 0;
    // A missing or non-numeric argument 3 sets the fade to 0 instead of leaving the old value, so
    // this call cannot be used as a query.
    point->SetFade(IsNumberAt(state, 3) ? static_cast<float>(lua4::ToNumber(state, 3)) : 0.0f);
    return 0;
}

int DevSoundPointVolume(lua4::State* state) {
    auto* point = DevIdArg<DevSoundPoint>(state);
    if (!point) return 0;
    // Without a number in argument 2 this is a pure query. The answer is read back from the point
    // and not copied from the argument.
    if (IsNumberAt(state, 2)) point->SetVolume(static_cast<float>(lua4::ToNumber(state, 2)));
    lua4::PushNumber(state, point->GetVolume());
    return 1;
}

int DevSoundPointReach(lua4::State* state) {
    auto* point = DevIdArg<DevSoundPoint>(state);
    if (!point) return 0;
    if (IsNumberAt(state, 2)) point->SetReach(static_cast<float>(lua4::ToNumber(state, 2)));
    lua4::PushNumber(state, point->reach);
    return 1;
}

int DevSoundPointEnabled(lua4::State* state) {
    auto* point = DevIdArg<DevSoundPoint>(state);
    if (!point) return 0;
    if (IsNumberAt(state, 2)) point->SetEnabled(lua4::ToNumber(state, 2) != 0);
    PushTruth(state, point->enabled);
    return 1;
}

int DevFxPointEnabled(lua4::State* state) {
    auto* point = DevIdArg<DevFxPoint>(state);
    if (!point) return 0;
    if (IsNumberAt(state, 2)) point->SetEnabled(lua4::ToNumber(state, 2) != 0);
    PushTruth(state, point->enabled);
    return 1;
}

// The group form only: a single reference finds nothing.
int EnableFxPoint(lua4::State* state) {
    auto* point = dynamic_cast<DevFxPoint*>(ArgLocationSubObjectOpt(state, 2, 1, kDevFxPoint));
    if (!point) return 0;
    // A missing or non-numeric argument 3 switches the point off; it must be a nonzero number to
    // switch it on.
    point->SetEnabled(IsNumberAt(state, 3) && lua4::ToNumber(state, 3) != 0);
    return 0;
}

// Takes red, green and blue in arguments 2 to 4 and returns all three. With the colour 0xFF204060
// and only green given as 300, the parts start as 32, 64, 96, green is clamped to 255, 0xFF20FF60
// is set and 32, 255, 96 come back.
int DevLightPointColor(lua4::State* state) {
    auto* point = DevIdArg<DevLightPoint>(state);
    if (!point) return 0;
    const uint32_t colour = point->light.colour;
    int rgb[3] = {static_cast<int>(colour >> 16 & 255), static_cast<int>(colour >> 8 & 255),
                  static_cast<int>(colour & 255)};
    bool given = false;
    for (int i = 0; i < 3; ++i) {
        // A component without a number keeps its current value, so one channel can be changed
        // alone.
        if (!IsNumberAt(state, i + 2)) continue;
        rgb[i] = std::clamp(TruncateToInt(lua4::ToNumber(state, i + 2)), 0, 255);  // not a number: 0
        given = true;
    }
    // SetColor is called only when a component was given, so a query leaves the light untouched.
    // The top byte is always written as 255, and after clamping each product stays within its own
    // byte, so the additions cannot carry into a neighbour.
    if (given)
        point->SetColor(0xFF000000u + static_cast<uint32_t>(rgb[0]) * 65536u + static_cast<uint32_t>(rgb[1]) * 256u +
                        static_cast<uint32_t>(rgb[2]));
    for (int v : rgb) lua4::PushNumber(state, v);
    return 3;
}

int DevLightPointRange(lua4::State* state) {
    auto* point = DevIdArg<DevLightPoint>(state);
    if (!point) return 0;
    if (IsNumberAt(state, 2)) point->SetRange(static_cast<float>(lua4::ToNumber(state, 2)));
    lua4::PushNumber(state, point->light.range);
    return 1;
}

// Answers 0 (a true value) while the light is dynamic, nil while it is not.
int DevLightPointDynamic(lua4::State* state) {
    auto* point = DevIdArg<DevLightPoint>(state);
    if (!point) return 0;
    // The stored flag is the inverse of the argument: 0 sets dynamicDisable, and another number
    // clears it.
    if (IsNumberAt(state, 2)) point->SetDynamicDisable(lua4::ToNumber(state, 2) == 0);
    if (point->dynamicDisable)
        lua4::PushNil(state);
    else
        lua4::PushNumber(state, 0);
    return 1;
}

// (file, size 12, position, direction): a camera model in the current location, never selected; its id.
int LoadCameraModelFunction(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    const int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const float size = IsNumberAt(state, 2) ? static_cast<float>(lua4::ToNumber(state, 2)) : CameraModel::kDefaultSize;
    CameraModel* model = LoadCameraModel(CurrentLocation(), lua4::ToString(state, 1), size);
    Vector3 v;
    // Each vector is applied only if present, so v is never used with a value left over from the
    // other argument.
    if (OptionalVector(state, 3, &v)) model->PlaceAt(v);
    if (OptionalVector(state, 4, &v)) model->SetDirection(v);
    // Loading the model may take a while: the next frame must not make up for it.
    RequestTimerReset();
    lua4::PushNumber(state, model->locationId.Value());
    return 1;
}

CameraModel* CameraArg(lua4::State* state) {
    const int id = GetIntArg(state, 1, lua4::GetTop(state));
    if (!CurrentLocation()) return nullptr;
    PlacedObject* object = CurrentLocation()->Placed().Find(PlacedObjectId{id});
    // The class bit rules out other placed objects before the costlier cast. An unknown id or
    // another class gives null, which both camera functions ignore.
    if (!object || !(object->classFlags & kLocationClassCamera)) return nullptr;
    return dynamic_cast<CameraModel*>(object);
}

int SetCameraClickEvent(lua4::State* state) {
    CameraModel* model = CameraArg(state);
    // The event text is required even when the id finds no camera, so the argument error does not
    // depend on what is loaded.
    if (!IsStringAt(state, 2)) ScriptArgError(state, 2, nullptr);
    if (model) model->SetClickEvent(lua4::ToString(state, 2));
    return 0;
}

int SetCameraActive(lua4::State* state) {
    CameraModel* model = CameraArg(state);
    const int on = GetIntArg(state, 2, lua4::GetTop(state));
    if (model) model->active = on != 0;
    return 0;
}

// The names on the left are what scripts call and need not match the functions: "_TeleportEnd"
// runs TeleportReset, while "TeleportEnd" runs End.
const ScriptFunctionDef kDevObjectFunctions[] = {
    {"CreateDevObj", CreateDevObj},
    {"SetDevObjName", SetDevObjName},
    {"TeleportActive", TeleportActive},
    {"TeleportDest", TeleportDest},
    {"TeleportStart", TeleportStart},
    {"TeleportDo", TeleportDo},
    {"TeleportEnd", TeleportEnd},
    {"_TeleportEnd", TeleportReset},
    {"TeleportQuick", TeleportQuick},
    {"TeleportID", TeleportID},
    {"ObjectsInArea", ObjectsInArea},
    {"SoundPlay", SoundPlay},
    {"SoundStop", SoundStop},
    {"SoundPause", SoundPause},
    {"SoundIsPlaying", SoundIsPlaying},
    {"SoundFade", SoundFade},
    {"DevSoundPointVolume", DevSoundPointVolume},
    {"DevSoundPointReach", DevSoundPointReach},
    {"DevSoundPointEnabled", DevSoundPointEnabled},
    {"DevFxPointEnabled", DevFxPointEnabled},
    {"EnableFxPoint", EnableFxPoint},
    {"DevLightPointColor", DevLightPointColor},
    {"DevLightPointRange", DevLightPointRange},
    {"DevLightPointDynamic", DevLightPointDynamic},
    {"LoadCameraModel", LoadCameraModelFunction},
    {"SetCameraClickEvent", SetCameraClickEvent},
    {"SetCameraActive", SetCameraActive},
};

}  // namespace

// The span refers to the static table above and copies nothing, so it stays valid for the whole
// run.
std::span<const ScriptFunctionDef> DevObjectBindingFunctions() { return kDevObjectFunctions; }
