#include "bindings/ObjectBindings.h"

#include <cstdio>
#include <vector>

#include "actors/Actor.h"
#include "bindings/BindingArgs.h"
#include "collision/EditorView.h"
#include "foundation/InputFrame.h"
#include "gameflow/GameFrame.h"
#include "gameflow/GameManager.h"
#include "graphics/Background.h"
#include "items/HiTech.h"
#include "items/Items.h"
#include "location/Location.h"
#include "models/ModelInstance.h"
#include "objects/GameObject.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"
#include "script/ScriptClasses.h"

namespace {

constexpr float kPickDistance = 10000000.0f;

// The render-objects and render-objects-HUD switches the scripts keep (the update switch belongs to the game
// frame, which reads it).
uint8_t renderObjectsFlag = 1;
uint8_t renderObjectsHudFlag = 1;

int PushId(lua4::State* state, GameObjectId id) {
    if (id.Value() <= 0) return 0;
    lua4::PushNumber(state, id.Value());
    return 1;
}

int PushText(lua4::State* state, const char* text) {
    lua4::PushString(state, text);  // null pushes nil
    return 1;
}

// The Object3D a reference names; a reference to another kind of object is the argument error too, with the
// detail when one is given.
Object3D* Object3DArg(lua4::State* state, int index, const char* detail = nullptr) {
    auto* object = dynamic_cast<Object3D*>(ArgObject(state, index, true));
    if (!object) ScriptArgError(state, index, detail);
    return object;
}

// ---- lookups ----

int ObjectLookup(lua4::State* state) { return PushId(state, ArgObjectId(state, 1, false)); }
int HiddenLookup(lua4::State* state) { return PushId(state, ArgHiddenObjectId(state, 1, false)); }

int Object3DLookup(lua4::State* state) {
    Object3D* object = ArgObject3D(state, 1, false);
    return object ? PushId(state, object->id) : 0;
}

int ActorLookup(lua4::State* state) {
    Actor* actor = ArgActor(state, 1, false);
    return actor ? PushId(state, actor->id) : 0;
}

// Reveal (reference): the hidden object comes back into play (an actor goes idle at once); its id.
int Reveal(lua4::State* state) {
    GameObject* object = ArgHiddenObject(state, 1, false);
    if (!object) return 0;
    goList->Enable(object);
    if (object->kind & kKindActor) static_cast<Actor*>(object)->GoIdle(0, true, false, false);
    return PushId(state, object->id);
}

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

// ---- creating, listing, removing ----

// The object CreateObject and NewObject make from their arguments 1 and 2, added to the location; null
// when the class is none the factory knows. A class file the game does not have stops the game with the
// reader's error naming it, as it does when a location names one.
GameObject* CreateFromArgs(lua4::State* state, int top) {
    const char* file = lua4::ToString(state, 1);
    const char* className = top >= 2 && lua4::IsString(state, 2) ? lua4::ToString(state, 2) : nullptr;
    return goList->CreateObject(file, className, true);
}

int CreateObject(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    if (!goList) return 0;
    GameObject* object = CreateFromArgs(state, top);
    if (object)
        lua4::PushNumber(state, object->id.Value());
    else
        lua4::PushNil(state);
    return 1;
}

// As CreateObject, then made ready for play: an item rolled again for the game's progress and identified, a
// hi-tech item fully charged, the object told it entered the location; with select not 0 it becomes the
// location's selected object. Nothing when nothing was made.
int NewObject(lua4::State* state) {
    int top = lua4::GetTop(state);
    if (top < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    if (!goList || !CurrentLocation()) return 0;
    bool select = top >= 3 && lua4::IsNumber(state, 3) && lua4::ToNumber(state, 3) != 0;
    GameObject* object = CreateFromArgs(state, top);
    if (!object) return 0;
    if (auto* item = dynamic_cast<Item*>(object)) {
        float level = objectHooks.visitedFraction ? objectHooks.visitedFraction() : 0.0f;
        itemGenerator.Reroll(item, level, 1.0f, -1.0f, 1.0f);
        item->SetUnidentified(false);
    }
    if (auto* hiTech = dynamic_cast<HiTech*>(object)) hiTech->SetCharges(hiTech->maxCharges);
    object->OnEnterLocation(CurrentLocation()->Name().c_str());
    // Loading the definition and its model may take a while: the next frame must not make up for it.
    RequestTimerReset();
    if (select) CurrentLocation()->SetCurrentObject(object);
    lua4::PushNumber(state, object->id.Value());
    return 1;
}

// ObjectList ("OBJECT3D" [, hidden]): a table of the ids of the Object3D objects in play, in list order; with
// a second argument other than 0, of the hidden Object3D objects, in slot order. Nothing for another kind.
int ObjectList(lua4::State* state) {
    if (!goList) return 0;
    const int top = lua4::GetTop(state);
    if (top < 1 || lua4::GetType(state, 1) != lua4::kTypeString) return 0;
    if (std::string_view(lua4::ToString(state, 1)) != "OBJECT3D") return 0;
    const bool hidden = top >= 2 && lua4::IsNumber(state, 2) && lua4::ToNumber(state, 2) != 0;
    lua4::NewTable(state);
    int n = 0;
    if (!hidden) {
        for (int i = 0; i < goList->Count3D(); ++i) {
            const GameObject* object = goList->Entry3D(i);
            if (!object || object->removeRequested) continue;
            lua4::PushNumber(state, object->id.Value());
            lua4::RawSetI(state, -2, ++n);
        }
    } else {
        for (int i = 0; i < goList->SlotsEnd(); ++i) {
            const GoSlot& slot = goList->Slot(i);
            if (!slot.object || !slot.hidden || !(slot.object->kind & kKindObject3D)) continue;
            lua4::PushNumber(state, slot.object->id.Value());
            lua4::RawSetI(state, -2, ++n);
        }
    }
    return 1;
}

// The camera's position and the point under the mouse cursor (of the pass in progress) far below the ground.
bool CursorRay(Vector3* from, Vector3* to) {
    int32_t x, y;
    MouseImagePoint(InputFrame::Pass(), &x, &y);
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

// RemoveObject (reference): the object goes at the manager's next update.
int RemoveObject(lua4::State* state) {
    if (!goList) return 0;
    ArgObject(state, 1, true)->removeRequested = 1;
    return 0;
}

int GoListRemoveAll(lua4::State*) {
    if (goList) goList->Clear();
    return 0;
}

int GoListRemoveNonpersistent(lua4::State*) {
    if (goList) goList->RemoveNonpersistent();
    return 0;
}

// ---- names and descriptive texts ----

int Name(lua4::State* state) {
    if (!goList) return 0;
    return PushText(state, ArgObject(state, 1, true)->name);
}

int CodeName(lua4::State* state) {
    if (!goList) return 0;
    return PushText(state, ArgObject(state, 1, true)->codeName);
}

int NameDisplay(lua4::State* state) {
    if (!goList) return 0;
    return PushText(state, ArgObject(state, 1, true)->DisplayName());
}

int SetNameDisplay(lua4::State* state) {
    if (!goList) return 0;
    GameObject* object = ArgObject(state, 1, true);
    if (lua4::GetTop(state) < 2 || !lua4::IsString(state, 2)) ScriptArgError(state, 2, nullptr);
    object->SetDisplayName(lua4::ToString(state, 2));
    return 0;
}

int Description(lua4::State* state) {
    if (!goList) return 0;
    return PushText(state, ArgObject(state, 1, true)->GetLocalDescription());
}

// GetFileName (reference): the class file written for script source text, each lone backslash doubled.
int GetFileName(lua4::State* state) {
    if (!goList) return 0;
    GameObject* object = ArgObject(state, 1, true);
    const std::string path = object->EscapedClassFile();
    lua4::PushLString(state, path.data(), path.size());
    return 1;
}

// ObjectType and ObjectClass resolve the reference and answer nil.
int NilOfObject(lua4::State* state) {
    if (!goList) return 0;
    ArgObject(state, 1, true);
    lua4::PushNil(state);
    return 1;
}

int SetObjectClass(lua4::State* state) {
    if (!goList) return 0;
    ArgObject(state, 1, true);
    if (lua4::GetTop(state) < 2 || !lua4::IsString(state, 2)) ScriptArgError(state, 2, nullptr);
    return 0;
}

// ---- position, animation and look ----

// Place (reference, position [, number]): an Object3D goes there; another object is left alone.
int Place(lua4::State* state) {
    if (!goList) return 0;
    GameObject* object = ArgObject(state, 1, true);
    const Vector3 at = ArgPosition(state, 2, true);
    const int top = lua4::GetTop(state);
    if (top >= 3) GetNumberArg(state, 3, top);
    if (object->kind & kKindObject3D) object->Place(at.x, at.y, at.z);
    return 0;
}

// Anim (reference, name [, blend-in 0.2 [, limit 1 [, speed 1]]]).
int Anim(lua4::State* state) {
    if (!goList) return 0;
    Object3D* object = Object3DArg(state, 1);
    const int top = lua4::GetTop(state);
    if (top < 2 || !lua4::IsString(state, 2)) ScriptArgError(state, 2, nullptr);
    const char* name = lua4::ToString(state, 2);
    const float blendIn = top >= 3 ? static_cast<float>(GetNumberArg(state, 3, top)) : 0.2f;
    const float limit = top >= 4 ? static_cast<float>(GetNumberArg(state, 4, top)) : 1.0f;
    const float speed = top >= 5 ? static_cast<float>(GetNumberArg(state, 5, top)) : 1.0f;
    // An animation the model does not have stops the game with the error naming it.
    object->PlayAnimByName(name, blendIn, limit, speed);
    return 0;
}

int Rotate(lua4::State* state) {
    if (!goList) return 0;
    Object3D* object = Object3DArg(state, 1);
    object->Pose().RotateBy(static_cast<float>(GetNumberArg(state, 2, lua4::GetTop(state))));
    return 0;
}

int RotateToPoint(lua4::State* state) {
    if (!goList) return 0;
    Object3D* object = Object3DArg(state, 1);
    object->Pose().TurnToward(ArgPosition(state, 2, true));
    return 0;
}

// Alpha (reference [, alpha]): with a number sets it and answers nothing; else answers it.
int Alpha(lua4::State* state) {
    if (!goList) return 0;
    Object3D* object = Object3DArg(state, 1);
    if (lua4::GetTop(state) >= 2 && lua4::IsNumber(state, 2)) {
        object->Alpha().Set(static_cast<float>(lua4::ToNumber(state, 2)));
        return 0;
    }
    lua4::PushNumber(state, object->Visibility().BaseAlpha());
    return 1;
}

int GetScale(lua4::State* state) {
    if (!goList) return 0;
    lua4::PushNumber(state, Object3DArg(state, 1, "Object3D expected")->Pose().Scale());
    return 1;
}

int SetScale(lua4::State* state) {
    if (!goList) return 0;
    Object3D* object = Object3DArg(state, 1, "Object3D expected");
    if (lua4::GetTop(state) < 2 || !lua4::IsNumber(state, 2)) ScriptArgError(state, 2, "number expected");
    object->Pose().SetScale(static_cast<float>(lua4::ToNumber(state, 2)));
    return 0;
}

// GetBonePos (object, bone name): the named bone's world position and direction as two vector tables;
// nothing when the object has no model or its model no such bone.
int GetBonePos(lua4::State* state) {
    if (!goList) return 0;
    Object3D* object = Object3DArg(state, 1, "Object3D expected");
    if (lua4::GetTop(state) < 2 || !lua4::IsString(state, 2)) ScriptArgError(state, 2, "string expected");
    const ModelInstance* model = object->Model();
    ModelBone bone = model ? model->FindBone(lua4::ToString(state, 2)) : nullptr;
    if (!bone) return 0;
    Vector3 at, direction;
    model->GetBonePosition(bone, &at, &direction);
    PushVector(state, at);
    PushVector(state, direction);
    return 2;
}

// GetBones (object): a table of the model's bone-name prefixes (a_b for a_b_2) with how many bones carry each.
int GetBones(lua4::State* state) {
    if (!goList) return 0;
    Object3D* object = Object3DArg(state, 1, "Object3D expected");
    std::vector<BoneChain> chains;
    if (object->Model()) object->Model()->CollectBoneChain(&chains);
    lua4::NewTable(state);
    for (const BoneChain& chain : chains) {
        lua4::PushString(state, chain.prefix.c_str());
        lua4::PushNumber(state, chain.count);
        lua4::SetTable(state, -3);
    }
    return 1;
}

// BBox2D (reference): the object's box on the screen as the last visibility test left it; zeros for an object
// that is not an Object3D.
int BBox2D(lua4::State* state) {
    if (!goList) return 0;
    GameObject* object = ArgObject(state, 1, true);
    static constexpr int32_t kNone[4] = {};
    PushBBox2D(state, (object->kind & kKindObject3D) ? object->screenRect : kNone);
    return 1;
}

// ---- switches: a number sets the switch to its truth; each answers 1 while on, else nil ----

template <uint8_t* flag>
int Switch(lua4::State* state) {
    if (lua4::GetTop(state) >= 1 && lua4::IsNumber(state, 1)) *flag = lua4::ToNumber(state, 1) != 0 ? 1 : 0;
    PushTruth(state, *flag != 0);
    return 1;
}

const ScriptFunctionDef kObjectFunctions[] = {
    {"Object", ObjectLookup},
    {"Hidden", HiddenLookup},
    {"Object3D", Object3DLookup},
    {"Actor", ActorLookup},
    {"Reveal", Reveal},
    {"go", Go},
    {"CreateObject", CreateObject},
    {"NewObject", NewObject},
    {"ObjectList", ObjectList},
    {"MouseOverObject", MouseOverObject},
    {"RemoveObject", RemoveObject},
    {"GoListRemoveAll", GoListRemoveAll},
    {"GoListRemoveNonpersistent", GoListRemoveNonpersistent},
    {"Name", Name},
    {"CodeName", CodeName},
    {"NameDisplay", NameDisplay},
    {"SetNameDisplay", SetNameDisplay},
    {"Description", Description},
    {"GetFileName", GetFileName},
    {"ObjectType", NilOfObject},
    {"ObjectClass", NilOfObject},
    {"SetObjectClass", SetObjectClass},
    {"Place", Place},
    {"Anim", Anim},
    {"Rotate", Rotate},
    {"RotateToPoint", RotateToPoint},
    {"Alpha", Alpha},
    {"GetScale", GetScale},
    {"SetScale", SetScale},
    {"GetBonePos", GetBonePos},
    {"GetBones", GetBones},
    {"BBox2D", BBox2D},
    {"RenderObjects", Switch<&renderObjectsFlag>},
    {"RenderObjectsHUD", Switch<&renderObjectsHudFlag>},
    {"UpdateObjects", Switch<&updateObjectsFlag>},
};

}  // namespace

std::span<const ScriptFunctionDef> ObjectBindingFunctions() { return kObjectFunctions; }
