#include "objects/GameObject.h"

#include <cstring>

#include "base/CaseFold.h"
#include "foundation/Angles.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "script/ScriptClasses.h"

ScriptClass* gameObjectScriptClass = nullptr;

namespace {

struct KindName {
    const char* name;
    uint32_t bit;
};

// In the order KindNamesFromBits tests them: the most specific class first.
constexpr KindName kKindNames[] = {
    {"MISSILE", kKindMissile}, {"HERO", kKindHero},         {"NPC", kKindNpc},
    {"ENEMY", kKindEnemy},     {"ACTOR", kKindActor},       {"MOVINGOBJECT", kKindMovingObject},
    {"MINE", kKindMine},       {"CHEST", kKindChest},       {"TO_DESTROY", kKindToDestroy},
    {"WEAPON", kKindWeapon},   {"ARMOUR", kKindArmour},     {"HI_TECH", kKindHiTech},
    {"ITEM", kKindItem},       {"OBJECT3D", kKindObject3D},
};

}  // namespace

uint32_t KindBitFromName(const char* name) {
    if (!name) return 0;
    for (const KindName& k : kKindNames)
        if (EqualNoCase(name, k.name)) return k.bit;
    return 0;
}

const char* KindNamesFromBits(uint32_t kind) {
    for (const KindName& k : kKindNames)
        if (kind & 0xFFFF & k.bit) return k.name;
    return nullptr;
}

GameObject::~GameObject() { GameObject::Unload(); }

void GameObject::Unload() {
    DetachFromLocation();
    if (loaded) disableReason.reset();
    Object::Unload();
}

SceneObject* GameObject::Clone() const {
    auto* copy = new GameObject();
    copy->CopyFrom(*this);
    return copy;
}

void GameObject::CopyFrom(const SceneObject& prototype) {
    Object::CopyFrom(prototype);
    pSlot = nullptr;
    pNameEntry = nullptr;
    index3D = indexActor = -1;
    disabled = 0;
    disableReason.reset();
    if (const auto* other = dynamic_cast<const GameObject*>(&prototype)) {
        renderLast = other->renderLast;
        transparentToZBuffer = other->transparentToZBuffer;
        capacity = other->capacity;
    }
}

bool GameObject::LoadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "renderLast") == 0) {
        renderLast = cursor.NextInt(true, 0) != 0;
        return true;
    }
    if (key && std::strcmp(key, "transparentToZBuffer") == 0) {
        transparentToZBuffer = cursor.NextInt(true, 0) != 0;
        return true;
    }
    return Object::LoadProperty(cursor);
}

ScriptMethod* GameObject::FindScriptMethod(const char* methodName) {
    if (ScriptMethod* method = ScriptClassRegistry::FindMethod(gameObjectScriptClass, methodName)) return method;
    return Object::FindScriptMethod(methodName);
}

void GameObject::DetachFromLocation() {
    if (location) location->DetachGameObject(this);
}

void GameObject::SetDisabled(int flag) {
    disabled = static_cast<int16_t>(flag);
    OnDisabledChanged();
}

void GameObject::MoveBy(float dx, float dy, float dz) {
    Vector3 p = GetPosition();
    Place(p.x + dx, p.y + dy, p.z + dz);
}

void GameObject::SaveProperties(std::string& out) const { out += FormatText(" (id %d)\n", id); }

bool GameObject::LoadSavedProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key || std::strcmp(key, "id") != 0) return false;
    id = cursor.NextInt(true, 0);
    return true;
}

void GameObject::DropGridLinks() {
    for (GameObjectBucket*& bucket : buckets) bucket = nullptr;
    numBuckets = 0;
    squares.Free();
}

void GameObject::SetDisableReason(const char* text) {
    if (text)
        disableReason = text;
    else
        disableReason.reset();
}

// ---- script methods ----

bool ScriptPointArg(const ScriptValues& params, int i, int arg1, int arg2, Vector3* out) {
    if (GetArgType(params, i) == kScriptString) return CheckPositionName(GetArgString(params, i), out, arg1, arg2) == 0;
    const Vector3* v = GetArgVector(params, i);
    if (!v) return false;
    *out = *v;
    return true;
}

void AddHandlerMethod(const char* name, MethodCallback callback) {
    scriptClasses.AddMethod(name, callback);
    scriptClasses.AddOptionalParam(kScriptString);
    scriptClasses.AddParam(kScriptInt, ScriptCell::Int(0));
}

void SetHandlerFromArgs(EventHandler& handler, const ScriptValues& params) {
    handler.Set(GetArgType(params, 0) == kScriptString ? GetArgString(params, 0) : nullptr, GetArgInt(params, 1) != 0);
}

namespace {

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
void Capacity(void* o, ScriptValues& p, ScriptValues& r) {
    GameObject* self = ScriptSelf(o);
    if (GetArgType(p, 0) == kScriptInt) self->capacity = GetArgInt(p, 0);
    SetResultInt(r, 0, self->capacity);
}
void Active(void* o, ScriptValues& p, ScriptValues& r) {
    GameObject* self = ScriptSelf(o);
    if (GetArgType(p, 0) == kScriptInt) self->active = GetArgInt(p, 0) != 0;
    if (self->active) SetResultInt(r, 0, 1);
}
void IsType(void* o, ScriptValues& p, ScriptValues& r) {
    if (ScriptSelf(o)->kind & KindBitFromName(GetArgString(p, 0))) SetResultInt(r, 0, 1);
}

}  // namespace

void RegisterGameObjectMethods() {
    if (gameObjectScriptClass) return;
    ScriptClassRegistry& r = scriptClasses;
    gameObjectScriptClass = r.BeginClass();
    r.AddMethod("hide", Hide);
    r.AddOptionalParam(kScriptString);
    r.AddMethod("reveal", Reveal);
    r.AddMethod("place", PlaceAt);
    r.AddParam(kScriptVector);
    r.AddParamAlt(kScriptString);
    r.AddParam(kScriptInt, ScriptCell::Int(0));
    r.AddParam(kScriptInt, ScriptCell::Int(1));
    r.AddMethod("move", Move);
    r.AddParam(kScriptVector);
    r.AddMethod("pos", Pos);
    r.AddResult(kScriptVector);
    r.AddMethod("capacity", Capacity);
    r.AddOptionalParam(kScriptInt);
    r.AddResult(kScriptInt);
    r.AddMethod("active", Active);
    r.AddOptionalParam(kScriptInt);
    r.AddResult(kScriptInt);
    r.AddMethod("isType", IsType);
    r.AddParam(kScriptString);
    r.AddResult(kScriptInt);
    ScriptClassRegistry::SortMethods(gameObjectScriptClass);
}
