// The script methods of GameObject: their functions and the table the scripts reach them through.

#include "objects/GameObject.h"

#include "foundation/Angles.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "script/ScriptClasses.h"

// Null until RegisterGameObjectMethods has run.
ScriptClass* gameObjectScriptClass = nullptr;

// A string argument is looked up as a position name, with arg1 and arg2 handed on to that lookup
// and 0 from it meaning success. Otherwise a vector is expected, and arg1 and arg2 play no part.
// Use *out only when this returns true.
bool ScriptPointArg(const ScriptValues& params, int i, int arg1, int arg2, Vector3* out) {
    if (GetArgType(params, i) == kScriptString) return CheckPositionName(GetArgString(params, i), out, arg1, arg2) == 0;
    const Vector3* v = GetArgVector(params, i);
    if (!v) return false;
    *out = *v;
    return true;
}

// A first argument that is not a string passes null to Set. The second becomes a flag, set by any
// nonzero integer.
void SetHandlerFromArgs(EventHandler& handler, const ScriptValues& params) {
    handler.Set(GetArgType(params, 0) == kScriptString ? GetArgString(params, 0) : nullptr, GetArgInt(params, 1) != 0);
}

namespace {

// Null for an object in no location, in which case hide and reveal do nothing.
GoList* ManagerOf(GameObject* object) { return object->location ? object->location->Objects() : nullptr; }

void Hide(void* o, ScriptValues& p, ScriptValues&) {
    GameObject* self = ScriptSelf(o);
    if (GoList* list = ManagerOf(self)) list->Disable(self, GetArgString(p, 0));
}
void Reveal(void* o, ScriptValues&, ScriptValues&) {
    GameObject* self = ScriptSelf(o);
    if (GoList* list = ManagerOf(self)) list->Enable(self);
}
void PlaceAt(void* o, ScriptValues& p, ScriptValues&) {
    Vector3 position;
    if (ScriptPointArg(p, 0, GetArgInt(p, 1), GetArgInt(p, 2), &position))
        ScriptSelf(o)->Place(position.x, position.y, position.z);
}
void Move(void* o, ScriptValues& p, ScriptValues&) {
    if (const Vector3* v = GetArgVector(p, 0)) ScriptSelf(o)->MoveBy(v->x, v->y, v->z);
}
void Pos(void* o, ScriptValues&, ScriptValues& r) { SetResultVector(r, 0, ScriptSelf(o)->GetPosition()); }
// The new value is stored before the read, so the script gets the capacity as it stands after the
// call.
void Capacity(void* o, ScriptValues& p, ScriptValues& r) {
    GameObject* self = ScriptSelf(o);
    if (GetArgType(p, 0) == kScriptInt) self->SetCapacity(GetArgInt(p, 0));
    SetResultInt(r, 0, self->Capacity());
}
// The result is written only when the object is active, after any change asked for; otherwise r is
// left untouched.
void Active(void* o, ScriptValues& p, ScriptValues& r) {
    GameObject* self = ScriptSelf(o);
    if (GetArgType(p, 0) == kScriptInt) self->SetActive(GetArgInt(p, 0) != 0);
    if (self->Active()) SetResultInt(r, 0, 1);
}
void IsType(void* o, ScriptValues& p, ScriptValues& r) {
    if (ScriptSelf(o)->kind & KindBitFromName(GetArgString(p, 0))) SetResultInt(r, 0, 1);
}

// The strings have to match what the functions read and return: PlaceAt takes a vector or a name,
// then two integers that default to 0 and 1.
const ScriptMethodRow kGameObjectMethods[] = {
    {"hide", Hide, "s?"},          {"reveal", Reveal},           {"place", PlaceAt, "v|s i=0 i=1"},
    {"move", Move, "v"},           {"pos", Pos, "", "v"},        {"capacity", Capacity, "i?", "i"},
    {"active", Active, "i?", "i"}, {"isType", IsType, "s", "i"},
};

}  // namespace

// The null check makes a second call harmless: the class is added once.
void RegisterGameObjectMethods() {
    if (!gameObjectScriptClass) gameObjectScriptClass = scriptClasses.AddClass(kGameObjectMethods);
}
