#include "bindings/ObjectBindings.h"

#include <cstdio>

#include "bindings/ModelBindings.h"
#include "device_api/RenderDevice.h"
#include "foundation/Mouse.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "items/Items.h"
#include "location/Location.h"
#include "models/ModelInstance.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"
#include "script/ScriptArgs.h"
#include "script/ScriptClasses.h"
#include "script/VectorFunctions.h"

namespace {

constexpr float kPickDistance = 10000000.0f;

int Go(lua4::State* state) {
    if (!goList) return 0;
    GameObject* object = ArgObject(state, 1, true);
    // Null for anything but a string or a number (one look at the argument on every call).
    const char* methodName = lua4::GetTop(state) >= 2 ? lua4::ToString(state, 2) : nullptr;
    if (!methodName) ScriptArgError(state, 2, nullptr);
    ScriptMethod* method = object->FindScriptMethod(methodName);
    if (!method) {
        char detail[kMaxArgErrorText + 1];
        const char* locationPath = object->location ? object->location->Path() : "";
        std::snprintf(detail, sizeof detail, "function \"%s\" not found in object \"%s\" <%d> (%s) [%s]", methodName,
                      object->name, object->id.Value(), object->ClassName(), locationPath ? locationPath : "");
        ScriptArgError(state, 2, detail);
    }
    // A script error leaves this frame without unwinding it: nothing here may own memory. The error's name
    // ("go -> method") is put together only when one is raised.
    return CallScriptMethod(state, method, static_cast<Object*>(object), 3, "go -> ", methodName);
}

int CreateObject(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    if (!goList) return 0;
    const char* className = top >= 2 && lua4::IsString(state, 2) ? lua4::ToString(state, 2) : nullptr;
    GameObject* object = goList->CreateObject(lua4::ToString(state, 1), className, true);
    if (object)
        lua4::PushNumber(state, object->id.Value());
    else
        lua4::PushNil(state);
    return 1;
}

int NewObject(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    if (!goList || !currentLocation) return 0;
    const char* className = top >= 2 && lua4::IsString(state, 2) ? lua4::ToString(state, 2) : nullptr;
    bool select = top >= 3 && lua4::IsNumber(state, 3) && lua4::ToNumber(state, 3) != 0;
    GameObject* object = goList->CreateObject(lua4::ToString(state, 1), className, true);
    if (!object) return 0;
    if (auto* item = dynamic_cast<Item*>(object)) {
        float level = objectHooks.visitedFraction ? objectHooks.visitedFraction() : 0.0f;
        itemGenerator.Reroll(item, level, 1.0f, -1.0f, 1.0f);
        item->SetUnidentified(false);
    }
    object->OnEnterLocation(currentLocation->Name().c_str());
    if (select) currentLocation->SetCurrentObject(object);
    lua4::PushNumber(state, object->id.Value());
    return 1;
}

int CodeName(lua4::State* state) {
    if (!goList) return 0;
    GameObject* object = ArgObject(state, 1, true);
    lua4::PushString(state, object->codeName);
    return 1;
}

// The camera's position and the point under the mouse cursor far below the ground.
bool CursorRay(Vector3* from, Vector3* to) {
    int32_t x = mouse.x, y = mouse.y;
    background.ScreenToImage(mouse.x, mouse.y, &x, &y);
    return LocationPicks::MouseRay(x, y, from, to);
}

int MouseOverObject(lua4::State* state) {
    if (!goList) return 0;
    Vector3 from, to, hit;
    float distance = kPickDistance;
    GameObject* object = CursorRay(&from, &to) ? goList->PickByRay(from, to, &hit, &distance) : nullptr;
    if (object)
        lua4::PushNumber(state, object->id.Value());
    else
        lua4::PushNil(state);
    return 1;
}

// GetBonePos (object, bone name): the named bone's world position and direction as two vector tables;
// nothing when the object has no model or its model no such bone.
int GetBonePos(lua4::State* state) {
    if (!goList) return 0;
    auto* object = dynamic_cast<Object3D*>(ArgObject(state, 1, true));
    if (!object) ScriptArgError(state, 1, "Object3D expected");
    if (lua4::GetTop(state) < 2 || !lua4::IsString(state, 2)) ScriptArgError(state, 2, "string expected");
    ModelInstance* model = object->model;
    ModelBone bone = model ? model->FindBone(lua4::ToString(state, 2)) : nullptr;
    if (!bone) return 0;
    Vector3 at, direction;
    model->GetBonePosition(bone, &at, &direction);
    PushVector(state, at);
    PushVector(state, direction);
    return 2;
}

// With a number the shadow type becomes it, truncated and kept within 0..4; answers the type.
int ShadowsType(lua4::State* state) {
    if (lua4::GetTop(state) >= 1 && lua4::IsNumber(state, 1)) {
        const int type = TruncateToInt(lua4::ToNumber(state, 1));
        shadowType = type < 0 ? 0 : (type > 4 ? 4 : type);
    }
    lua4::PushNumber(state, shadowType);
    return 1;
}

const ScriptFunctionDef kObjectFunctions[] = {
    {"go", Go},
    {"CreateObject", CreateObject},
    {"NewObject", NewObject},
    {"CodeName", CodeName},
    {"MouseOverObject", MouseOverObject},
    {"LoadModelExt", LoadModelExt},
    {"ShadowsType", ShadowsType},
    {"GetBonePos", GetBonePos},
};

}  // namespace

GameObject* ArgObject(lua4::State* state, int index, bool raise) {
    GameObject* object = nullptr;
    if (goList && index <= lua4::GetTop(state)) {
        int type = lua4::GetType(state, index);
        if (type == lua4::kTypeNumber)
            object = goList->Get(GameObjectId(TruncateScriptNumber(lua4::ToNumber(state, index))), true, 0);
        else if (type == lua4::kTypeString)
            object = goList->Get(goList->FindId(lua4::ToString(state, index)), true, 0);
    }
    if (!object && raise) ScriptArgError(state, index, nullptr);
    return object;
}

std::span<const ScriptFunctionDef> ObjectBindingFunctions() { return kObjectFunctions; }
