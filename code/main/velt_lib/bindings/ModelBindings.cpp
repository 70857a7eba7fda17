#include "bindings/ModelBindings.h"

#include "bindings/BindingArgs.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "location_objects/Bridge.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "models/ExtendedModel.h"
#include "objects/GameObject.h"
#include "script/ScriptArgs.h"

namespace {

// LoadModelExt (definition file): a new extended model of the definition placed in the current location;
// its location id, or nothing when the definition gives no model.
int LoadModelExt(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    DiscardHeldObject(*CurrentLocation());
    ExtModelDef* definition = GetExtModelDef(lua4::ToString(state, 1), CurrentLocation());
    PlacedModel* placed = definition->NewModel(CurrentLocation());
    // Loading the definition and its model may take a while: the next frame must not make up for it.
    RequestTimerReset();
    auto* model = dynamic_cast<ExtendedModel*>(placed);
    if (!model) {
        delete placed;
        return 0;
    }
    const int32_t id = AddPlacedObject(CurrentLocation(), model);
    CurrentLocation()->SetCurrentObject(model);
    lua4::PushNumber(state, id);
    return 1;
}

// The model of the first two arguments: a member of the second's group named by the first, else the
// first alone (its type checked).
LocationModel* ModelArg(lua4::State* state) {
    LocationObject* object = ArgLocationSubObject(state, 2, 1, kLocationClassModel, false);
    if (!object) object = ArgLocationObject(state, 1, true);
    if (!object || !(object->classFlags & kLocationClassModel)) return nullptr;
    return dynamic_cast<LocationModel*>(object);
}

// (file, size 12, select 1, position, direction): a new model in the current location; its id.
int LoadModel(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    const int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    const float size = top >= 2 && lua4::IsNumber(state, 2) ? static_cast<float>(lua4::ToNumber(state, 2)) : 12.0f;
    const bool select = !(top >= 3 && lua4::IsNumber(state, 3) && lua4::ToNumber(state, 3) == 0);
    PlacedObjects& placed = CurrentLocation()->Placed();
    // What the editor held and did not place goes, as for every other object the editor loads.
    DiscardHeldObject(*CurrentLocation());
    auto* model = new LocationModel;
    model->SetLocation(CurrentLocation());
    model->part.SetModelByName(lua4::ToString(state, 1));
    model->SetScale({size, size, size});
    model->size = size;
    const int32_t id = AddPlacedObject(CurrentLocation(), model);
    Vector3 v;
    if (OptionalVector(state, 4, &v)) model->PlaceAt(v);
    if (OptionalVector(state, 5, &v)) model->SetDirection(v);
    if (select) {
        placed.heldObject = model;
        CurrentLocation()->SetCurrentObject(model);
    }
    // Loading the model may take a while: the next frame must not make up for it.
    RequestTimerReset();
    lua4::PushNumber(state, id);
    return 1;
}

// (model or member name, group object, animation, repeats 1, speed 1).
int PlayMDLAnim(lua4::State* state) {
    LocationModel* model = ModelArg(state);
    if (!model) return 0;
    const int top = lua4::GetTop(state);
    if (top < 3 || !lua4::IsString(state, 3)) ScriptArgError(state, 3, nullptr);
    const float repeats = top >= 4 && lua4::IsNumber(state, 4) ? static_cast<float>(lua4::ToNumber(state, 4)) : 1.0f;
    const float speed = top >= 5 && lua4::IsNumber(state, 5) ? static_cast<float>(lua4::ToNumber(state, 5)) : 1.0f;
    model->PlayAnim(lua4::ToString(state, 3), repeats, speed);
    return 0;
}

// (model or member name, group object, texture set or nothing): the name of the set shown, or nothing.
int MDLTexture(lua4::State* state) {
    LocationModel* model = ModelArg(state);
    if (!model) return 0;
    if (lua4::GetTop(state) >= 3 && lua4::IsString(state, 3)) model->SetTexture(lua4::ToString(state, 3));
    const char* name = model->GetTextureName();
    if (!name) return 0;
    lua4::PushString(state, name);
    return 1;
}

// The kind bits the texts from argument 3 on name.
uint32_t KindArgs(lua4::State* state) {
    uint32_t bits = 0;
    for (int i = 3; i <= lua4::GetTop(state); ++i)
        if (lua4::GetType(state, i) == lua4::kTypeString) bits |= KindBitFromName(lua4::ToString(state, i));
    return bits;
}

// The object kinds that may use the model's path (a model controlling one); the squares under it take it up.
int AddToAcceptPath(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    LocationModel* model = ModelArg(state);
    if (!model) return 0;
    model->AddToAcceptPath(KindArgs(state));
    return 0;
}

int SubFromAcceptPath(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    LocationModel* model = ModelArg(state);
    if (!model) return 0;
    model->SubFromAcceptPath(KindArgs(state));
    return 0;
}

// The placed object of the id in argument 1 (object list, then dev models); null without a location, the
// argument then not read.
LocationObject* PlacedIdArg(lua4::State* state) {
    if (!CurrentLocation()) return nullptr;
    const int id = GetIntArg(state, 1, lua4::GetTop(state));
    return dynamic_cast<LocationObject*>(CurrentLocation()->Placed().Find(PlacedObjectId{id}));
}

// (id, position): the object moved there; its position as it then stands, nothing for an unknown id.
int ObjectPos(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    LocationObject* object = PlacedIdArg(state);
    double v[3];
    CheckVectorArg(state, v, 2, lua4::GetTop(state), true);
    if (!object) return 0;
    object->SetPosition(ToVector3(v));
    object->UpdateCells();
    PushVector(state, object->GetPosition());
    return 1;
}

// (id): the object taken out of the location and deleted. A part of a bridge takes its whole bridge with it:
// the bridge owns its parts and would be left holding a deleted one.
int RemoveModel(lua4::State* state) {
    LocationObject* object = PlacedIdArg(state);
    if (!object) return 0;
    if (auto* part = dynamic_cast<BridgeModel*>(object); part && part->pBridge) {
        Bridge* bridge = part->pBridge;
        // Each part leaves the editor's hands and the location first; the bridge then deletes them.
        for (BridgeModel* each : {bridge->deck, bridge->roof, bridge->pillarBase})
            if (each) RemoveObject(*CurrentLocation(), each, false);
        for (BridgeModel* segment : bridge->segments) RemoveObject(*CurrentLocation(), segment, false);
        CurrentLocation()->Bridges().DeleteBridge(bridge);
        return 0;
    }
    RemoveObject(*CurrentLocation(), object, true);
    return 0;
}

// (bridge definition): the editor lets go of what it held and holds a new bridge of the definition, its deck
// the current object. Answers the definition when the bridge was made, nil when it could not be.
int LoadBridge(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    DiscardHeldObject(*CurrentLocation());
    BridgeView* view = CurrentLocation()->Bridges().LoadBridge(lua4::ToString(state, 1));
    if (!view) {
        lua4::PushNil(state);
        return 1;
    }
    CurrentLocation()->Bridges().heldBridge = view;
    if (Bridge* bridge = AsBridge(view); bridge->deck) CurrentLocation()->SetCurrentObject(bridge->deck);
    lua4::PushValue(state, 1);
    return 1;
}

// (id, name): the placed object of the id renamed.
int SetObjName(lua4::State* state) {
    if (!CurrentLocation()) return 0;
    LocationObject* object = PlacedIdArg(state);
    if (lua4::GetTop(state) < 2 || !lua4::IsString(state, 2)) ScriptArgError(state, 2, nullptr);
    if (object) CurrentLocation()->Placed().Rename(object, lua4::ToString(state, 2));
    return 0;
}

// (id): the placed object's name, nil for an unnamed one, nothing for an unknown id.
int TrnObjName(lua4::State* state) {
    LocationObject* object = PlacedIdArg(state);
    if (!object) return 0;
    if (object->name.empty())
        lua4::PushNil(state);
    else
        lua4::PushString(state, object->name.c_str());
    return 1;
}

const ScriptFunctionDef kModelFunctions[] = {
    {"LoadModel", LoadModel},   {"LoadModelExt", LoadModelExt},       {"PlayMDLAnim", PlayMDLAnim},
    {"MDLTexture", MDLTexture}, {"AddToAcceptPath", AddToAcceptPath}, {"SubFromAcceptPath", SubFromAcceptPath},
    {"ObjectPos", ObjectPos},   {"RemoveModel", RemoveModel},         {"LoadBridge", LoadBridge},
    {"SetObjName", SetObjName}, {"TrnObjName", TrnObjName},
};

}  // namespace

std::span<const ScriptFunctionDef> ModelBindingFunctions() { return kModelFunctions; }
