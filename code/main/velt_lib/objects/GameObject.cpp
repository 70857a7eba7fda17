/*
 * Gives the objects of a location their shared groundwork: kind names, two render properties, a
 * saved id, the disabled flag, and the links to the object manager and grid. Property and method
 * lookups try this class first and fall through to Object. Position is left to derived classes,
 * whose GetPosition and Place do the work of MoveBy. Unloading detaches the object from its
 * location before the Object part is unloaded.
 */
#include "objects/GameObject.h"

#include <cstring>
#include <string_view>

#include "base/CaseFold.h"
#include "foundation/Angles.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "script/ScriptClasses.h"

namespace {

struct KindName {
    std::string_view name;  // of a literal: its data ends in a zero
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
    const std::string_view text(name);
    for (const KindName& k : kKindNames)
        if (EqualNoCase(text, k.name)) return k.bit;
    return 0;
}

const char* KindNamesFromBits(uint32_t kind) {
    // A word of 0x61 holds OBJECT3D, TO_DESTROY and CHEST; CHEST comes first in the table, so it
    // is the answer. kKindHologram has no row, so that bit alone gives null.
    for (const KindName& k : kKindNames)
        if (kind & 0xFFFF & k.bit) return k.name.data();
    return nullptr;
}

// Overrides of derived classes can no longer run from here, so a derived class must release what
// it holds in its own destructor, as Chest does.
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
    // The slot, name entry and list places stand for one object in the manager; a copy that kept
    // them would pose as the prototype, so they start out empty.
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
    // Stored before the call, so that OnDisabledChanged finds the new value.
    disabled = static_cast<int16_t>(flag);
    OnDisabledChanged();
}

void GameObject::MoveBy(float dx, float dy, float dz) {
    Vector3 p = GetPosition();
    Place(p.x + dx, p.y + dy, p.z + dz);
}

void GameObject::SaveProperties(std::string& out) const { out += FormatText(" (id %d)\n", id.Value()); }

bool GameObject::LoadSavedProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    // Reads back what SaveProperties wrote: the list "(id 12)" sets the id to 12.
    if (!key || std::strcmp(key, "id") != 0) return false;
    id = GameObjectId(cursor.NextInt(true, 0));
    return true;
}

void GameObject::DropGridLinks() {
    // The buckets themselves are not told; while the grid lives on, DetachFromLocation is the way
    // to take the object out.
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
